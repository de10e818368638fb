#include "host/platform/folders.h"

#include <gtest/gtest.h>

#include "host/platform/folders_test_env.h"

using namespace domelia::platform;
using domelia::platform::testing::env_of;
namespace fs = std::filesystem;

TEST(Folders, DataFolderAndStateUnderLocalAppData) {
  auto env = env_of({{"LOCALAPPDATA", "C:\\Users\\Ama\\AppData\\Local"}, {"XDG_DATA_HOME", "/x"}, {"HOME", "/h"}});
  EXPECT_EQ(default_data_folder(env), fs::path("C:\\Users\\Ama\\AppData\\Local\\TAVRIM\\com.tavrim.domelia"));
  EXPECT_EQ(local_app_data(env), fs::path("C:\\Users\\Ama\\AppData\\Local"));
}

TEST(Folders, NoLinuxFolderIsGuessedOnWindows) {
  // Without USERPROFILE and LOCALAPPDATA, the temporary folder rather than an XDG folder.
  EXPECT_EQ(documents_base_folder(env_of({{"HOME", "/h"}, {"XDG_DOCUMENTS_DIR", "/docs"}})), temporary_folder());
}

TEST(Folders, TheRealSessionHasBothVariables) {
  auto env = system_env();
  ASSERT_TRUE(env("USERPROFILE"));
  ASSERT_TRUE(env("LOCALAPPDATA"));
  EXPECT_EQ(documents_base_folder(env), fs::path(*env("USERPROFILE")) / "Documents");
}
