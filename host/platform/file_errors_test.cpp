/*
 * Tests refused_name on device names and on overlong names. It checks errno_text on a table of
 * codes and one unknown code, file_error_text on a std::errc code, and the phrase for a real
 * std::filesystem failure.
 */
#include "host/platform/file_errors.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

using namespace domelia::platform;

TEST(FileErrors, NamesWindowsKeepsForDevicesAreRefusedWithAnyExtension) {
  struct Case {
    std::string name;
    bool refused;
  };
  // Refused: a device stem in any case, with any extension or trailing spaces. Allowed: longer
  // stems, stems followed by other characters, and names whose device word is not before the first
  // dot.
  const Case cases[] = {
      {"CON.pdf", true},      {"con", true},           {"Nul.csv", true},        {"PRN.tar.gz", true},
      {"AUX .pdf", true},     {"COM1.json", true},     {"lpt9.html", true},      {"COM0", true},
      {"CONSOLE.pdf", false}, {"COM10.pdf", false},    {"LPT.pdf", false},       {"recon.pdf", false},
      {"CON_1.pdf", false},   {"document.pdf", false}, {"NULLE-part.csv", false}, {"x.CON", false},
  };
  for (const auto& c : cases) {
    auto refused = refused_name(c.name);
    EXPECT_EQ(refused.has_value(), c.refused) << c.name;
    // The text is checked only when a refusal was expected and given, so a wrong verdict is
    // reported once.
    if (c.refused && refused) {
      EXPECT_EQ(*refused, "nom refusé, « " + c.name + " » désigne un périphérique sous Windows");
    }
  }
}

TEST(FileErrors, ANameLongerThanEverySystemTakesIsRefused) {
  // 251 letters plus ".pdf" make exactly 255 bytes, which is accepted. 300 plus 4 make 304, which
  // is refused.
  EXPECT_EQ(refused_name(std::string(251, 'a') + ".pdf"), std::nullopt);
  EXPECT_EQ(refused_name(std::string(300, 'a') + ".pdf"), std::string("nom trop long (304 caractères, 255 au plus)"));
}

TEST(FileErrors, CLibraryCodesInFrench) {
  struct Case {
    int code;
    const char* text;
  };
  const Case cases[] = {
      {ENOENT, "fichier ou dossier introuvable"},
      {EACCES, "accès refusé"},
      {EPERM, "accès refusé"},
      {ENOSPC, "disque plein"},
      {EBUSY, "fichier utilisé par un autre programme"},
      {ENAMETOOLONG, "nom ou chemin trop long"},
      {EROFS, "le disque est protégé en écriture"},
      {EINVAL, "nom refusé par le système"},
      {EIO, "erreur de lecture ou d'écriture du disque"},
  };
  for (const auto& c : cases) EXPECT_EQ(errno_text(c.code), c.text) << c.code;
  EXPECT_EQ(errno_text(987654), "erreur du système n° 987654");
  // A std::errc code is in the generic category, so it goes through errno_text.
  EXPECT_EQ(file_error_text(std::make_error_code(std::errc::no_space_on_device)), "disque plein");
}

// What std::filesystem answers for a real failure reads in French on both systems.
TEST(FileErrors, AFolderThatCannotBeMadeSaysWhy) {
  namespace fs = std::filesystem;
  const fs::path base = fs::temp_directory_path() / "domelia-erreurs-fichier";
  // Removes what an earlier run left, so the fixed folder starts empty.
  fs::remove_all(base);
  fs::create_directories(base);
  { std::FILE* f = std::fopen((base / "fichier").string().c_str(), "w"); ASSERT_NE(f, nullptr); std::fclose(f); }
  std::error_code ec;
  // A regular file stands where a folder must be created, so creating "dossier" beneath it must
  // fail.
  fs::create_directories(base / "fichier" / "dossier", ec);
  ASSERT_TRUE(ec);
  const std::string text = file_error_text(ec);
  // Any of three phrases is accepted, since the error code reported for this case is left to the
  // system and its library.
  EXPECT_TRUE(text == "un élément du chemin n'est pas un dossier" || text == "un élément de ce nom existe déjà" ||
              text == "fichier ou dossier introuvable")
      << text;
  fs::remove_all(base);
}
