/*
 * Gives each test its own store file in a randomly named temporary folder. The store's clock
 * returns the member `now`, so time moves only through `advance`. `reopen` closes the store before
 * opening the same file again, and the destructor closes it before deleting the folder, ignoring
 * removal errors.
 */
#pragma once
// A fresh store in a temporary folder, with a clock the test moves by hand.
#include <chrono>
#include <filesystem>
#include <memory>
#include <random>

#include "core/store/store.h"

namespace domelia::testkit {

class TempStore {
 public:
  TempStore() {
    std::random_device rd;
    folder = std::filesystem::temp_directory_path() / ("domelia-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(folder);
    reopen();
  }
  ~TempStore() {
    store.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  void reopen() {
    store.reset();
    store = store::Store::open(file(), [this] { return now; });
  }
  std::filesystem::path file() const { return folder / "tavrim_com_tavrim_domelia.sqlite3"; }
  void advance(std::chrono::milliseconds step) { now += step; }

  std::filesystem::path folder;
  // 2026-11-24T08:15:30.123Z
  std::chrono::system_clock::time_point now{std::chrono::milliseconds(1795508130123)};
  std::unique_ptr<store::Store> store;
};

}  // namespace domelia::testkit
