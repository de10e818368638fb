#include "host/platform/stop_signal.h"

#include <windows.h>

namespace domelia::platform {

namespace {
HANDLE stop_event() {
  static HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  return event;
}

// Windows runs this on a thread of its own: it only wakes the waiting thread, which stops as
// ordinary code. Closing the console window, logging off and shutting down ask the same; the
// system gives a few seconds to finish, enough to close the database.
BOOL WINAPI on_console_event(DWORD kind) {
  switch (kind) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      SetEvent(stop_event());
      // For the close, logoff and shutdown events the process ends when this returns: wait for the
      // stop under way to end it first.
      if (kind >= CTRL_CLOSE_EVENT) Sleep(INFINITE);
      return TRUE;
    default:
      return FALSE;
  }
}
}  // namespace

void catch_stop_signals() {
  stop_event();
  SetConsoleCtrlHandler(on_console_event, TRUE);
}

void wait_for_stop_signal() { WaitForSingleObject(stop_event(), INFINITE); }

}  // namespace domelia::platform
