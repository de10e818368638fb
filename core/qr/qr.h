#pragma once
// The built-in QR encoder: a text becomes a QR code (Model 2, level L, byte mode, versions 1 to 8,
// mask 0) drawn as an SVG document and handed out as a data URL an image element shows directly.
// It works offline and has no error case: a text longer than 192 UTF-8 bytes is cut to its first 192.
#include <string>
#include <string_view>
#include <vector>

namespace domelia::qr {

inline constexpr int kDefaultPixels = 220;
inline constexpr std::size_t kLargestText = 192;

struct Code {
  int version = 1;
  int size = 21;                            // modules per side, quiet zone excluded
  std::vector<std::vector<bool>> dark;      // [row][column]
};

Code encode(std::string_view text);

// The SVG document of a code (one line, no XML declaration), `pixels` wide and high.
std::string svg(const Code& code, int pixels);

// "data:image/svg+xml;charset=utf-8," and the document percent-encoded.
std::string data_url(std::string_view document);

}  // namespace domelia::qr
