/*
 * Turns a raw HTTP head into a Request, and a Response into the bytes sent back, with the small
 * text helpers both need. parse_head splits the request line and headers, decodes the path through
 * percent_decode and sanitize_utf8, and fills the token and content length from their headers. The
 * checks (lan_host_allowed, declares_json, allows_keep_alive) then read parsed fields or raw
 * header values. On the way out, json_response builds bodies with compact_json, and serialize_head
 * writes a head whose Content-Length counts the body and every shared part.
 */
#include "host/net/http.h"

#include <cctype>
#include <limits>

namespace domelia::net {

namespace {
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// Value of one hex digit in either case, or -1 so callers can reject a malformed escape: 'B' gives
// 11, 'g' gives -1.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The cast to unsigned char keeps bytes above 0x7F from reaching std::tolower as negative values,
// which it does not accept.
std::string lower_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}
}  // namespace

// An exact lookup, so `name` must be lower-case like the stored names; a missing header and an
// empty one both give an empty string.
std::string Request::header(const std::string& name) const {
  auto it = headers.find(name);
  return it == headers.end() ? std::string() : it->second;
}

std::string trim(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && is_space(s[b])) ++b;
  while (e > b && is_space(s[e - 1])) --e;
  return std::string(s.substr(b, e - b));
}

// Any code not listed, 500 included, reads as Internal Server Error.
std::string status_text(int status) {
  switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 409: return "Conflict";
    case 413: return "Payload Too Large";
    case 415: return "Unsupported Media Type";
    case 429: return "Too Many Requests";
    default: return "Internal Server Error";
  }
}

std::string sanitize_utf8(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  static const char kReplacement[] = "\xEF\xBF\xBD";
  std::size_t i = 0;
  while (i < in.size()) {
    unsigned char c = static_cast<unsigned char>(in[i]);
    std::size_t len = 0;
    std::uint32_t cp = 0;
    if (c < 0x80) { out.push_back(static_cast<char>(c)); ++i; continue; }
    // Lead bytes 0xC0, 0xC1 and 0xF5 to 0xFF, and continuation bytes met as leads, keep len 0 and
    // are rejected; starting at 0xC2 excludes overlong two-byte forms, so that case needs no range
    // check below.
    if (c >= 0xC2 && c <= 0xDF) { len = 2; cp = c & 0x1F; }
    else if (c >= 0xE0 && c <= 0xEF) { len = 3; cp = c & 0x0F; }
    else if (c >= 0xF0 && c <= 0xF4) { len = 4; cp = c & 0x07; }
    // A sequence cut off by the end of the input fails here, before any byte past the end is read.
    bool ok = len > 0 && i + len <= in.size();
    for (std::size_t k = 1; ok && k < len; ++k) {
      unsigned char cc = static_cast<unsigned char>(in[i + k]);
      if ((cc & 0xC0) != 0x80) ok = false;
      else cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are invalid too.
    if (ok && ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
               (cp >= 0xD800 && cp <= 0xDFFF)))
      ok = false;
    // On failure only the lead byte is skipped: "\xE0\x80\x80" decodes to 0, an overlong form, so
    // the lead and each stray continuation byte after it become one replacement character apiece,
    // three in all.
    if (ok) {
      out.append(in.substr(i, len));
      i += len;
    } else {
      out.append(kReplacement);
      ++i;
    }
  }
  return out;
}

// Sanitizing after decoding keeps the result valid UTF-8 even when escapes spell invalid bytes:
// "%41+b" gives "A b".
std::string percent_decode(std::string_view raw) {
  std::string bytes;
  bytes.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    char c = raw[i];
    // An escape needs two hex digits after '%'; otherwise the '%' is copied as is, so "%4" and
    // "%zz" stay literal.
    if (c == '%' && i + 2 < raw.size() && hex_value(raw[i + 1]) >= 0 && hex_value(raw[i + 2]) >= 0) {
      bytes.push_back(static_cast<char>(hex_value(raw[i + 1]) * 16 + hex_value(raw[i + 2])));
      i += 2;
    } else if (c == '+') {
      bytes.push_back(' ');
    } else {
      bytes.push_back(c);
    }
  }
  return sanitize_utf8(bytes);
}

