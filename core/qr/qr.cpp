/*
 * Encodes a text as a QR symbol in the smallest of eight versions that fits, with one fixed mask.
 * encode turns the bytes into data codewords, splits them into blocks, and adds Reed-Solomon
 * codewords computed in a GF(256) field before interleaving everything. A Matrix is then filled in
 * a required order: function patterns, then data in the zig-zag order skipping those patterns,
 * then the mask, then the format bits. svg draws the result with a four-module light margin.
 * data_url percent-encodes an SVG document so it can serve as an image URL.
 */
#include "core/qr/qr.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>

namespace domelia::qr {

namespace {

// size is modules per side and data_codewords the whole data capacity, split evenly over blocks.
// ec_per_block codewords are added to each block, and alignment lists centre coordinates that are
// combined in pairs.
struct Version {
  int size;
  int data_codewords;
  int ec_per_block;
  int blocks;
  std::vector<int> alignment;
};

// Level L, versions 1 to 8.
const std::array<Version, 8> kVersions = {{
    {21, 19, 7, 1, {}},
    {25, 34, 10, 1, {6, 18}},
    {29, 55, 15, 1, {6, 22}},
    {33, 80, 20, 1, {6, 26}},
    {37, 108, 26, 1, {6, 30}},
    {41, 136, 18, 2, {6, 34}},
    {45, 156, 20, 2, {6, 22, 38}},
    {49, 194, 24, 2, {6, 24, 42}},
}};

// Level L with mask 0, already masked with 0x5412.
constexpr std::uint32_t kFormatBits = 0x77C4;
// The 18 version bits of versions 7 and 8 (index = version - 7).
constexpr std::array<std::uint32_t, 2> kVersionBits = {0x07C94, 0x085BC};

// GF(256) over x^8 + x^4 + x^3 + x^2 + 1 with generator 2. The exponent table is doubled so that the
// sum of two logarithms indexes it without reduction.
struct Field {
  std::array<std::uint8_t, 512> exp{};
  std::array<int, 256> log{};
  // Doubling x and xoring 0x11D when bit 8 appears keeps it a byte. log is filled as the inverse
  // of exp; log[0] keeps its zero and is never read, because mul returns first for a zero operand.
  Field() {
    int x = 1;
    for (int i = 0; i < 255; ++i) {
      exp[i] = static_cast<std::uint8_t>(x);
      log[x] = i;
      x <<= 1;
      if (x & 0x100) x ^= 0x11D;
    }
    for (int i = 255; i < 512; ++i) exp[i] = exp[i - 255];
  }
  std::uint8_t mul(std::uint8_t a, std::uint8_t b) const {
    if (a == 0 || b == 0) return 0;
    // Two logarithms sum to 508 at most, inside the doubled 512-entry table.
    return exp[log[a] + log[b]];
  }
};

const Field kField;  // computed once, at start

// Coefficients of the product of (x - 2^i), i from 0 to n - 1, highest degree first (leading 1).
std::vector<std::uint8_t> generator(int n) {
  std::vector<std::uint8_t> g{1};
  // Each pass multiplies by (x + 2^i): g[j] moves one degree up and g[j] times the root is added
  // one place lower. For n = 2, [1] becomes [1,1], then [1,3,2].
  for (int i = 0; i < n; ++i) {
    std::vector<std::uint8_t> next(g.size() + 1, 0);
    const std::uint8_t root = kField.exp[i];
    for (std::size_t j = 0; j < g.size(); ++j) {
      next[j] ^= g[j];
      next[j + 1] ^= kField.mul(g[j], root);  // subtraction is addition in GF(2^8)
    }
    g = std::move(next);
  }
  return g;
}

// The remainder of block(x) * x^n divided by the generator of degree n.
std::vector<std::uint8_t> error_correction(const std::vector<std::uint8_t>& block, int n) {
  const auto g = generator(n);
  std::vector<std::uint8_t> rest(block);
  rest.resize(block.size() + n, 0);
  // Long division: the generator leads with 1, so subtracting factor times it zeroes rest[i].
  // After the loop only the last n entries can be non-zero, and they are the remainder.
  for (std::size_t i = 0; i < block.size(); ++i) {
    const std::uint8_t factor = rest[i];
    if (factor == 0) continue;
    for (std::size_t j = 0; j < g.size(); ++j) rest[i + j] ^= kField.mul(g[j], factor);
  }
  return {rest.end() - n, rest.end()};
}

std::vector<std::uint8_t> data_codewords(std::string_view bytes, int capacity) {
  std::vector<bool> bits;
  auto put = [&bits](unsigned value, int count) {
    for (int i = count - 1; i >= 0; --i) bits.push_back((value >> i) & 1);
  };
  // A 4-bit mode field and an 8-bit byte count come first. A text therefore needs its length plus
  // two codewords, the rule encode uses to choose a version.
  put(0b0100, 4);
  put(static_cast<unsigned>(bytes.size()), 8);
  for (unsigned char c : bytes) put(c, 8);
  const std::size_t limit = static_cast<std::size_t>(capacity) * 8;
  // At most four zero bits close the data, never past capacity, then zeros reach a byte boundary.
  // Example: 2 bytes at capacity 19 give 28 bits, then 32, so 4 codewords and 15 padding codewords
  // alternating 236 and 17, starting with 236.
  for (int i = 0; i < 4 && bits.size() < limit; ++i) bits.push_back(false);
  while (bits.size() % 8 != 0) bits.push_back(false);
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i < bits.size(); i += 8) {
    std::uint8_t b = 0;
    for (int j = 0; j < 8; ++j) b = static_cast<std::uint8_t>((b << 1) | bits[i + j]);
    out.push_back(b);
  }
  for (bool first = true; out.size() < static_cast<std::size_t>(capacity); first = !first) out.push_back(first ? 236 : 17);
  return out;
}

// Blocks of consecutive equal halves, each followed by its EC codewords; then interleaved column by column.
std::vector<std::uint8_t> final_sequence(const std::vector<std::uint8_t>& data, const Version& v) {
  // Version 6: 136 / 2 gives 68 per block, each with 18 EC codewords. The output holds 68 pairs of
  // data codewords with block 0 first in each pair, then 18 pairs of EC codewords, 172 in all.
  const int per_block = v.data_codewords / v.blocks;
  std::vector<std::vector<std::uint8_t>> blocks, ecs;
  for (int b = 0; b < v.blocks; ++b) {
    blocks.emplace_back(data.begin() + b * per_block, data.begin() + (b + 1) * per_block);
    ecs.push_back(error_correction(blocks.back(), v.ec_per_block));
  }
  std::vector<std::uint8_t> out;
  for (int i = 0; i < per_block; ++i)
    for (const auto& block : blocks) out.push_back(block[i]);
  for (int i = 0; i < v.ec_per_block; ++i)
    for (const auto& ec : ecs) out.push_back(ec[i]);
  return out;
}

class Matrix {
 public:
  // function_ marks the cells that data placement and masking must skip; dark_ holds every colour.
  explicit Matrix(int size) : size_(size), dark_(size, std::vector<bool>(size)), function_(size, std::vector<bool>(size)) {}

