/*
 * Starts the host program as a child process with stdout and stderr on an anonymous pipe and
 * LOCALAPPDATA replaced in its environment. It then peeks and reads that pipe until the ready line
 * gives the bridge port and 64-hex-digit launch token, or 30 seconds pass. The process handle is
 * kept for `alive` and for the destructor, which terminates the process and waits for it.
 * `program_path` and `environment_with` build the command line and environment block used by
 * `CreateProcessW`.
 */
#include "host/wifi/running_host.h"

#include <windows.h>

#include <chrono>
#include <regex>
#include <vector>

namespace domelia::wifi::testing {

namespace fs = std::filesystem;

namespace {
// The program built beside this test: host\domelia.exe, one folder up from host\wifi\wifi_tests.exe.
fs::path program_path() {
  wchar_t self[MAX_PATH * 2] = {};
  // The buffer holds up to twice MAX_PATH wide characters. The first `parent_path` drops the file
  // name and the second drops the `wifi` folder.
  GetModuleFileNameW(nullptr, self, MAX_PATH * 2);
  return fs::path(self).parent_path().parent_path() / L"domelia.exe";
}

// This process's environment with LOCALAPPDATA replaced: Winsock and the C runtime need the rest.
std::wstring environment_with(const std::wstring& name, const std::wstring& value) {
  std::wstring block;
  wchar_t* current = GetEnvironmentStringsW();
  // The block is a run of null-terminated entries ended by an empty one, so the loop stops at the
  // first empty string.
  for (const wchar_t* p = current; *p; p += wcslen(p) + 1) {
    std::wstring entry(p);
    // The prefix check on "NAME=" ignores case, so an entry such as "LocalAppData=..." is dropped
    // as well.
    if (_wcsnicmp(entry.c_str(), (name + L"=").c_str(), name.size() + 1) == 0) continue;
    block += entry;
    block.push_back(L'\0');
  }
  FreeEnvironmentStringsW(current);
  // The new value is added once, after all other entries.
  block += name + L"=" + value;
  block.push_back(L'\0');
  // The first null ends the last entry and the second ends the block.
  block.push_back(L'\0');
  return block;
}
}  // namespace

RunningHost::RunningHost(const fs::path& app_data) {
  fs::create_directories(app_data / "donnees");
  // The pipe is made inheritable so the child can receive the write end as its standard handles.
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE read_end = nullptr, write_end = nullptr;
  if (!CreatePipe(&read_end, &write_end, &inheritable, 0)) return;
  // The read end is made non-inheritable so the child holds no copy of it.
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  // Both paths are quoted so that spaces in them do not split the arguments.
  std::wstring line = L"\"" + program_path().wstring() + L"\" --navigateur --donnees \"" +
                      (app_data / "donnees").wstring() + L"\"";
  std::wstring env = environment_with(L"LOCALAPPDATA", app_data.wstring());
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = write_end;
  startup.hStdError = write_end;
  startup.hStdInput = nullptr;
  PROCESS_INFORMATION info{};
  // Handle inheritance (TRUE) is needed for the std handles to reach the child.
  // CREATE_UNICODE_ENVIRONMENT matches the wide-character block. `line.data()` is passed because
  // `CreateProcessW` takes a writable command-line buffer.
  const bool started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
                                      env.data(), nullptr, &startup, &info);
  // The parent's write end is closed whether or not the process started, so the pipe breaks once
  // the child exits.
  CloseHandle(write_end);
  if (!started) {
    CloseHandle(read_end);
    return;
  }
  // Only the process handle is needed, so the thread handle is released at once.
  CloseHandle(info.hThread);
  process_ = info.hProcess;
  pid_ = static_cast<int>(info.dwProcessId);
  // Waits for "Ouvrez http://127.0.0.1:<port>/#jeton=<token>".
  std::string text;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  std::smatch m;
  static const std::regex ready("Ouvrez http://127\\.0\\.0\\.1:([0-9]+)/#jeton=([0-9a-f]{64})");
  while (std::chrono::steady_clock::now() < deadline && !std::regex_search(text, m, ready)) {
    DWORD pending = 0;
    // `PeekNamedPipe` fails once the pipe is broken, for example after the child exited, and that
    // ends the wait.
    if (!PeekNamedPipe(read_end, nullptr, 0, nullptr, &pending, nullptr)) break;
    // Reading only when bytes are pending keeps `ReadFile` from blocking past the deadline; with
    // no data the loop sleeps for 50 ms.
    if (pending == 0) {
      Sleep(50);
      continue;
    }
    char buffer[512];
    DWORD n = 0;
    // A zero-byte read also ends the wait.
    if (!ReadFile(read_end, buffer, sizeof buffer, &n, nullptr) || n == 0) break;
    text.append(buffer, n);
  }
  CloseHandle(read_end);
  if (std::regex_search(text, m, ready)) {
    bridge_port_ = static_cast<std::uint16_t>(std::stoi(m[1]));
    launch_token_ = m[2];
  }
}

RunningHost::~RunningHost() {
  // Killed outright, as a power cut would: every answered write is already on disk.
  if (process_) {
    // The child's exit code is set to 1.
    TerminateProcess(static_cast<HANDLE>(process_), 1);
    // Waiting ensures the process has ended before its handle is closed and the destructor
    // returns.
    WaitForSingleObject(static_cast<HANDLE>(process_), INFINITE);
    CloseHandle(static_cast<HANDLE>(process_));
  }
}

bool RunningHost::alive() const {
  // A zero timeout makes this a poll: WAIT_TIMEOUT means the process is still running.
  return process_ && WaitForSingleObject(static_cast<HANDLE>(process_), 0) == WAIT_TIMEOUT;
}

}  // namespace domelia::wifi::testing
