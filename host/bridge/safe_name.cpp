#include "host/bridge/safe_name.h"

namespace domelia::bridge {

std::string safe_name(std::string_view name, std::string_view fallback) {
  // Byte by byte: every byte of a multi-byte UTF-8 character is replaced, as is any other
  // character outside the allowed set.
  std::string out;
  out.reserve(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
                   c == '_' || c == '-' || c == '.';
    if (allowed) {
      out.push_back(static_cast<char>(c));
      continue;
    }
    // One "_" per character: skip the continuation bytes of a UTF-8 sequence.
    out.push_back('_');
    if (c >= 0xC0) {
      while (i + 1 < name.size() && (static_cast<unsigned char>(name[i + 1]) & 0xC0) == 0x80) ++i;
    }
  }
  std::size_t b = 0, e = out.size();
  while (b < e && out[b] == ' ') ++b;
  while (e > b && out[e - 1] == ' ') --e;
  while (b < e && out[b] == '.') ++b;
  while (e > b && out[e - 1] == '.') --e;
  std::string result = out.substr(b, e - b);
  if (result.empty() || result.find("..") != std::string::npos) return std::string(fallback);
  return result;
}

}  // namespace domelia::bridge
