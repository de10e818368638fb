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
  auto& server = std::get<0>(started);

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
  auto failure = window::run(config, &probe);
  ASSERT_FALSE(failure.has_value()) << *failure;
  EXPECT_EQ(seen.rfind("TAVRIM Domelia Pro — Application hors ligne TAVRIM|fr|", 0), 0u) << seen;
  EXPECT_NE(seen.find("|present"), std::string::npos) << seen;
}
