#include "host/test_support/http_client.h"

namespace domelia::testkit {

std::string read_all(platform::Socket& socket, int timeout_ms) {
  socket.set_blocking_with_timeouts(std::chrono::milliseconds(timeout_ms), std::chrono::milliseconds(timeout_ms));
  std::string out;
  char buffer[8192];
  for (;;) {
    long n = socket.receive(buffer, sizeof buffer);
    if (n <= 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  return out;
}

RawAnswer parse_answer(const std::string& raw) {
  RawAnswer a;
  a.raw = raw;
  auto end = raw.find("\r\n\r\n");
  if (raw.rfind("HTTP/1.1 ", 0) != 0 || end == std::string::npos) return a;
  a.replied = true;
  a.status = std::stoi(raw.substr(9, 3));
  std::size_t pos = raw.find("\r\n") + 2;
  while (pos < end) {
    auto eol = raw.find("\r\n", pos);
    std::string line = raw.substr(pos, eol - pos);
    auto colon = line.find(':');
    if (colon != std::string::npos) a.headers[line.substr(0, colon)] = line.substr(colon + 2);
    pos = eol + 2;
  }
  a.body = raw.substr(end + 4);
  return a;
}

RawAnswer http_exchange(std::uint16_t port, const std::string& request, int timeout_ms, const std::string& source) {
  auto socket = platform::Socket::connect_tcp("127.0.0.1", port, source);
  if (!socket) return {};
  socket->send_all(request);
  return parse_answer(read_all(*socket, timeout_ms));
}

std::string post_json(const std::string& path, const std::string& body, std::uint16_t port,
                      const std::string& token, const std::string& host, const std::string& session) {
  std::string h = host.empty() ? "127.0.0.1:" + std::to_string(port) : host;
  std::string r = "POST " + path + " HTTP/1.1\r\nHost: " + h + "\r\nContent-Type: application/json\r\n";
  if (!token.empty()) r += "X-Domelia-Jeton: " + token + "\r\n";
  if (!session.empty()) r += "X-Domelia-Session: " + session + "\r\n";
  r += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  return r;
}

}  // namespace domelia::testkit
