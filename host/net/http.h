#pragma once
// HTTP/1.1 requests and answers: the pure parts (parsing the head, writing the answer).
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/net/limits.h"

namespace domelia::net {

inline constexpr std::size_t kHeaderLimit = limits::kHeaderLimit;
inline constexpr std::size_t kBodyLimit = limits::kBodyLimit;
inline constexpr std::size_t kReadChunk = limits::kReadChunk;

struct Request {
  std::string method;  // exactly as received
  std::string protocol;  // the request line's third word, as received ("HTTP/1.1"); may be empty
  std::string path;    // before the first "?", percent-decoded, valid UTF-8
  std::string query;   // after the first "?", raw
  std::string token;   // bearer token, trimmed; empty when absent
  std::map<std::string, std::string> headers;  // lower-case names, last occurrence wins
  std::string body;
  std::size_t content_length = 0;  // declared, capped at kBodyLimit
  std::string peer_address;        // dotted IPv4 address of the client; empty when unknown

  std::string header(const std::string& name) const;
};

struct Response {
  int status = 200;
  std::string content_type = "text/plain; charset=utf-8";
  std::string body;
  // Sent after `body`, in order, without being copied: parts of a large answer that several answers
  // share (the Wi-Fi server's compressed data). Content-Length counts them.
  std::vector<std::shared_ptr<const std::string>> body_parts;
  // The loopback server's content-security policy; the Wi-Fi server's Content-Encoding and Vary of a
  // compressed answer.
  std::vector<std::pair<std::string, std::string>> extra_headers;
  // HEAD: the head of the GET answer, body left out.
  bool omit_body = false;
};

std::string status_text(int status);
std::string percent_decode(std::string_view raw);
// The first member of a raw query ("a=1&b=2") whose name is exactly `name`, percent-decoded ("+" is
// a space); a member without "=" is present and empty. Nothing when no member has that name.
std::optional<std::string> query_member(std::string_view query, std::string_view name);
// Invalid UTF-8 sequences replaced by U+FFFD.
std::string sanitize_utf8(std::string_view bytes);
std::size_t parse_content_length(std::string_view value, std::size_t limit = kBodyLimit);
std::string bearer_token(std::string_view value);
std::string trim(std::string_view s);

// Parses the header section (without the final blank line). nullopt: close without reply.
std::optional<Request> parse_head(std::string_view head, std::size_t body_limit = kBodyLimit);

// A Host header that names this server on the home network: an IPv4 literal, "localhost" or a name
// under ".local", followed by the server's port. The name of another site rebound to this address
// is none of these.
bool lan_host_allowed(std::string_view host, std::uint16_t port);
// The Content-Type says JSON (parameters such as the charset allowed).
bool declares_json(std::string_view content_type);

// The client lets the connection stay open after the answer: HTTP/1.1 without "Connection: close".
bool allows_keep_alive(const Request& request);

std::string compact_json(const nlohmann::json& value);
Response json_response(int status, const nlohmann::json& value);
// The one body of a refusal, on every server: {"ok": false, "erreur": <French sentence>}.
Response error_response(int status, std::string_view message);
Response text_response(int status, std::string text);
// The answer's bytes; `keep_open` says the connection stays open for the next request (the loopback
// bridge only), otherwise it announces that it closes.
std::string serialize(const Response& r, bool keep_open = false);
// The same without the body parts (`body_parts`), which follow it on the wire.
std::string serialize_head(const Response& r, bool keep_open = false);
std::size_t body_length(const Response& r);

}  // namespace domelia::net
