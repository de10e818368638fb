// The encoder's output is read back by a real reader: the SVG is rasterised by rsvg-convert and
// decoded by zbarimg, both from the Debian packages the installer lists.
#include "core/qr/qr.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

namespace domelia::qr {
namespace {

namespace fs = std::filesystem;

std::string run(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

// Rasterise the document and return the bytes the reader found. "binary" keeps them as they are: without
// it the reader guesses a character set for byte mode and re-encodes UTF-8 text as if it were Latin-1.
std::string decode(const std::string& document, const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / ("domelia_qr_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path svg_file = dir / (name + ".svg"), png_file = dir / (name + ".png");
  std::ofstream(svg_file, std::ios::binary) << document;
  run("rsvg-convert -o '" + png_file.string() + "' '" + svg_file.string() + "'");
  std::string text = run("zbarimg --raw -q -Sbinary '" + png_file.string() + "'");
  fs::remove_all(dir);
  return text;
}

std::string of_length(std::size_t n) {
  const std::string link = "http://192.168.1.20:47820/rejoindre-equipe?invite=";
  std::string s;
  for (std::size_t i = 0; s.size() < n; ++i) s += i < link.size() ? link[i] : static_cast<char>('0' + i % 10);
  return s;
}

int count(const std::string& haystack, const std::regex& pattern) {
  return static_cast<int>(std::distance(std::sregex_iterator(haystack.begin(), haystack.end(), pattern), std::sregex_iterator()));
}

TEST(QrEncoder, ReadBackByARealReaderWithTheVersionAndViewBoxOfItsLength) {
  struct Case {
    std::string text;
    int version;
  };
  const Case cases[] = {
      {"", 1},                      {of_length(17), 1},  {of_length(18), 2},  {of_length(53), 3},
      {of_length(54), 4},           {of_length(66), 4},  {of_length(78), 4},  {of_length(79), 5},
      {of_length(134), 6},          {of_length(154), 7}, {of_length(192), 8}, {of_length(300), 8},
      {"Invitation équipe : réunion à Yaoundé, goûter chez Aïcha", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("length " + std::to_string(c.text.size()));
    const Code code = encode(c.text);
    EXPECT_EQ(code.version, c.version);
    const int side = 17 + 4 * c.version;
    EXPECT_EQ(code.size, side);
    // Integer pixels per module keep the reader's job plain; the document scales without loss.
    const std::string document = svg(code, (side + 8) * 6);
    const std::string box = std::to_string(side + 8);
    EXPECT_NE(document.find("viewBox=\"0 0 " + box + " " + box + "\""), std::string::npos);
    if (c.text.empty()) continue;  // readers report no symbol for an empty payload; its header is checked below
    EXPECT_EQ(decode(document, "v" + std::to_string(c.version) + "_" + std::to_string(c.text.size())),
              c.text.substr(0, kLargestText));
  }
}

TEST(QrEncoder, AccentedLettersCountTheirUtf8Bytes) {
  // "é" takes two bytes: 16 letters make 17 bytes, 17 letters make 18.
  EXPECT_EQ(encode("Réunion de famil").version, 1);   // 17 bytes
  EXPECT_EQ(encode("Réunion de famill").version, 2);  // 18 bytes, 17 letters
}

TEST(QrEncoder, DocumentHasOneUnitSquarePerDarkModuleAndTheDisplaySize) {
  const Code code = encode("http://192.168.1.20:47820/rejoindre-equipe?invite=482913");
  const std::string document = svg(code, 200);
  EXPECT_EQ(document.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"200\" viewBox=\"0 0 41 41\">"
                           "<rect width=\"100%\" height=\"100%\" fill=\"#FFFFFF\"/><path d=\"M4,4h1v1h-1z",
                           0),
            0u);
  EXPECT_NE(document.find("\" fill=\"#111318\"/></svg>"), std::string::npos);
  EXPECT_EQ(document.find('\n'), std::string::npos);
  int dark = 0;
  for (const auto& row : code.dark)
    for (bool d : row) dark += d;
  EXPECT_EQ(count(document, std::regex("M\\d+,\\d+h1v1h-1z")), dark);
  EXPECT_EQ(count(document, std::regex("M")), dark);
  // The top-left finder's first row is dark across, then its separator is light.
  EXPECT_NE(document.find("M4,4h1v1h-1zM5,4h1v1h-1zM6,4h1v1h-1zM7,4h1v1h-1zM8,4h1v1h-1zM9,4h1v1h-1zM10,4h1v1h-1z"),
            std::string::npos);
  EXPECT_EQ(document.find("M11,4h"), std::string::npos);
}

TEST(QrEncoder, EmptyTextCarriesACountOfZero) {
  // Mode 0100 then count 00000000 then terminator: the first data codeword 0x40 and the second 0x00,
  // placed from the bottom-right corner upwards (mask 0 inverts where row + column is even).
  const Code code = encode("");
  ASSERT_EQ(code.size, 21);
  auto bit = [&](int i) {
    // The first 16 bits fill columns 20 and 19 from row 20 up to row 13.
    const int row = 20 - i / 2, col = 20 - i % 2;
    return code.dark[row][col] != ((row + col) % 2 == 0);
  };
  int first = 0, second = 0;
  for (int i = 0; i < 8; ++i) first = first << 1 | bit(i);
  for (int i = 8; i < 16; ++i) second = second << 1 | bit(i);
  EXPECT_EQ(first, 0x40);
  EXPECT_EQ(second, 0x00);
}

TEST(QrEncoder, DataUrlKeepsOnlyTheUnreservedCharacters) {
  EXPECT_EQ(data_url("<a b=\"#1\">é-_.!~*'()</a>"),
            "data:image/svg+xml;charset=utf-8,%3Ca%20b%3D%22%231%22%3E%C3%A9-_.!~*'()%3C%2Fa%3E");
}

}  // namespace
}  // namespace domelia::qr
