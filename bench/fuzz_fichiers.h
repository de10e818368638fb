// What both file fuzz targets share: a store with one record, in a folder of its own (on /dev/shm when
// there is one, so that thousands of imports a second do not wait for a disk), removed at exit.
#pragma once
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "core/fiches/fiches.h"
#include "core/store/records.h"
#include "core/store/store.h"

namespace fuzz {

inline std::filesystem::path& folder() {
  static std::filesystem::path path;
  return path;
}

inline domelia::store::Store& household() {
  static std::unique_ptr<domelia::store::Store> store = [] {
    namespace fs = std::filesystem;
    const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    folder() = base / ("domelia-fuzz-" + std::to_string(::getpid()));
    fs::remove_all(folder());
    fs::create_directories(folder());
    std::atexit([] { std::filesystem::remove_all(folder()); });
    auto opened = domelia::store::Store::open(folder() / "tavrim_com_tavrim_domelia.sqlite3");
    domelia::fiches::save_record(*opened, "provisions_stocks", {{"id", "riz"}, {"designation", "Riz"}}, "Maman");
    return opened;
  }();
  return *store;
}

}  // namespace fuzz