// Names are compared raw, before decoding: in "a=1&b", "b" gives an empty string and "c" gives
// nullopt.
std::optional<std::string> query_member(std::string_view query, std::string_view name) {
  std::size_t from = 0;
  while (from <= query.size()) {
    const std::size_t amp = query.find('&', from);
    const std::string_view part = query.substr(from, amp == std::string_view::npos ? std::string_view::npos : amp - from);
    const std::size_t eq = part.find('=');
    if (part.substr(0, eq) == name) return eq == std::string_view::npos ? std::string() : percent_decode(part.substr(eq + 1));
    if (amp == std::string_view::npos) break;
    from = amp + 1;
  }
  return std::nullopt;
}

// An empty value, any non-digit or a number past 64 bits gives 0; a valid number above `limit` is
// capped: "+12" gives 12, "12a" gives 0, 5000000 gives 4194304 under the default limit.
std::size_t parse_content_length(std::string_view value, std::size_t limit) {
  std::string_view v = value;
  if (!v.empty() && v.front() == '+') v.remove_prefix(1);
  if (v.empty()) return 0;
  std::uint64_t n = 0;
  for (char c : v) {
    if (c < '0' || c > '9') return 0;
    std::uint64_t d = static_cast<std::uint64_t>(c - '0');
    if (n > (std::numeric_limits<std::uint64_t>::max() - d) / 10) return 0;  // overflow counts as 0
    n = n * 10 + d;
  }
  return n > limit ? limit : static_cast<std::size_t>(n);
}

// Only "Bearer " or "bearer " is recognized; the rest is trimmed, and an empty result means no
// bearer token.
std::string bearer_token(std::string_view value) {
  if (value.size() > 6 && (value.substr(0, 7) == "Bearer " || value.substr(0, 7) == "bearer ")) {
    return trim(value.substr(7));
  }
  return {};
}

