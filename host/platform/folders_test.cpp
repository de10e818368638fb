#include "host/platform/folders.h"

#include <gtest/gtest.h>

#include "host/platform/folders_test_env.h"

using namespace domelia::platform;
using domelia::platform::testing::env_of;
namespace fs = std::filesystem;

// The same rule on both platforms: USERPROFILE\Documents, else LOCALAPPDATA.
TEST(Folders, DocumentsFromUserProfileThenLocalAppData) {
  EXPECT_EQ(documents_base_folder(env_of({{"USERPROFILE", "/u/ama"}, {"LOCALAPPDATA", "/l"}, {"HOME", "/h"}})),
            fs::path("/u/ama") / "Documents");
  EXPECT_EQ(documents_base_folder(env_of({{"LOCALAPPDATA", "/l"}, {"HOME", "/h"}})), fs::path("/l"));
  EXPECT_EQ(documents_base_folder(env_of({{"USERPROFILE", ""}, {"LOCALAPPDATA", "/l"}})), fs::path("/l"));
}

// UTF-8 text and paths convert both ways without loss, whatever the script of the name.
TEST(Folders, Utf8PathsRoundTrip) {
  for (const std::string name : {"Aïssatou", "Adéwalé", "مريم", "文档", "plain"}) {
    const fs::path p = path_from_utf8(name) / path_from_utf8("Documents");
    EXPECT_EQ(utf8_of(p.parent_path()), name);
    EXPECT_EQ(utf8_of(path_from_utf8(name)), name);
  }
}
