/*
 * Builds gzip bodies from independently deflated pieces and reads gzip back, and decides from an
 * Accept-Encoding header whether gzip may be sent. deflate_piece produces raw deflate ended by a
 * full flush and records the piece's CRC-32 and length. Pieces can then be concatenated between
 * gzip_head and gzip_tail, and gzip_tail combines their CRCs in the order given. gzip is that path
 * for a single piece. gunzip inflates one or more concatenated gzip members under an output cap.
 */
#include "host/net/gzip.h"

#include <zlib.h>

#include <cctype>
#include <cstdlib>

namespace domelia::net {

namespace {
// Only spaces and tabs are trimmed. Going through unsigned char keeps bytes above 127 from
// reaching tolower as negative values.
std::string lower_trimmed(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  std::string out(s.substr(b, e - b));
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// "q=0", "q=0.0", "q=0.000": the coding is refused. Anything else leaves it accepted.
bool refused_by_weight(std::string_view parameters) {
  // The first q= parameter decides and the others are skipped. For example, "q=0.000" is only
  // zeros and dots, so it is refused; "q=0.5" hits '5' and is accepted; an empty "q=" is accepted.
  while (!parameters.empty()) {
    const std::size_t semi = parameters.find(';');
    const std::string p = lower_trimmed(parameters.substr(0, semi));
    parameters = semi == std::string_view::npos ? std::string_view() : parameters.substr(semi + 1);
    if (p.rfind("q=", 0) != 0) continue;
    const std::string value = lower_trimmed(std::string_view(p).substr(2));
    if (value.empty() || value[0] != '0') return false;
    for (std::size_t i = 1; i < value.size(); ++i)
      if (value[i] != '.' && value[i] != '0') return false;
    return true;
  }
  return false;
}

// Little-endian, the byte order of the gzip trailer's CRC and length.
void put_le32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// Feeds `text` to `stream` in slices a uInt can count, flushing with `flush` at the end.
void run_deflate(z_stream& stream, std::string_view text, int flush, std::string& out) {
  std::size_t offered = 0;
  char buffer[65536];
  while (true) {
    if (stream.avail_in == 0 && offered < text.size()) {
      // Slices of at most 1 GiB, since avail_in is a uInt. The caller's flush mode is used only
      // once the last slice has been offered.
      const std::size_t slice = std::min<std::size_t>(text.size() - offered, 1u << 30);
      stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data() + offered));
      stream.avail_in = static_cast<uInt>(slice);
      offered += slice;
    }
    const bool last_slice = offered == text.size();
    stream.next_out = reinterpret_cast<Bytef*>(buffer);
    stream.avail_out = sizeof buffer;
    const int rc = deflate(&stream, last_slice ? flush : Z_NO_FLUSH);
    out.append(buffer, sizeof buffer - stream.avail_out);
    if (rc == Z_STREAM_END) return;
    if (rc != Z_OK && rc != Z_BUF_ERROR) return;
    // All given and the flush complete: deflate left room in the output.
    if (last_slice && stream.avail_in == 0 && stream.avail_out != 0 && flush != Z_FINISH) return;
  }
}
}  // namespace

// Codings are separated by commas, and gzip, x-gzip or * counts unless its own weight is zero. For
// example, "gzip;q=0, *" skips gzip as refused, then accepts * and returns true.
bool accepts_gzip(std::string_view accept_encoding) {
  while (!accept_encoding.empty()) {
    const std::size_t comma = accept_encoding.find(',');
    const std::string_view item = accept_encoding.substr(0, comma);
    accept_encoding = comma == std::string_view::npos ? std::string_view() : accept_encoding.substr(comma + 1);
    const std::size_t semi = item.find(';');
    const std::string coding = lower_trimmed(item.substr(0, semi));
    if (coding != "gzip" && coding != "x-gzip" && coding != "*") continue;
    if (!refused_by_weight(semi == std::string_view::npos ? std::string_view() : item.substr(semi + 1))) return true;
  }
  return false;
}

// The CRC runs over the raw text in 1 GiB slices because crc32 takes a uInt length. Window bits
// -15 give raw deflate with no header or trailer; gzip_head and gzip_tail supply those. If
// deflateInit2 fails, the piece keeps its CRC and length but has no deflated bytes.
DeflatedPiece deflate_piece(std::string_view text, int level) {
  DeflatedPiece piece;
  piece.length = text.size();
  piece.crc = 0;
  for (std::size_t done = 0; done < text.size();) {
    const std::size_t slice = std::min<std::size_t>(text.size() - done, 1u << 30);
    piece.crc = static_cast<std::uint32_t>(
        crc32(piece.crc, reinterpret_cast<const Bytef*>(text.data() + done), static_cast<uInt>(slice)));
    done += slice;
  }
  z_stream stream{};
  if (deflateInit2(&stream, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return piece;
  piece.deflated.reserve(text.size() / 4 + 64);
  // A full flush ends on a byte boundary and forgets the dictionary: the next piece stands alone.
  run_deflate(stream, text, Z_FULL_FLUSH, piece.deflated);
  deflateEnd(&stream);
  return piece;
}

std::string gzip_head() {
  // Magic, deflate, no flags, no time, no extra flags, unknown system.
  return std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10);
}

std::string gzip_tail(const std::vector<const DeflatedPiece*>& pieces) {
  // crc32_combine folds each piece's CRC in as if the texts were one stream, so the pieces must be
  // listed in the order of their bytes.
  uLong crc = crc32(0L, Z_NULL, 0);
  std::uint64_t length = 0;
  for (const DeflatedPiece* p : pieces) {
    crc = crc32_combine(crc, p->crc, static_cast<z_off_t>(p->length));
    length += p->length;
  }
  std::string out("\x03\x00", 2);  // a final block with fixed codes and nothing in it
  put_le32(out, static_cast<std::uint32_t>(crc));
  // The stored length is the total modulo 2^32, so texts of 4 GiB or more wrap.
  put_le32(out, static_cast<std::uint32_t>(length & 0xffffffffu));
  return out;
}

std::string gzip(std::string_view text, int level) {
  const DeflatedPiece piece = deflate_piece(text, level);
  std::string out = gzip_head();
  out += piece.deflated;
  out += gzip_tail({&piece});
  return out;
}

bool gunzip(std::string_view data, std::string& text, std::size_t limit) {
  text.clear();
  z_stream stream{};
  // Window bits 15+16 accept a gzip wrapper only.
  if (inflateInit2(&stream, 15 + 16) != Z_OK) return false;
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  char buffer[65536];
  bool ok = !data.empty();
  while (ok) {
    stream.next_out = reinterpret_cast<Bytef*>(buffer);
    stream.avail_out = sizeof buffer;
    const int rc = inflate(&stream, Z_NO_FLUSH);
    text.append(buffer, sizeof buffer - stream.avail_out);
    // The cap is checked after each buffer is appended, so text may pass limit by up to one 64 KiB
    // buffer before it is cleared.
    if (text.size() > limit) ok = false;
    else if (rc == Z_STREAM_END) {
      if (stream.avail_in == 0) break;
      // A member ended with input left, so a reset starts the next member and concatenated members
      // come out as one text.
      inflateReset(&stream);
    } else if (rc != Z_OK) {
      // Any other result, including input that ends mid-member, clears text and returns false, as
      // do empty input and output past limit.
      ok = false;
    }
  }
  inflateEnd(&stream);
  if (!ok) text.clear();
  return ok;
}

}  // namespace domelia::net
