#pragma once
// Writing a document where another program may have planted something: only a regular file is
// ever written, never through a link, and a special file (a FIFO, a device) never blocks us.
#include <filesystem>
#include <string>
#include <string_view>

#include "core/result/result.h"

namespace domelia::platform {

enum class FileKind { missing, regular, folder, link, other };

// What is at `path`, the link itself rather than what it points to.
FileKind kind_at(const std::filesystem::path& path);

// Writes `data` into `file` (created, or replaced when it is a regular file). Anything else at
// that name is refused before it is opened, and again on the opened file itself, so nothing
// swapped in between is followed or blocks. Fails with the system's error text.
Status write_regular_file(const std::filesystem::path& file, std::string_view data);

}  // namespace domelia::platform
