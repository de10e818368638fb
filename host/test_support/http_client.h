#pragma once
// A raw HTTP client for tests and benchmarks: sends exactly the given bytes, reads one answer (by its
// Content-Length, or until the server closes).
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "host/platform/sockets.h"

namespace domelia::testkit {

struct RawAnswer {
  bool replied = false;
  int status = 0;
  std::map<std::string, std::string> headers;  // names as sent
  std::string body;
  std::string raw;
};

RawAnswer parse_answer(const std::string& raw);
// Reads one answer: its head, then Content-Length bytes of body (none for an answer to HEAD), or
// until the peer closes or the timeout passes. Bytes read past it stay in `pending` for the next.
std::string read_answer(platform::Socket& socket, int timeout_ms, bool head_only, std::string& pending);
// Sends `request` in one piece and reads the whole answer; `source` is the local address to send
// from (another loopback address plays another device).
RawAnswer http_exchange(std::uint16_t port, const std::string& request, int timeout_ms = 10000,
                        const std::string& source = "");
// Reads until the peer closes or the timeout passes; the text read.
std::string read_all(platform::Socket& socket, int timeout_ms);
// One connection used for request after request, as a browser keeps it: opened on first use, and
// opened again when the server closed it (once for a request that got no byte of answer, as a
// browser resends over a fresh connection).
class KeptConnection {
 public:
  explicit KeptConnection(std::uint16_t port, std::string source = "") : port_(port), source_(std::move(source)) {}
  RawAnswer exchange(const std::string& request, int timeout_ms = 10000);
  // Connections opened so far.
  int opened() const { return opened_; }

 private:
  std::uint16_t port_;
  std::string source_;
  std::optional<platform::Socket> socket_;
  std::string pending_;
  int opened_ = 0;
};

// One request to the Wi-Fi server on 127.0.0.1 as a phone sends it: the server's Host, the bearer
// token and a JSON body when given.
RawAnswer wifi_request(std::uint16_t port, const std::string& method, const std::string& target,
                       const std::string& body = "", const std::string& token = "", int timeout_ms = 10000,
                       const std::string& source = "");

std::string post_json(const std::string& path, const std::string& body, std::uint16_t port,
                      const std::string& token, const std::string& host = "", const std::string& session = "");

}  // namespace domelia::testkit
