/*
 * Tests the POSIX folder rules through made-up environments. The documents folder comes from
 * XDG_DOCUMENTS_DIR, then from user-dirs.dirs under XDG_CONFIG_HOME with $HOME expanded, then from
 * HOME/Documents, and last from the temporary folder. The data folder goes under XDG_DATA_HOME,
 * else under HOME/.local/share.
 */
#include "host/platform/folders.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "host/platform/folders_test_env.h"

using namespace domelia::platform;
using domelia::platform::testing::env_of;
namespace fs = std::filesystem;

TEST(Folders, DocumentsOnLinuxWithoutWindowsVariables) {
  // The process id keeps this folder apart from other runs of the test on the same machine.
  fs::path config = fs::temp_directory_path() / ("domelia-xdg-" + std::to_string(::getpid()));
  fs::create_directories(config);
  // The second case reads this file: its comment line is passed over, and $HOME becomes /h.
  std::ofstream(config / "user-dirs.dirs") << "# comment\nXDG_DOCUMENTS_DIR=\"$HOME/Mes documents\"\n";

  struct Case {
    std::map<std::string, std::string> env;
    fs::path expected;
  } cases[] = {
      {{{"HOME", "/h"}, {"XDG_DOCUMENTS_DIR", "/docs"}}, "/docs"},
      {{{"HOME", "/h"}, {"XDG_CONFIG_HOME", config.string()}}, "/h/Mes documents"},
      {{{"HOME", "/h"}, {"XDG_CONFIG_HOME", "/nowhere"}}, "/h/Documents"},
      {{}, temporary_folder()},
  };
  // The third case names a folder with no such file, so HOME/Documents is used; an empty
  // environment falls back to temporary_folder().
  for (auto& c : cases) EXPECT_EQ(documents_base_folder(env_of(c.env)), c.expected);
  fs::remove_all(config);
}

TEST(Folders, DataFolder) {
  EXPECT_EQ(default_data_folder(env_of({{"XDG_DATA_HOME", "/x"}, {"HOME", "/h"}})),
            fs::path("/x/TAVRIM/com.tavrim.domelia"));
  EXPECT_EQ(default_data_folder(env_of({{"HOME", "/h"}})), fs::path("/h/.local/share/TAVRIM/com.tavrim.domelia"));
}
