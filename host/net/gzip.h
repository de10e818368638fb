#pragma once
// gzip for answers (RFC 1952), built from pieces so that a large part shared by many answers is
// compressed once: each piece is deflated on its own (the dictionary starts afresh at its start, it
// ends on a byte boundary), and an answer is a gzip header, its pieces in order, and a trailer whose
// checksum is combined from the pieces' ones. A decoder sees one ordinary gzip stream.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace domelia::net {

// The request's Accept-Encoding allows gzip: "gzip" (or "x-gzip", or "*") listed without q=0.
bool accepts_gzip(std::string_view accept_encoding);

struct DeflatedPiece {
  std::string deflated;     // raw deflate blocks, none of them final, ending on a byte boundary
  std::uint32_t crc = 0;    // CRC-32 of the text
  std::uint64_t length = 0; // the text's length
};

// `text` deflated as a piece that more pieces may follow.
DeflatedPiece deflate_piece(std::string_view text, int level = 6);

// The gzip stream's head: the gzip header, then `pieces` in order. Its tail (gzip_tail) closes it.
std::string gzip_head();
// The final empty block and the trailer (CRC-32 and length of every piece's text, in order).
std::string gzip_tail(const std::vector<const DeflatedPiece*>& pieces);

// The whole text as one gzip stream.
std::string gzip(std::string_view text, int level = 6);
// A gzip stream decoded (several members follow each other); nothing when it is not valid or
// when its text would pass `limit` bytes.
bool gunzip(std::string_view data, std::string& text, std::size_t limit = std::size_t(1) << 31);

}  // namespace domelia::net
