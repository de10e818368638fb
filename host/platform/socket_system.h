#pragma once
// The system's socket calls under the wrapper, for the socket files alone: BSD sockets on Linux
// (sockets_posix.cpp), Winsock on Windows (sockets_windows.cpp). What both do the same way is
// written once above them, in sockets.cpp.
#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

#include <string>

#include "host/platform/sockets.h"

namespace domelia::platform::system {

#ifdef _WIN32
using Native = SOCKET;
#else
using Native = int;
#endif
inline Native native(Socket::Handle handle) { return static_cast<Native>(handle); }

// The last socket call's failure, as the system words it.
std::string last_error();
// A new IPv4 socket that no child process inherits (the desktop opener starts other programs);
// invalid when the system refuses one.
Socket open_socket(int type, int protocol);
// Before a listening socket is bound: a restart may take the port again at once, and no other
// program may share it while it is in use.
void guard_listening_port(const Socket& socket);
// Before a UDP socket is connected to learn the local address: binds it where the system needs it.
bool prepare_probe(const Socket& socket);

}  // namespace domelia::platform::system