std::optional<Request> parse_head(std::string_view head, std::size_t body_limit) {
  std::size_t eol = head.find('\n');
  std::string_view line = head.substr(0, eol);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

  // Request line: method, target; the protocol word is ignored.
  std::vector<std::string_view> words;
  std::size_t i = 0;
  // At most three words are taken; a line with fewer than two makes the whole head unusable.
  while (i < line.size() && words.size() < 3) {
    while (i < line.size() && is_space(line[i])) ++i;
    std::size_t start = i;
    while (i < line.size() && !is_space(line[i])) ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  if (words.size() < 2) return std::nullopt;

  Request r;
  r.method = std::string(words[0]);
  if (words.size() > 2) r.protocol = std::string(words[2]);
  std::string_view target = words[1];
  std::size_t q = target.find('?');
  // Only the path is decoded; the query stays raw so that query_member splits on '&' and '='
  // first, and an encoded %26 stays inside its value.
  r.path = percent_decode(target.substr(0, q));
  if (q != std::string_view::npos) r.query = std::string(target.substr(q + 1));

  std::string_view rest = eol == std::string_view::npos ? std::string_view() : head.substr(eol + 1);
  // Lines without a colon are skipped rather than failing the request; a repeated name overwrites
  // the earlier value, and the token and length also follow the last occurrence.
  while (!rest.empty()) {
    std::size_t e = rest.find('\n');
    std::string_view h = rest.substr(0, e);
    rest = e == std::string_view::npos ? std::string_view() : rest.substr(e + 1);
    if (!h.empty() && h.back() == '\r') h.remove_suffix(1);
    std::size_t colon = h.find(':');
    if (colon == std::string_view::npos) continue;
    std::string name = lower_ascii(trim(h.substr(0, colon)));
    std::string value = trim(h.substr(colon + 1));
    if (name == "authorization") r.token = bearer_token(value);
    if (name == "content-length") r.content_length = parse_content_length(value, body_limit);
    r.headers[name] = std::move(value);
  }
  return r;
}

namespace {
bool ipv4_literal(std::string_view name) {
  int parts = 0;
  while (true) {
    std::size_t digits = 0;
    unsigned value = 0;
    // Stopping at three digits leaves a fourth in place, where it then fails the dot test.
    while (digits < name.size() && name[digits] >= '0' && name[digits] <= '9' && digits < 3) {
      value = value * 10 + static_cast<unsigned>(name[digits] - '0');
      ++digits;
    }
    if (digits == 0 || value > 255) return false;
    name.remove_prefix(digits);
    if (++parts == 4) return name.empty();
    if (name.empty() || name.front() != '.') return false;
    name.remove_prefix(1);
  }
}

// Needs at least one label before the suffix, each of 1 to 63 letters, digits or hyphens; ".local"
// alone and "a..local" fail.
bool local_name(std::string_view name) {
  static constexpr std::string_view kSuffix = ".local";
  if (name.size() <= kSuffix.size() || name.size() > 253) return false;
  if (lower_ascii(name.substr(name.size() - kSuffix.size())) != kSuffix) return false;
  std::string_view labels = name.substr(0, name.size() - kSuffix.size());
  std::size_t length = 0;
  for (char c : labels) {
    if (c == '.') {
      if (length == 0) return false;
      length = 0;
      continue;
    }
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    if (!ok || ++length > 63) return false;
  }
  return length > 0;
}
}  // namespace

bool lan_host_allowed(std::string_view host, std::uint16_t port) {
  std::size_t colon = host.rfind(':');
  if (colon == std::string_view::npos || host.substr(colon + 1) != std::to_string(port)) return false;
  std::string_view name = host.substr(0, colon);
  return ipv4_literal(name) || lower_ascii(name) == "localhost" || local_name(name);
}

// Only the media type before any ';' is compared, trimmed and lower-cased: "Application/JSON;
// charset=utf-8" passes.
bool declares_json(std::string_view content_type) {
  std::string type = lower_ascii(trim(content_type.substr(0, content_type.find(';'))));
  return type == "application/json";
}

// HTTP/1.0 and an empty protocol close; for HTTP/1.1 each option is compared case-insensitively,
// so "keep-alive, Close" closes too.
bool allows_keep_alive(const Request& request) {
  if (request.protocol != "HTTP/1.1") return false;
  // A comma-separated list of options; "close" among them ends the connection.
  std::string_view options = [&]() -> std::string_view {
    auto it = request.headers.find("connection");
    return it == request.headers.end() ? std::string_view() : std::string_view(it->second);
  }();
  while (!options.empty()) {
    std::size_t comma = options.find(',');
    if (lower_ascii(trim(options.substr(0, comma))) == "close") return false;
    options = comma == std::string_view::npos ? std::string_view() : options.substr(comma + 1);
  }
  return true;
}

std::string compact_json(const nlohmann::json& value) {
  // nlohmann's object keeps its members sorted by key; replace invalid UTF-8 rather than throw.
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

Response json_response(int status, const nlohmann::json& value) {
  Response r;
  r.status = status;
  r.content_type = "application/json; charset=utf-8";
  r.body = compact_json(value);
  return r;
}

Response error_response(int status, std::string_view message) {
  return json_response(status, {{"ok", false}, {"erreur", message}});
}

Response text_response(int status, std::string text) {
  Response r;
  r.status = status;
  r.body = std::move(text);
  return r;
}

// Null parts are skipped here as in serialize, so the count matches the bytes serialize writes.
std::size_t body_length(const Response& r) {
  std::size_t n = r.body.size();
  for (const auto& part : r.body_parts)
    if (part) n += part->size();
  return n;
}

// Content-Length counts the whole body even when omit_body leaves it out, so a HEAD answer reports
// the GET answer's size; body_parts are left for the caller to send after this.
std::string serialize_head(const Response& r, bool keep_open) {
  std::string out;
  out.reserve(160 + r.content_type.size() + (r.omit_body ? 0 : r.body.size()));
  out.append("HTTP/1.1 ").append(std::to_string(r.status)).append(" ").append(status_text(r.status)).append("\r\n");
  out.append("Content-Type: ").append(r.content_type).append("\r\n");
  out.append("Content-Length: ").append(std::to_string(body_length(r))).append("\r\n");
  out.append("Cache-Control: no-store\r\n");
  out.append(keep_open ? "Connection: keep-alive\r\n" : "Connection: close\r\n");
  for (const auto& [name, value] : r.extra_headers) out.append(name).append(": ").append(value).append("\r\n");
  out.append("\r\n");
  if (!r.omit_body) out.append(r.body);
  return out;
}

// Copies every non-null part into one string after the head, for callers that send a single
// buffer.
std::string serialize(const Response& r, bool keep_open) {
  std::string out = serialize_head(r, keep_open);
  if (!r.omit_body)
    for (const auto& part : r.body_parts)
      if (part) out.append(*part);
  return out;
}

}  // namespace domelia::net
