#pragma once
// Starting another program without waiting for it.
#include <string>
#include <vector>

#include "core/result/result.h"

namespace domelia::platform {

// Starts `program` with `args`, detached and without a console; fails with the system's text when it cannot start.
Status start_detached(const std::string& program, const std::vector<std::string>& args);

// Hands a file or a link to the desktop: ShellExecuteW on Windows (never through `cmd`, which would
// read `&` inside a link as a second command), `xdg-open target` on Linux. The DOMELIA_OUVREUR
// environment variable names another opener, e.g. in tests.
Status open_with_desktop(const std::string& target);

// The program's arguments after its name, as UTF-8 text. On Windows they are read from the UTF-16
// command line: `argv` is in the ANSI code page, where --donnees C:\Users\Adéwalé is another folder.
std::vector<std::string> program_arguments(int argc, char** argv);

// Runs `body` on a new thread with an 8 MiB stack and waits for it; false when no such thread.
bool run_on_large_stack(void (*body)(void*), void* context);

}  // namespace domelia::platform
