// The desktop host: one window showing the embedded interface, and the local bridge behind it.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "core/commandes/gate.h"
#include "core/identite/identite.h"
#include "core/security/token.h"
#include "core/sync/sauvegarde_auto.h"
#include "host/assets/asset_store.h"
#include "host/bridge/commands.h"
#include "host/bridge/dossier_sauvegardes.h"
#include "host/bridge/file_commands.h"
#include "host/bridge/local_server.h"
#include "host/options.h"
#include "host/platform/file_errors.h"
#include "host/platform/folders.h"
#include "host/platform/process.h"
#include "host/platform/stop_signal.h"
#include "core/wifi/controleur.h"
#include "host/wifi/adaptateur_serveur.h"
#include "host/wifi/runtime.h"
#include "host/window/window.h"

namespace {

struct AppContext {
  domelia::Options options;
  std::filesystem::path data_folder;
  std::unique_ptr<domelia::store::Store> store;  // opened before the commands that use it
  std::unique_ptr<domelia::commandes::Gate> gate;
  std::unique_ptr<domelia::bridge::CommandRegistry> commands;
  std::string token;
  std::string error;
  std::shared_ptr<domelia::wifi::WifiRuntime> wifi_runtime;  // the one per process
  std::unique_ptr<domelia::wifi::WifiServer> wifi_server;
  std::unique_ptr<domelia::wifi::AdaptateurServeur> wifi_serveur;  // what the core's sharing controller drives
  domelia::bridge::DossierSauvegardesLocal dossier_sauvegardes;    // where the daily backup writes

  // The gate's sharing controller stops its cycle and lets go of the Wi-Fi host first.
  ~AppContext() { gate.reset(); }
};

// Everything the window needs, built before it opens.
void build_context(void* raw) {
  auto* context = static_cast<AppContext*>(raw);
  try {
    context->commands = std::make_unique<domelia::bridge::CommandRegistry>();
    domelia::bridge::register_file_commands(*context->commands);
    context->store = domelia::store::Store::open(context->data_folder / domelia::identite::fichier_base());
    context->gate = domelia::commandes::core_gate(*context->store);
    context->commands->set_core(context->gate.get());
    context->wifi_server =
        std::make_unique<domelia::wifi::WifiServer>(context->wifi_runtime, domelia::assets::AssetStore::embedded());
    {
      // The writes devices were told were saved and the store had not taken yet: applied at attach.
      auto hold = context->wifi_runtime->lock();
      context->wifi_runtime->open_write_queue(context->data_folder / domelia::wifi::kWriteQueueFileName);
    }
    context->wifi_serveur = std::make_unique<domelia::wifi::AdaptateurServeur>(*context->wifi_server);
    context->gate->partage().brancher(*context->wifi_serveur);
    context->gate->sauvegarde_auto().brancher(context->dossier_sauvegardes);
    context->token = domelia::security::new_token();
    (void)domelia::assets::AssetStore::embedded();
  } catch (const std::exception& e) {
    context->error = e.what();
  }
}

std::uint16_t read_saved_port(const std::filesystem::path& file) {
  std::ifstream in(file);
  unsigned long port = 0;
  if (!(in >> port) || port == 0 || port > 65535) return 0;
  return static_cast<std::uint16_t>(port);
}

// The daily backup's timer: at start (the first start of a day makes that day's backup), then every
// minute, so that a program left running makes the next day's in its first hour. The core decides
// whether one is due; a stop ends the process whatever this thread is doing (files are renamed whole).
void start_backup_timer(const domelia::commandes::Gate& gate) {
  std::thread([&gate] {
    for (;;) {
      (void)gate.run_system(domelia::sync::kVerifierSauvegardeAuto, nlohmann::json::object());
      std::this_thread::sleep_for(std::chrono::minutes(1));
    }
  }).detach();
}

void save_port(const std::filesystem::path& file, std::uint16_t port) {
  std::ofstream out(file, std::ios::trunc);
  out << port << "\n";  // a failure only costs the next run its stored preferences
}

// Ends the process with the database closed: the bridge takes no more requests, the write under way
// finishes and the store folds its write-ahead log into the file. The window's end and a stop signal
// may both come: the second caller waits here for the process to end. Nothing else is torn down (the
// Wi-Fi server's threads may still hold their objects); nothing is left to write.
[[noreturn]] void stop_cleanly(AppContext& context, domelia::bridge::LocalServer& server, int code) {
  static std::mutex stopping;
  stopping.lock();
  server.stop();
  context.store->close();
  std::_Exit(code);
}

}  // namespace

