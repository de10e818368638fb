/*
 * Tests the Windows folder rules. LOCALAPPDATA feeds both the data folder and local_app_data, and
 * XDG and HOME variables are ignored. The real session has USERPROFILE and LOCALAPPDATA, and
 * profile names with accents or Arabic letters come back through system_env unchanged as UTF-16
 * paths. The last test changes the process environment and sets the saved values back at its end.
 */
#include "host/platform/folders.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>

#include "host/platform/folders_test_env.h"

using namespace domelia::platform;
using domelia::platform::testing::env_of;
namespace fs = std::filesystem;

TEST(Folders, DataFolderAndStateUnderLocalAppData) {
  // XDG_DATA_HOME and HOME are set only to show that LOCALAPPDATA wins over them.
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
  // ASSERT ends the test here, so the dereference of env("USERPROFILE") below runs only when the
  // variable exists.
  ASSERT_TRUE(env("USERPROFILE"));
  ASSERT_TRUE(env("LOCALAPPDATA"));
  EXPECT_EQ(documents_base_folder(env), fs::path(*env("USERPROFILE")) / "Documents");
}

// The profile's name reaches the paths as the system keeps it, in UTF-16: "Aïssatou" never
// becomes "AÃ¯ssatou", a second folder the user does not own.
TEST(Folders, AccentedAndNonLatinProfilesKeepTheirOwnFolders) {
  const wchar_t* profiles[] = {L"C:\\users\\A\u00efssatou", L"C:\\users\\Ad\u00e9wal\u00e9", L"C:\\users\\\u0645\u0631\u064a\u0645"};
  // _wgetenv reads the wide environment, so the saved names stay in UTF-16; a null result, meaning
  // unset, is saved as an empty string.
  auto saved_profile = _wgetenv(L"USERPROFILE") ? std::wstring(_wgetenv(L"USERPROFILE")) : std::wstring();
  auto saved_local = _wgetenv(L"LOCALAPPDATA") ? std::wstring(_wgetenv(L"LOCALAPPDATA")) : std::wstring();
  for (const wchar_t* profile : profiles) {
    const std::wstring local = std::wstring(profile) + L"\\AppData\\Local";
    // This changes the process environment, which the lookup built just below reads.
    SetEnvironmentVariableW(L"USERPROFILE", profile);
    SetEnvironmentVariableW(L"LOCALAPPDATA", local.c_str());
    auto env = system_env();
    // Comparing wstring() checks the UTF-16 text itself, so a name widened through the wrong code
    // page would differ here.
    EXPECT_EQ(documents_base_folder(env).wstring(), std::wstring(profile) + L"\\Documents");
    EXPECT_EQ(default_data_folder(env).wstring(), local + L"\\TAVRIM\\com.tavrim.domelia");
    EXPECT_EQ(local_app_data(env).wstring(), local);
  }
  // Sets the session's values back so that later tests see the real profile.
  SetEnvironmentVariableW(L"USERPROFILE", saved_profile.c_str());
  SetEnvironmentVariableW(L"LOCALAPPDATA", saved_local.c_str());
}
