#include "host/platform/files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>

using namespace domelia::platform;
namespace fs = std::filesystem;

namespace {
std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}
}  // namespace

// Both platforms' writers: created, replaced whole (a shorter text leaves nothing of the longer
// one), and a folder at the name refused untouched.
TEST(RegularFile, WrittenReplacedAndFoldersRefused) {
  fs::path dir = fs::temp_directory_path() /
                 ("domelia-files-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  fs::create_directories(dir / "dossier");
  const fs::path file = dir / "relevé.pdf";
  const std::string binary("%PDF\0\r\n\xff", 8);

  EXPECT_TRUE(write_regular_file(file, binary).ok);
  EXPECT_EQ(read_all(file), binary);
  EXPECT_EQ(kind_at(file), FileKind::regular);
  EXPECT_TRUE(write_regular_file(file, "ok").ok);
  EXPECT_EQ(read_all(file), "ok");

  EXPECT_EQ(write_regular_file(dir / "dossier", "x").error, "ce n'est pas un fichier ordinaire");
  EXPECT_EQ(kind_at(dir / "dossier"), FileKind::folder);
  EXPECT_TRUE(fs::is_empty(dir / "dossier"));
  EXPECT_EQ(kind_at(dir / "absent"), FileKind::missing);
  // The system's failure in French, not in the system's own (English) words.
  EXPECT_EQ(write_regular_file(dir / "absent" / "x.pdf", "x").error, "fichier ou dossier introuvable");
  fs::remove_all(dir);
}
