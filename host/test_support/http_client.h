#pragma once
// A raw HTTP client for tests: sends exactly the given bytes, reads until the server closes.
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
// Sends `request` in one piece and reads the whole answer; `source` is the local address to send
// from (another loopback address plays another device).
RawAnswer http_exchange(std::uint16_t port, const std::string& request, int timeout_ms = 10000,
                        const std::string& source = "");
// Reads until the peer closes or the timeout passes; the text read.
std::string read_all(platform::Socket& socket, int timeout_ms);
std::string post_json(const std::string& path, const std::string& body, std::uint16_t port,
                      const std::string& token, const std::string& host = "", const std::string& session = "");

}  // namespace domelia::testkit
