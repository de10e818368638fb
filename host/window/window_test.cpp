// Opens the real window on the real loopback server and reads the page shown in it.
#include "host/window/window.h"

#include <gtest/gtest.h>

#include "core/security/token.h"
#include "host/assets/asset_store.h"
#include "host/bridge/file_commands.h"
#include "host/bridge/local_server.h"

using namespace domelia;

TEST(Window, ShowsTheEmbeddedInterface) {
  if (!window::display_present()) GTEST_SKIP() << "no display";
  if (assets::AssetStore::embedded().size() == 0) GTEST_SKIP() << "interface not built";
  bridge::CommandRegistry commands;
  bridge::register_file_commands(commands);
  auto started = bridge::LocalServer::start(assets::AssetStore::embedded(), commands, security::new_token(), 0);
  auto& server = started.value;

  window::WindowConfig config;
  config.url = server->url();
  std::string seen;
  window::WindowProbe probe;
  probe.delay_ms = 1500;
  // The title, the text drawn by the interface, and whether the bridge answered the page.
  probe.script =
      "document.title + '|' + document.documentElement.lang + '|' + document.body.innerText.trim() + '|' + "
      "(document.documentElement.dataset.pont || '')";
  probe.on_result = [&](const std::string& r) { seen = r; };
  auto shown = window::run(config, &probe);
  ASSERT_TRUE(shown.ok) << shown.error;
  EXPECT_EQ(seen.rfind("TAVRIM Domelia Pro — Application hors ligne TAVRIM|fr|", 0), 0u) << seen;
  EXPECT_NE(seen.find("|present"), std::string::npos) << seen;
}

// The window fits the monitor's work area: kept at 1200 x 800 on a large screen, shrunk on a
// 1366 x 768 laptop (ctest runs this once more on such a virtual screen), and the page inside it is
// as large as the window.
TEST(Window, FitsTheScreenWorkArea) {
  if (!window::display_present()) GTEST_SKIP() << "no display";
  if (assets::AssetStore::embedded().size() == 0) GTEST_SKIP() << "interface not built";
  bridge::CommandRegistry commands;
  bridge::register_file_commands(commands);
  auto started = bridge::LocalServer::start(assets::AssetStore::embedded(), commands, security::new_token(), 0);
  auto& server = started.value;

  window::WindowConfig config;
  config.url = server->url();
  window::WindowProbe probe;
  probe.delay_ms = 800;
  probe.script = "innerWidth + 'x' + innerHeight";
  std::string page;
  window::Placement seen;
  probe.on_result = [&](const std::string& r) { page = r; };
  probe.on_placement = [&](const window::Placement& p) { seen = p; };
  auto shown = window::run(config, &probe);
  ASSERT_TRUE(shown.ok) << shown.error;
  ASSERT_GT(seen.area_width, 0);
  EXPECT_GE(seen.x, seen.area_x);
  EXPECT_GE(seen.y, seen.area_y);
  EXPECT_LE(seen.x + seen.width, seen.area_x + seen.area_width);
  EXPECT_LE(seen.y + seen.height, seen.area_y + seen.area_height);
  if (seen.area_width >= 1200 && seen.area_height >= 800 + 40) {
    EXPECT_EQ(seen.width, 1200);
    EXPECT_EQ(seen.height, 800);
  }
  EXPECT_EQ(page, std::to_string(seen.width) + "x" + std::to_string(seen.height));
}

TEST(Window, SizeForTheWorkArea) {
  window::WindowConfig config;
  struct Case { int w, h; int want_w, want_h; };
  for (const Case& c : {Case{1920, 1040, 1200, 800}, Case{1366, 728, 1200, 688}, Case{1280, 800, 1200, 760},
                        Case{1024, 600, 1024, 560}, Case{300, 400, 360, 560}}) {
    const auto p = window::fit_to_work_area(config, 0, 0, c.w, c.h, 40);
    EXPECT_EQ(p.width, c.want_w) << c.w << "x" << c.h;
    EXPECT_EQ(p.height, c.want_h) << c.w << "x" << c.h;
  }
  const auto sans_ecran = window::fit_to_work_area(config, 0, 0, 0, 0, 40);
  EXPECT_EQ(sans_ecran.width, 1200);
  EXPECT_EQ(sans_ecran.height, 800);
}
