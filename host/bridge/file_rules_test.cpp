/*
 * Checks the host file rules on a real temporary disk: the safe_name and base64 tables,
 * save_local_file and open_external_url. The save tests point Documents at a temporary profile
 * through the context's env lookup, while the opener is replaced, through the DOMELIA_OUVREUR
 * process variable, by a shell script that writes the argument it receives into a marker file.
 * Since the save does not wait for the opener, each check of an opening polls that marker for a
 * bounded time. The tests rely on POSIX calls (getpid, setenv, mkfifo) and shell scripts.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <sys/stat.h>

#include "host/bridge/base64.h"
#include "host/bridge/file_commands.h"
#include "host/bridge/safe_name.h"

using namespace domelia;
using namespace domelia::bridge;
namespace fs = std::filesystem;

// Separators and characters outside the allowed set become underscores, outer spaces and dots are
// trimmed, and a name left empty or still holding .. falls back to the default passed in.
TEST(SafeName, Table) {
  struct Case {
    std::string in, expected;
  } cases[] = {
      {"Factures / Août", "Factures _ Ao_t"},
      {".cache.", "cache"},
      {"../secret", "_secret"},
      {"..\\x", "_x"},
      {"rapport..pdf", "DEFAUT"},
      {"  ", "DEFAUT"},
      {"", "DEFAUT"},
      {"...", "DEFAUT"},
      {"C:\\Windows\\x.pdf", "C__Windows_x.pdf"},
      {"  Mon fichier.pdf  ", "Mon fichier.pdf"},
      {"a/../b", "DEFAUT"},  // still holds "..": refused
      {"liste-courses_2026.csv", "liste-courses_2026.csv"},
      {"TAVRIM Domelia Pro", "TAVRIM Domelia Pro"},
  };
  for (auto& c : cases) EXPECT_EQ(safe_name(c.in, "DEFAUT"), c.expected) << c.in;
}

// Whitespace anywhere is skipped, padding is optional, decoding stops at the first =, leftover
// bits short of a byte are dropped, and any character outside the standard alphabet refuses the
// whole text.
TEST(Base64, Table) {
  struct Case {
    std::string in;
    std::optional<std::string> out;
  } cases[] = {
      {"SGVsbG8=", "Hello"},
      {"SGVsbG8", "Hello"},  // without its "=" signs: the same bytes
      {"SGVs\r\nbG8=\n", "Hello"},
      {" S G V s b G 8 = ", "Hello"},
      {"SGVsbG8=garbage!", "Hello"},  // stops at the first "="
      {"", ""},
      {"/+8=", std::string("\xff\xef")},
      {"-_8=", std::nullopt},  // URL-safe alphabet refused
      {"SGV*bG8=", std::nullopt},
      {"QQ", "A"},
      {"Q", ""},  // leftover bits dropped
  };
  for (auto& c : cases) EXPECT_EQ(decode_base64(c.in), c.out) << c.in;
  // The round trips cover each remainder of the length divided by three, and bytes including a NUL
  // and 0xff.
  for (const std::string& s : std::vector<std::string>{"", "a", "ab", "abc", "abcd", std::string("\0\xff\x10", 3)})
    EXPECT_EQ(decode_base64(encode_base64(s)), s);
}

class SaveLocalFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The root carries the process id and the test name, so tests run side by side never share a
    // folder; it is wiped before and after each test.
    root = fs::temp_directory_path() / ("domelia-save-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root / "profil");
    // Only USERPROFILE gets an answer, so Documents resolves to root/profil/Documents whatever the
    // machine's real variables hold.
    context.env = [this](const std::string& name) -> std::optional<std::string> {
      if (name == "USERPROFILE") return (root / "profil").string();
      return std::nullopt;
    };
  }
  void TearDown() override { fs::remove_all(root); }
  static std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  fs::path root;
  FileCommandContext context;
};

TEST_F(SaveLocalFile, NamesStayInsideTheApplicationFolder) {
  struct Case {
    std::string folder, file;
    fs::path expected;
  } cases[] = {
      {"TAVRIM Domelia Pro", "liste.csv", "TAVRIM Domelia Pro/liste.csv"},
      {"TAVRIM Domelia Pro", "rapport..pdf", "TAVRIM Domelia Pro/document-tavrim.pdf"},
      {"TAVRIM Domelia Pro", "../x.pdf", "TAVRIM Domelia Pro/_x.pdf"},
      {"", "a.pdf", "TAVRIM/a.pdf"},
      {"../../etc", "/etc/passwd", "TAVRIM/_etc_passwd"},
  };
  // Each save's content is read back as ok. ../../etc still holds .. after its leading dots are
  // trimmed, so the folder falls back to TAVRIM, and /etc/passwd becomes _etc_passwd inside it.
  for (auto& c : cases) {
    auto r = save_local_file({{"dossierApp", c.folder}, {"nomFichier", c.file}, {"contenuBase64", "b2s="}, {"ouvrirApres", false}},
                             context);
    fs::path expected = root / "profil" / "Documents" / c.expected;
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.value.get<std::string>(), expected.string());
    EXPECT_EQ(read(expected), "ok");
  }
  // Nothing escaped the Documents folder.
  for (auto& entry : fs::recursive_directory_iterator(root))
    EXPECT_EQ(entry.path().string().rfind((root / "profil" / "Documents").string(), 0) == 0 ||
                  entry.path() == root / "profil",
              true)
        << entry.path();
}

TEST_F(SaveLocalFile, SecondSaveReplacesAndBadBase64WritesNothing) {
  // The second save under the same name replaces the first content, as read back through the
  // returned path.
  nlohmann::json args = {{"dossierApp", "D"}, {"nomFichier", "f.txt"}, {"contenuBase64", "Zmlyc3Q="}};
  ASSERT_TRUE(save_local_file(args, context).ok);
  args["contenuBase64"] = "c2Vjb25k";
  auto r = save_local_file(args, context);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(read(r.value.get<std::string>()), "second");

  args["nomFichier"] = "g.txt";
  // The - belongs only to the URL-safe alphabet, so decoding fails and, since decoding comes
  // before writing, g.txt is never created.
  args["contenuBase64"] = "c2V-b25k";
  auto bad = save_local_file(args, context);
  EXPECT_FALSE(bad.ok);
  EXPECT_EQ(bad.error, "Caractère base64 invalide");
  EXPECT_FALSE(fs::exists(root / "profil" / "Documents" / "D" / "g.txt"));
}

TEST_F(SaveLocalFile, WrongArgumentsAndFolderErrorsAreReported) {
  // A number for nomFichier and a string for ouvrirApres are both refused.
  EXPECT_FALSE(save_local_file({{"nomFichier", 3}}, context).ok);
  EXPECT_FALSE(save_local_file({{"contenuBase64", "AA=="}, {"ouvrirApres", "oui"}}, context).ok);
  // The application folder is a file: creation fails with the system's text.
  std::ofstream(root / "profil" / "Documents") << "x";
  // With Documents a plain file, create_directories fails and its system text follows the fixed
  // prefix; an empty content is valid base64 and does not stop the save earlier.
  auto r = save_local_file({{"dossierApp", "D"}, {"nomFichier", "f"}, {"contenuBase64", ""}}, context);
  ASSERT_FALSE(r.ok);
  EXPECT_EQ(r.error.rfind("Création dossier impossible : ", 0), 0u) << r.error;
}

TEST_F(SaveLocalFile, OpenAfterStartsTheOpenerWithoutWaiting) {
  fs::path marker = root / "opened.txt";
  fs::path script = root / "opener.sh";
  // The script sleeps one second before writing its argument, so a save that returns within 800 ms
  // shows the opener is not awaited.
  std::ofstream(script) << "#!/bin/sh\nsleep 1\nprintf '%s' \"$1\" > '" << marker.string() << "'\n";
  fs::permissions(script, fs::perms::owner_all);
  setenv("DOMELIA_OUVREUR", script.c_str(), 1);
  auto start = std::chrono::steady_clock::now();
  auto r = save_local_file({{"dossierApp", "D"}, {"nomFichier", "f.pdf"}, {"contenuBase64", "AA=="}, {"ouvrirApres", true}},
                           context);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(800));
  ASSERT_TRUE(r.ok);
  // Polls for up to five seconds; the marker must hold exactly the path the save returned.
  for (int i = 0; i < 50 && !fs::exists(marker); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(read(marker), r.value.get<std::string>());

  // A missing opener does not fail the save.
  setenv("DOMELIA_OUVREUR", (root / "absent").c_str(), 1);
  // This save also lacks dossierApp and lands in the default folder; the missing opener does not
  // turn it into a failure.
  EXPECT_TRUE(save_local_file({{"nomFichier", "g.pdf"}, {"contenuBase64", ""}, {"ouvrirApres", true}}, context).ok);
  unsetenv("DOMELIA_OUVREUR");
}

TEST_F(SaveLocalFile, OnlyRegularFilesInARealFolderAreWritten) {
  const fs::path documents = root / "profil" / "Documents";
  const fs::path outside = root / "ailleurs";
  fs::create_directories(outside);
  std::ofstream(outside / "cible.txt") << "intact";
  // Each case puts something other than a regular file at the target: a link to an outside file, a
  // link to a missing file, a named pipe, a folder named like a PDF, and a link in place of the
  // application folder.
  fs::create_directories(documents / "D");
  fs::create_symlink(outside / "cible.txt", documents / "D" / "lien.pdf");
  fs::create_symlink(outside / "nouveau.pdf", documents / "D" / "lien-pendant.pdf");
  ASSERT_EQ(::mkfifo((documents / "D" / "tube.pdf").c_str(), 0600), 0);
  fs::create_directories(documents / "D" / "dossier.pdf");
  fs::create_directory_symlink(outside, documents / "Lien");
  struct Case {
    const char* folder;
    const char* file;
    const char* error;
  } cases[] = {
      {"D", "lien.pdf", "Écriture fichier impossible : ce n'est pas un fichier ordinaire."},
      {"D", "lien-pendant.pdf", "Écriture fichier impossible : ce n'est pas un fichier ordinaire."},
      {"D", "tube.pdf", "Écriture fichier impossible : ce n'est pas un fichier ordinaire."},
      {"D", "dossier.pdf", "Écriture fichier impossible : ce n'est pas un fichier ordinaire."},
      {"Lien", "x.pdf", "Création dossier impossible : « Lien » n'est pas un dossier ordinaire."},
  };
  // A named pipe with no reader could hold an open for writing, hence the time bound on every
  // case.
  for (const auto& c : cases) {
    auto start = std::chrono::steady_clock::now();
    auto r = save_local_file({{"dossierApp", c.folder}, {"nomFichier", c.file}, {"contenuBase64", "b2s="}}, context);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500)) << c.file << ": never blocks";
    EXPECT_FALSE(r.ok) << c.file;
    EXPECT_EQ(r.error, c.error) << c.file;
  }
  // The outside file keeps its content, and neither link target gains a file.
  EXPECT_EQ(read(outside / "cible.txt"), "intact");
  EXPECT_FALSE(fs::exists(outside / "nouveau.pdf"));
  EXPECT_FALSE(fs::exists(outside / "x.pdf"));
}

TEST_F(SaveLocalFile, OnlyTheProgramsOwnKindsOpenAfterSaving) {
  fs::path marker = root / "opened.txt";
  fs::path script = root / "opener.sh";
  // The script appends rather than overwrites, since several saves open files one after another.
  std::ofstream(script) << "#!/bin/sh\nprintf '%s' \"$1\" >> '" << marker.string() << "'\n";
  fs::permissions(script, fs::perms::owner_all);
  setenv("DOMELIA_OUVREUR", script.c_str(), 1);
  // A script or program kind, a second extension after pdf, a name without a dot and an exe after
  // html are all refused before anything is written.
  for (const char* name : {"a.sh", "a.desktop", "a.exe", "a.PDF.sh", "sans-extension", "a.html.exe"}) {
    auto r = save_local_file({{"dossierApp", "D"}, {"nomFichier", name}, {"contenuBase64", "AA=="}, {"ouvrirApres", true}},
                             context);
    EXPECT_FALSE(r.ok) << name;
    EXPECT_EQ(r.error, kOpenKindRefused) << name;
    EXPECT_FALSE(fs::exists(root / "profil" / "Documents" / "D" / name)) << name << ": nothing written";
  }
  for (const char* name : {"a.pdf", "b.CSV", "sauvegarde.json", "impression.html"}) {
    EXPECT_TRUE(save_local_file({{"dossierApp", "D"}, {"nomFichier", name}, {"contenuBase64", "AA=="}, {"ouvrirApres", true}},
                                context)
                    .ok)
        << name;
  }
  // Without ouvrirApres any kind is saved.
  EXPECT_TRUE(save_local_file({{"dossierApp", "D"}, {"nomFichier", "notes.txt"}, {"contenuBase64", "AA=="}}, context).ok);
  // Waits until at least ten bytes of openings have been appended, then a little longer for the
  // rest, before checking that no refused name reached the opener.
  for (int i = 0; i < 50 && read(marker).size() < 10; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  std::string opened = read(marker);
  EXPECT_EQ(opened.find(".sh"), std::string::npos) << opened;
  EXPECT_NE(opened.find("impression.html"), std::string::npos) << opened;
  unsetenv("DOMELIA_OUVREUR");
}

TEST(OpenExternalUrl, OnlyWhatsAppLinksOpen) {
  fs::path dir = fs::temp_directory_path() / ("domelia-open-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  fs::path marker = dir / "url.txt";
  fs::path script = dir / "opener.sh";
  std::ofstream(script) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << marker.string() << "'\n";
  fs::permissions(script, fs::perms::owner_all);
  setenv("DOMELIA_OUVREUR", script.c_str(), 1);

  struct Case {
    std::string url;
    bool ok;
  } cases[] = {
      {"https://wa.me/242061234567?text=Bonjour%20%26%20merci", true},
      {"http://wa.me/242061234567", false},
      {"HTTPS://WA.ME/242061234567", false},
      {"https://wa.me.evil.example/x", false},
      {"https://example.org/", false},
      {"file:///etc/passwd", false},
      {"", false},
      {"https://wa.me/x&calc", false},  // the full rule: whatsapp_link_test.cpp
  };
  // Refused cases: a different scheme, a capitalised prefix, a host that only starts like
  // WhatsApp's, another site, a local file, an empty text and a non-digit after the prefix. Each
  // gets the fixed sentence, and the accepted link must reach the opener unchanged, percent
  // escapes included.
  for (auto& c : cases) {
    // The marker is removed first, so a case cannot pass on the previous case's output.
    fs::remove(marker);
    auto r = open_external_url({{"url", c.url}});
    EXPECT_EQ(r.ok, c.ok) << c.url;
    if (!c.ok) {
      EXPECT_EQ(r.error, kExternalLinkRefused);
      continue;
    }
    for (int i = 0; i < 50 && !fs::exists(marker); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::ifstream in(marker);
    std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(got, c.url);
  }
  // Unlike the save, opening a link reports a missing opener as a failure.
  setenv("DOMELIA_OUVREUR", (dir / "absent").c_str(), 1);
  auto r = open_external_url({{"url", "https://wa.me/1"}});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error.rfind("Ouverture externe impossible : ", 0), 0u) << r.error;
  unsetenv("DOMELIA_OUVREUR");
  fs::remove_all(dir);
}
