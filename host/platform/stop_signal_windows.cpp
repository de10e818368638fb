#include "host/platform/stop_signal.h"

#include <windows.h>

#include <cstdio>
#include <iostream>

namespace domelia::platform {

namespace {
HANDLE stop_event() {
  static HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  return event;
}

// Asks for the stop and, when the system ends the process as soon as we return (console closed,
// logoff, shutdown), waits for the stop under way to end it first: it closes the database and
// ends the process itself.
void stop_and_wait() {
  SetEvent(stop_event());
  Sleep(INFINITE);
}

// Windows runs this on a thread of its own: it only wakes the waiting thread, which stops as
// ordinary code. Closing the console window, logging off and shutting down ask the same; the
// system gives a few seconds to finish, enough to close the database.
BOOL WINAPI on_console_event(DWORD kind) {
  switch (kind) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      SetEvent(stop_event());
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      stop_and_wait();
      return TRUE;
    default:
      return FALSE;
  }
}

// A window program hears of the session's end by message, not by console event: a hidden
// top-level window (message-only windows get no broadcast) answers yes to the question and, when
// the session really ends, stops the program before returning.
LRESULT CALLBACK on_session_message(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_QUERYENDSESSION) return TRUE;
  if (message == WM_ENDSESSION) {
    if (w) stop_and_wait();
    return 0;
  }
  return DefWindowProcW(window, message, w, l);
}

DWORD WINAPI session_watch(LPVOID) {
  WNDCLASSW kind{};
  kind.lpfnWndProc = on_session_message;
  kind.hInstance = GetModuleHandleW(nullptr);
  kind.lpszClassName = L"DomeliaFinDeSession";
  if (!RegisterClassW(&kind)) return 1;
  HWND window = CreateWindowExW(0, kind.lpszClassName, L"TAVRIM Domelia Pro", WS_OVERLAPPED, 0, 0, 0, 0, nullptr,
                                nullptr, kind.hInstance, nullptr);
  if (!window) return 1;
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  return 0;
}

// A window program has no console of its own. Started from a terminal, it takes the terminal's
// (so its lines show there and Ctrl-C reaches it); streams already sent to a file or a pipe stay.
void use_parent_console() {
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
  auto unset = [](DWORD which) {
    HANDLE h = GetStdHandle(which);
    return h == nullptr || h == INVALID_HANDLE_VALUE;
  };
  if (unset(STD_OUTPUT_HANDLE)) std::freopen("CONOUT$", "w", stdout);
  if (unset(STD_ERROR_HANDLE)) std::freopen("CONOUT$", "w", stderr);
  std::cout.clear();
  std::cerr.clear();
}
}  // namespace

void catch_stop_signals() {
  static bool done = false;
  if (done) return;
  done = true;
  stop_event();
  use_parent_console();
  SetConsoleCtrlHandler(on_console_event, TRUE);
  if (HANDLE thread = CreateThread(nullptr, 0, session_watch, nullptr, 0, nullptr)) CloseHandle(thread);
}

void wait_for_stop_signal() { WaitForSingleObject(stop_event(), INFINITE); }

}  // namespace domelia::platform
