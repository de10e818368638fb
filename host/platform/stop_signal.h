#pragma once
// Ctrl-C (SIGINT) and SIGTERM (the session ending) ask the program to stop; on Windows, the console
// events (Ctrl-C, Ctrl-Break, closing the console, logging off). They are turned into a
// message that a thread waits for, so that the stop runs as ordinary code: it can finish the write
// under way and close the database, which a signal handler could not.
namespace domelia::platform {

// Installs the handlers. Call once, early.
void catch_stop_signals();
// Blocks the calling thread until one of the signals has come.
void wait_for_stop_signal();

}  // namespace domelia::platform
