/*
 * Windows side of process.h. quoted() builds a UTF-16 command line for CreateProcessW, and
 * open_with_desktop goes through ShellExecuteW unless DOMELIA_OUVREUR names an opener.
 * program_arguments reads the UTF-16 command line instead of argv. run_on_large_stack reserves an
 * 8 MiB stack with CreateThread and waits for the thread. Text crosses between UTF-8 and UTF-16
 * through windows::widen and narrow.
 */
#include "host/platform/process.h"

#include <windows.h>
#include <shellapi.h>

#include "host/platform/file_errors.h"
#include "host/platform/windows_text.h"

namespace domelia::platform {

namespace {
// One argument quoted the way CommandLineToArgvW and the C runtime read it back.
std::wstring quoted(const std::wstring& arg) {
  // An argument with no space, tab, newline, vertical tab or quote goes as it is; an empty one
  // must become "", or it would vanish.
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes matter only before a quote: there they are doubled, and one more escapes the
    // quote, so a\"b becomes "a\\\"b"; elsewhere they stay as they are.
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out.push_back(c);
  }
  out.append(backslashes * 2, L'\\');
  out.push_back(L'"');
  return out;
}
}  // namespace

Status start_detached(const std::string& program, const std::vector<std::string>& args) {
  // The program's name is quoted too, since CreateProcessW with no application name takes the
  // first token of the line as the program.
  std::wstring line = quoted(windows::widen(program));
  for (const auto& a : args) line += L" " + quoted(windows::widen(a));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  // No handle is inherited: the started program never holds our sockets or files.
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW | CREATE_NEW_PROCESS_GROUP,
                      nullptr, nullptr, &startup, &info)) {
    return Status::failure(system_error_text(static_cast<int>(GetLastError())));
  }
  // Closing the handles does not end the process; the started program runs on, unwatched.
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  return Status::success();
}

Status open_with_desktop(const std::string& target) {
  if (auto opener = windows::environment(L"DOMELIA_OUVREUR")) return start_detached(windows::narrow(*opener), {target});
  // The target goes to the shell as one file or URL, never as a command line.
  auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", windows::widen(target).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  // ShellExecuteW reports failure as a value of 32 or less. 0 means the system ran out of memory
  // or resources; in other cases GetLastError holds the reason.
  if (result <= 32) return Status::failure(system_error_text(static_cast<int>(result == 0 ? ERROR_OUTOFMEMORY : GetLastError())));
  return Status::success();
}

namespace {
struct Trampoline {
  void (*body)(void*);
  void* context;
};
DWORD WINAPI trampoline(LPVOID p) {
  auto* t = static_cast<Trampoline*>(p);
  t->body(t->context);
  return 0;
}
}  // namespace

std::vector<std::string> program_arguments(int, char**) {
  std::vector<std::string> out;
  int count = 0;
  // argc and argv are ignored; element 0 is the program's name and is skipped.
  LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!args) return out;
  for (int i = 1; i < count; ++i) out.push_back(windows::narrow(args[i]));
  // The array is one block from the system and must be freed with LocalFree.
  LocalFree(args);
  return out;
}

bool run_on_large_stack(void (*body)(void*), void* context) {
  Trampoline t{body, context};
  // The flag makes 8 MiB the reserved size rather than the committed one; t stays valid because
  // the wait below lasts until the body returns.
  HANDLE thread = CreateThread(nullptr, 8u * 1024u * 1024u, trampoline, &t, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (!thread) return false;
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  return true;
}

}  // namespace domelia::platform
