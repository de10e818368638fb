/*
 * Sends raw HTTP bytes to a local server and reads answers back for tests. read_answer asks
 * answer_length where one answer ends: the head plus Content-Length bytes, or the head alone for
 * HEAD. It keeps any surplus bytes in the caller's pending buffer, and parse_answer splits the
 * text into status, headers and body. http_exchange and wifi_request open one connection per
 * request, while KeptConnection reuses one socket and its pending bytes across requests and
 * reconnects when the server drops it.
 */
#include "host/test_support/http_client.h"

namespace domelia::testkit {

// The timeouts bound each receive. A zero or negative receive (close, timeout or error) ends the
// loop, so the text may stop short of a whole answer.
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
  // Only text that starts with the HTTP/1.1 status line and holds the blank line counts as
  // replied; otherwise the answer carries only raw.
  if (raw.rfind("HTTP/1.1 ", 0) != 0 || end == std::string::npos) return a;
  a.replied = true;
  // The three status digits follow the nine-character "HTTP/1.1 " prefix, so "HTTP/1.1 403
  // Forbidden" gives 403.
  a.status = std::stoi(raw.substr(9, 3));
  // Header lines start after the status line and stop at the blank line. The value skips the colon
  // and one space, so "Connection: close" stores "close".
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

namespace {
bool is_head_request(const std::string& request) { return request.rfind("HEAD ", 0) == 0; }

// Length of the whole answer at the start of `raw` once its head is there; npos before.
std::size_t answer_length(const std::string& raw, bool head_only) {
  auto end = raw.find("\r\n\r\n");
  if (end == std::string::npos) return std::string::npos;
  std::size_t length = 0;
  if (!head_only) {
    // Only the head is parsed, to read Content-Length, and a missing header means no body.
    // Example: a blank line found at 116 with Content-Length 5 gives 116 + 4 + 5 = 125.
    auto head = parse_answer(raw.substr(0, end + 4));
    auto it = head.headers.find("Content-Length");
    if (it != head.headers.end()) length = std::stoul(it->second);
  }
  return end + 4 + length;
}
}  // namespace

std::string read_answer(platform::Socket& socket, int timeout_ms, bool head_only, std::string& pending) {
  socket.set_blocking_with_timeouts(std::chrono::milliseconds(timeout_ms), std::chrono::milliseconds(timeout_ms));
  // Bytes left over from the previous answer on this socket come first, and they may already hold
  // a whole answer without any receive.
  std::string out = std::move(pending);
  pending.clear();
  char buffer[8192];
  for (;;) {
    std::size_t whole = answer_length(out, head_only);
    if (whole != std::string::npos && out.size() >= whole) {
      // Whatever follows this answer's end belongs to the next answer on the same socket.
      pending = out.substr(whole);
      out.resize(whole);
      return out;
    }
    long n = socket.receive(buffer, sizeof buffer);
    // On close or timeout the incomplete text is returned as it stands.
    if (n <= 0) return out;
    out.append(buffer, static_cast<std::size_t>(n));
  }
}

RawAnswer http_exchange(std::uint16_t port, const std::string& request, int timeout_ms, const std::string& source) {
  auto socket = platform::Socket::connect_tcp("127.0.0.1", port, source);
  if (!socket) return {};
  socket->send_all(request);
  std::string pending;
  return parse_answer(read_answer(*socket, timeout_ms, is_head_request(request), pending));
}

RawAnswer wifi_request(std::uint16_t port, const std::string& method, const std::string& target, const std::string& body,
                       const std::string& token, int timeout_ms, const std::string& source) {
  std::string r = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n";
  if (!token.empty()) r += "Authorization: Bearer " + token + "\r\n";
  if (!body.empty()) r += "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
  r += "\r\n" + body;
  return http_exchange(port, r, timeout_ms, source);
}

RawAnswer KeptConnection::exchange(const std::string& request, int timeout_ms) {
  // At most two tries. The second happens only when a reused socket got not one byte back, as when
  // the server closed it between requests.
  for (int attempt = 0; attempt < 2; ++attempt) {
    const bool reused = socket_.has_value();
    if (!socket_) {
      socket_ = platform::Socket::connect_tcp("127.0.0.1", port_, source_);
      if (!socket_) return {};
      ++opened_;
      pending_.clear();
    }
    socket_->send_all(request);
    std::string raw = read_answer(*socket_, timeout_ms, is_head_request(request), pending_);
    RawAnswer answer = parse_answer(raw);
    // Anything but an explicit keep-alive drops the socket so the next call reconnects; the header
    // name is matched exactly as sent.
    if (!answer.replied || answer.headers["Connection"] != "keep-alive") socket_.reset();
    // A failure on a fresh connection is final, as is any answer that brought bytes.
    if (answer.replied || !raw.empty() || !reused) return answer;
  }
  return {};
}

// Builds the text of a POST without sending it, with the app's own token and session headers. Host
// defaults to loopback and the port.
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
