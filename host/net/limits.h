#pragma once
// Every limit and timeout of the two HTTP servers (the loopback bridge and the Wi-Fi server), in one
// place. Both serve a handful of clients: a window, and the phones of one household. Anything past
// these bounds is a fault or an attack, and is refused before it can cost memory or a place.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/catalogue/regles.h"

namespace domelia::net::limits {

using namespace std::chrono_literals;

// ---- Ports ----
// The Wi-Fi server's first port, from the household rules; when it is taken, the next ones are tried
// up to this many in all, then a port chosen by the system.
inline constexpr std::uint16_t kWifiDefaultPort = regles::wifi::port;
inline constexpr int kPortTries = 10;

// ---- Connections ----
// Live connections in all; beyond, a new one is closed at once.
inline constexpr std::size_t kMaxConnections = 64;
// Live connections from one remote address: a phone's browser opens six at most, so one device,
// however hostile, never takes more than an eighth of the places.
inline constexpr std::size_t kMaxConnectionsPerAddress = 8;
// The bridge's window loads the interface's files in parallel and sends commands meanwhile: a
// little more room, still well below the whole.
inline constexpr std::size_t kMaxLocalConnectionsPerAddress = 16;

// ---- Time ----
// Timeout of one read or one write on a connection.
inline constexpr std::chrono::milliseconds kIoTimeout = 5000ms;
// The bridge keeps a connection open between the window's calls, as its browser engine expects:
// a new connection and thread per call cost about as much as the write itself. A kept connection
// still holds its place (it counts toward the bounds above) and is closed after this long without
// a request. The Wi-Fi server answers one request per connection.
inline constexpr std::chrono::milliseconds kLocalKeepAliveIdle = 5000ms;
// How often an idle kept connection looks whether the server is stopping.
inline constexpr std::chrono::milliseconds kIdleStopCheck = 50ms;
// The accept loop's pause when no connection is pending (cut short as soon as one arrives), and
// after a failed accept.
inline constexpr std::chrono::milliseconds kAcceptPause = 30ms;
inline constexpr std::chrono::milliseconds kAcceptRetryPause = 60ms;
// A stopping bridge lets the requests already accepted finish (a save that started is answered)
// for at most this long, looking this often.
inline constexpr std::chrono::milliseconds kLocalStopGrace = 6000ms;
inline constexpr std::chrono::milliseconds kLocalStopCheck = 50ms;
// The whole head (request line and headers) must arrive within this time, however it trickles.
inline constexpr std::chrono::milliseconds kHeadDeadline = 3000ms;
// A body must arrive within this grace plus its length at the minimum rate below.
inline constexpr std::chrono::milliseconds kBodyGrace = 2000ms;
// Slowest body accepted: a phone on weak Wi-Fi still sends far faster.
inline constexpr std::size_t kMinBodyBytesPerSecond = 32 * 1024;
// The bridge is loopback: the window sends at memory speed.
inline constexpr std::size_t kMinLocalBodyBytesPerSecond = 4 * 1024 * 1024;
// After an early refusal, what the client still sends is read and dropped for at most this long
// (and this much), so that it gets the answer instead of a reset.
inline constexpr std::chrono::milliseconds kDrainTime = 500ms;
inline constexpr std::size_t kDrainBytes = 256 * 1024;

// ---- Sizes ----
inline constexpr std::size_t kHeaderLimit = 65535;
inline constexpr std::size_t kReadChunk = 4096;
// Largest Content-Length the Wi-Fi server takes into account; larger counts as this.
inline constexpr std::size_t kBodyLimit = 4194304;
// Wi-Fi endpoints: a login or a join is a few hashes and a label; a mutation carries one record.
inline constexpr std::size_t kAccessBodyCap = 8 * 1024;
inline constexpr std::size_t kMutationBodyCap = 64 * 1024;
// One record of a mutation, printed as compact JSON.
inline constexpr std::size_t kRecordBytes = 32 * 1024;
// Longest table name and operation identifier a device may send.
inline constexpr std::size_t kTableNameLength = 64;
inline constexpr std::size_t kOperationIdLength = 64;
// A device's label at join or login is cut to this many characters.
inline constexpr std::size_t kDeviceLabelLength = 80;
// Bridge: the largest body, only for the commands listed below; every other command carries a
// few fields.
inline constexpr std::size_t kLocalBodyLimit = 256u * 1024u * 1024u;
inline constexpr std::size_t kLocalCommandBodyCap = 1024 * 1024;
// Bridge commands that carry whole documents (a saved file, a CSV import, a backup or a sync package
// to read back).
inline constexpr std::string_view kDocumentCommands[] = {
    "hote/enregistrer_fichier_local",
    "local/importer_enregistrements",
    "local/restaurer_sauvegarde",
    "local/importer_paquet_sync",
};

// ---- Parsing ----
// Bodies parsed and routed at the same time, per server; others wait their turn (JSON costs many
// times its text in memory).
inline constexpr std::size_t kParallelBodies = 4;
// A request that cannot get its turn within this time is closed without reply.
inline constexpr std::chrono::milliseconds kBodyTurnWait = 5000ms;

// ---- Brakes (Wi-Fi) ----
// Login failures per identifiant and address before a block; a block lasts the first time, then
// doubles at each failure up to the longest. The table of counted keys stays this small.
inline constexpr unsigned kFailuresBeforeBlock = 5;
inline constexpr std::uint64_t kFirstBlockMs = 60000;
inline constexpr std::uint64_t kLongestBlockMs = 15 * 60000;
inline constexpr std::size_t kThrottleEntries = 4096;
// Per account, from every address.
inline constexpr unsigned kAccountFailuresBeforeBlock = 20;
// All logins together: at most this many attempts per minute.
inline constexpr unsigned kLoginsPerMinute = 120;
// Join codes: wrong codes from one address before a block, and from every address per minute. Past
// the latter, addresses that have guessed wrong wait; an address that has not may still try, up to
// the last count of wrong codes a minute from such addresses.
inline constexpr unsigned kJoinFailuresPerAddress = 5;
inline constexpr unsigned kJoinFailuresPerMinute = 30;
inline constexpr unsigned kJoinFreshFailuresPerMinute = 10;
// Challenge logins: the latest challenges handed out are kept, older ones forgotten.
inline constexpr std::size_t kChallengesKept = 256;

}  // namespace domelia::net::limits
