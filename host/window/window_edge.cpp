// Windows: the interface in the installed Microsoft Edge, as an application window (`--app=`: no
// address bar, no tabs), with a profile of its own in the data folder. That profile makes the Edge
// we start the browser process of the window: it ends when the window closes, and so do we.
#include <windows.h>
#include <shellapi.h>

#include <filesystem>

#include "host/platform/file_errors.h"
#include "host/platform/windows_text.h"
#include "host/window/window.h"

namespace domelia::window {

namespace {
namespace fs = std::filesystem;
using platform::windows::widen;

std::wstring registry_text(HKEY root, const wchar_t* key) {
  wchar_t buffer[MAX_PATH * 2] = {};
  DWORD size = sizeof buffer;
  if (RegGetValueW(root, key, nullptr, RRF_RT_REG_SZ, nullptr, buffer, &size) != ERROR_SUCCESS) return {};
  return buffer;
}

// Edge registers itself under App Paths; else its usual install folders.
fs::path edge_program() {
  const wchar_t* app_path = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\msedge.exe";
  for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    fs::path p = registry_text(root, app_path);
    std::error_code ec;
    if (!p.empty() && fs::is_regular_file(p, ec)) return p;
  }
  for (const wchar_t* base : {L"ProgramFiles(x86)", L"ProgramFiles", L"LOCALAPPDATA"}) {
    auto folder = platform::windows::environment(base);
    if (!folder) continue;
    fs::path p = fs::path(*folder) / L"Microsoft" / L"Edge" / L"Application" / L"msedge.exe";
    std::error_code ec;
    if (fs::is_regular_file(p, ec)) return p;
  }
  return {};
}

std::wstring quoted(const std::wstring& arg) { return L"\"" + arg + L"\""; }

// An Edge already running on this profile (a second start of the program) would take the window
// over and let the Edge we start end at once. Edge holds its profile's lockfile open while it runs.
bool profile_in_use(const fs::path& profile) {
  HANDLE lock = CreateFileW((profile / L"lockfile").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (lock != INVALID_HANDLE_VALUE) {
    CloseHandle(lock);
    return false;
  }
  return GetLastError() == ERROR_SHARING_VIOLATION;
}

}  // namespace

bool available() { return !edge_program().empty(); }
bool display_present() { return true; }

Status run(const WindowConfig& config, const WindowProbe* probe) {
  if (probe) return Status::failure("les vérifications automatiques de la fenêtre ne passent pas par Edge");
  fs::path edge = edge_program();
  if (edge.empty()) return Status::failure("Microsoft Edge est introuvable");
  fs::path profile = config.data_directory.empty() ? fs::path() : fs::path(widen(config.data_directory)) / L"edge";
  // A second window gets a profile of its own for its lifetime (its storage starts empty).
  fs::path spare;
  if (!profile.empty() && profile_in_use(profile)) {
    spare = profile.parent_path() / (L"edge-" + std::to_wstring(GetCurrentProcessId()));
    profile = spare;
  }
  // None of these values holds a quote: the URL is our loopback address with a hexadecimal token.
  std::wstring line = quoted(edge.wstring()) + L" " + quoted(L"--app=" + widen(config.url)) +
                      L" --window-size=" + std::to_wstring(config.width) + L"," + std::to_wstring(config.height) +
                      L" --no-first-run --no-default-browser-check --disable-sync";
  if (!profile.empty()) line += L" " + quoted(L"--user-data-dir=" + profile.wstring());
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
    return Status::failure("Edge n'a pas pu démarrer : " + platform::system_error_text(static_cast<int>(GetLastError())));
  }
  CloseHandle(info.hThread);
  WaitForSingleObject(info.hProcess, INFINITE);
  CloseHandle(info.hProcess);
  if (!spare.empty()) {
    std::error_code ignored;
    fs::remove_all(spare, ignored);
  }
  return Status::success();
}

void open_in_browser(const std::string& url) {
  // Our own loopback address, never text from outside: handed to the shell as a URL, not a command.
  ShellExecuteW(nullptr, L"open", widen(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace domelia::window