  void set_function(int row, int col, bool dark) {
    dark_[row][col] = dark;
    function_[row][col] = true;
  }
  bool is_function(int row, int col) const { return function_[row][col]; }
  void set(int row, int col, bool dark) { dark_[row][col] = dark; }
  void flip(int row, int col) { dark_[row][col] = !dark_[row][col]; }
  int size() const { return size_; }
  std::vector<std::vector<bool>> take() { return std::move(dark_); }

  // A finder centred on (row, col) with its light separator, clipped at the edges.
  void finder(int row, int col) {
    // Rings 0, 1 and 3 are dark, 2 and 4 light, ring 4 being the separator. For the finder at
    // (3,3), offsets reaching row or column -1 fall outside and are skipped.
    for (int dr = -4; dr <= 4; ++dr)
      for (int dc = -4; dc <= 4; ++dc) {
        const int r = row + dr, c = col + dc;
        if (r < 0 || r >= size_ || c < 0 || c >= size_) continue;
        const int ring = std::max(std::abs(dr), std::abs(dc));
        set_function(r, c, ring != 2 && ring != 4);
      }
  }

  // A 5x5 pattern: dark centre and border with a light ring between.
  void alignment(int row, int col) {
    for (int dr = -2; dr <= 2; ++dr)
      for (int dc = -2; dc <= 2; ++dc) set_function(row + dr, col + dc, std::max(std::abs(dr), std::abs(dc)) != 1);
  }