int main(int argc, char** argv) {
  // First, so that a Windows program started from a terminal writes there and takes its Ctrl-C.
  domelia::platform::catch_stop_signals();
  auto parsed = domelia::parse_options(domelia::platform::program_arguments(argc, argv));
  if (!parsed) {
    std::cerr << parsed.error << "\n" << domelia::kUsage;
    return 2;
  }
  const domelia::Options& options = parsed.value;
  if (options.help) {
    std::cout << domelia::kUsage;
    return 0;
  }

  AppContext context;
  context.options = options;
  auto env = domelia::platform::system_env();
  context.data_folder = options.data_folder.empty() ? domelia::platform::default_data_folder(env)
                                                    : domelia::platform::path_from_utf8(options.data_folder);
  std::error_code ec;
  std::filesystem::create_directories(context.data_folder, ec);
  if (ec) {
    std::cerr << "Dossier de données inaccessible : " << domelia::platform::utf8_of(context.data_folder) << " ("
              << domelia::platform::file_error_text(ec) << ")\n";
    return 1;
  }

  context.wifi_runtime = std::make_shared<domelia::wifi::WifiRuntime>(domelia::platform::local_app_data(env));
  if (!domelia::platform::run_on_large_stack(build_context, &context)) {
    std::cerr << "unable to create thread with 8MiB stack\n";
    return 1;
  }
  if (!context.error.empty()) {
    std::cerr << "Erreur au démarrage de l'application TAVRIM: " << context.error << "\n";
    return 1;
  }

  const bool browser = options.browser_mode || !domelia::window::available() || !domelia::window::display_present();

  // The interface keeps its preferences and drafts in the web engine's storage, which belongs to
  // the page's origin, port included: reuse the port of the last run when it is free.
  const auto port_file = context.data_folder / "port_local";
  std::uint16_t port = options.local_port;
  if (port == 0) port = read_saved_port(port_file);
  auto started = domelia::bridge::LocalServer::start(domelia::assets::AssetStore::embedded(), *context.commands,
                                                     context.token, port);
  if (!started && options.local_port == 0 && port != 0) {
    started = domelia::bridge::LocalServer::start(domelia::assets::AssetStore::embedded(), *context.commands,
                                                  context.token, 0);
  }
  if (!started) {
    std::cerr << "Erreur au démarrage de l'application TAVRIM: " << started.error << "\n";
    return 1;
  }
  auto& server = started.value;
  start_backup_timer(*context.gate);
  if (options.local_port == 0) save_port(port_file, server->port());

  if (browser) {
    std::cout << "Ouvrez " << server->url() << std::endl;
    // Without a window of its own, the program hands the page to the default browser where the
    // platform has one to offer (Windows without Edge); asked-for browser mode only prints.
    if (!options.browser_mode) domelia::window::open_in_browser(server->url());
    domelia::platform::wait_for_stop_signal();
    stop_cleanly(context, *server, 0);
  }

  // Ctrl-C in the terminal that started the window ends it as closing it does.
  std::thread([&context, &server] {
    domelia::platform::wait_for_stop_signal();
    stop_cleanly(context, *server, 0);
  }).detach();
  domelia::window::WindowConfig config;
  config.title = domelia::identite::application().nom;
  config.url = server->url();
  config.data_directory = domelia::platform::utf8_of(context.data_folder);
  if (auto shown = domelia::window::run(config); !shown) {
    std::cerr << "Erreur au démarrage de l'application TAVRIM: " << shown.error << "\n";
    stop_cleanly(context, *server, 1);
  }
  // Closing the window ends the process.
  stop_cleanly(context, *server, 0);
}