 private:
  int size_;
  std::vector<std::vector<bool>> dark_;
  std::vector<std::vector<bool>> function_;
};

void draw_function_patterns(Matrix& m, const Version& v, int version) {
  const int n = m.size();
  // Timing lines go on row and column 6, dark at even indexes. The finders drawn afterwards
  // overwrite the parts under them.
  for (int i = 0; i < n; ++i) {
    m.set_function(6, i, i % 2 == 0);
    m.set_function(i, 6, i % 2 == 0);
  }
  m.finder(3, 3);
  m.finder(3, n - 4);
  m.finder(n - 4, 3);
  for (int r : v.alignment)
    for (int c : v.alignment) {
      // Centres that would land on a finder are skipped: version 2's {6,18} with n = 25 draws only
      // (18,18).
      const bool overlaps = (r == 6 && c == 6) || (r == 6 && c == n - 7) || (r == n - 7 && c == 6);
      if (!overlaps) m.alignment(r, c);
    }
  // Format areas, filled once the data is masked.
  for (int i = 0; i <= 8; ++i) {
    if (i != 6) {
      m.set_function(8, i, false);
      m.set_function(i, 8, false);
    }
  }
  for (int i = 0; i < 8; ++i) {
    m.set_function(8, n - 1 - i, false);
    m.set_function(n - 1 - i, 8, false);
  }
  // This always-dark cell sits among the reserved format cells and is never overwritten by
  // draw_format.
  m.set_function(n - 8, 8, true);
  if (version >= 7) {
    const std::uint32_t bits = kVersionBits[version - 7];
    for (int i = 0; i < 18; ++i) {
      const bool bit = (bits >> i) & 1;
      // The 18 bits form a 6x3 block at the top right and its transpose at the bottom left: bit i
      // goes to row i/3, column n-11+i%3.
      m.set_function(i / 3, n - 11 + i % 3, bit);
      m.set_function(n - 11 + i % 3, i / 3, bit);
    }
  }
}

void place_data(Matrix& m, const std::vector<std::uint8_t>& sequence) {
  const int n = m.size();
  const std::size_t total = sequence.size() * 8;
  std::size_t i = 0;
  bool upward = true;
  // Column pairs are taken from the right, alternating up and down. A pair that would start at the
  // timing column 6 shifts to 5, so the pairs after it are 5-4, 3-2 and 1-0.
  for (int right = n - 1; right >= 1; right -= 2) {
    if (right == 6) right = 5;
    for (int step = 0; step < n; ++step) {
      const int row = upward ? n - 1 - step : step;
      for (int col = right; col >= right - 1; --col) {
        // Function cells are skipped without consuming a bit. Bits are read from the most
        // significant one down.
        if (m.is_function(row, col)) continue;
        bool bit = false;  // remainder bits
        if (i < total) bit = (sequence[i / 8] >> (7 - i % 8)) & 1;
        ++i;
        m.set(row, col, bit);
      }
    }
    upward = !upward;
  }
}

void apply_mask(Matrix& m) {
  // Only non-function cells flip, so the patterns and the reserved format cells stay as drawn.
  for (int r = 0; r < m.size(); ++r)
    for (int c = 0; c < m.size(); ++c)
      if (!m.is_function(r, c) && (r + c) % 2 == 0) m.flip(r, c);
}

void draw_format(Matrix& m) {
  const int n = m.size();
  auto bit = [](int i) { return ((kFormatBits >> i) & 1) != 0; };
  // Two copies of the 15 bits. Bits 0-5 run down column 8, 6-8 turn the corner around the timing
  // cells at index 6, and 9-14 run left along row 8. The second copy splits between the right end
  // of row 8 and the bottom of column 8.
  for (int i = 0; i <= 5; ++i) m.set(i, 8, bit(i));
  m.set(7, 8, bit(6));
  m.set(8, 8, bit(7));
  m.set(8, 7, bit(8));
  for (int i = 9; i < 15; ++i) m.set(8, 14 - i, bit(i));
  for (int i = 0; i < 8; ++i) m.set(8, n - 1 - i, bit(i));
  for (int i = 8; i < 15; ++i) m.set(n - 15 + i, 8, bit(i));
}

}  // namespace

Code encode(std::string_view text) {
  // Text beyond kLargestText is dropped before encoding.
  const std::string_view bytes = text.substr(0, std::min(text.size(), kLargestText));
  int version = 8;
  // Smallest version holding the bytes plus the two header codewords: 17 bytes need 19, so version
  // 1. When none fits, version stays 8.
  for (int i = 0; i < 8; ++i)
    if (static_cast<std::size_t>(kVersions[i].data_codewords) >= bytes.size() + 2) {
      version = i + 1;
      break;
    }
  const Version& v = kVersions[version - 1];
  Matrix m(v.size);
  draw_function_patterns(m, v, version);
  place_data(m, final_sequence(data_codewords(bytes, v.data_codewords), v));
  apply_mask(m);
  draw_format(m);
  return Code{version, v.size, m.take()};
}

std::string svg(const Code& code, int pixels) {
  const std::string side = std::to_string(pixels);
  // Four light modules on each side: a 21-module code gets a 29-unit viewBox with cells offset by
  // 4, scaled to the requested pixels.
  const std::string box = std::to_string(code.size + 8);
  std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + side + "\" height=\"" + side +
                    "\" viewBox=\"0 0 " + box + " " + box + "\">" +
                    "<rect width=\"100%\" height=\"100%\" fill=\"#FFFFFF\"/><path d=\"";
  // Every dark module becomes one 1x1 square in a single path.
  for (int r = 0; r < code.size; ++r)
    for (int c = 0; c < code.size; ++c)
      if (code.dark[r][c]) out += "M" + std::to_string(c + 4) + "," + std::to_string(r + 4) + "h1v1h-1z";
  out += "\" fill=\"#111318\"/></svg>";
  return out;
}

std::string data_url(std::string_view document) {
  static const char* const kHex = "0123456789ABCDEF";
  std::string out = "data:image/svg+xml;charset=utf-8,";
  // Everything except letters, digits and -_.!~*'() becomes %XX in uppercase hex, byte by byte, so
  // multibyte UTF-8 is encoded per byte: '<' gives %3C and '#' gives %23.
  for (unsigned char c : document) {
    const bool kept = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      std::string_view("-_.!~*'()").find(static_cast<char>(c)) != std::string_view::npos;
    if (kept) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace domelia::qr
