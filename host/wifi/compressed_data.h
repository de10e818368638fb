#pragma once
// The data part of the whole answer (its tables and deletion markers), compressed once per data
// generation and module list and shared by every device that loads it; each answer compresses
// only its own few hundred bytes around it (host/net/gzip.h). While one device's request compresses
// it, the others asking for the same wait for it rather than compress it again.
#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/net/gzip.h"

namespace domelia::wifi {

// At most so many module lists kept, all of the current data generation; an answer being sent keeps
// its part alive on its own until its last byte leaves.
inline constexpr std::size_t kCompressedDataKept = 4;
// zlib's fastest level, for every compressed answer: at 50 000 records the tables shrink about 17
// times in under half the time of the default level (21 times), and a phone waits for the
// compression before its first byte.
inline constexpr int kCompressionLevel = 1;

class CompressedData {
 public:
  using Part = std::shared_ptr<const net::DeflatedPiece>;

  // What a request gets: the part, ready or coming; `build` is set for the one request that must
  // hand over the text (taken under the runtime's lock) and compress it.
  struct Claim {
    std::shared_future<Part> part;
    std::shared_ptr<std::promise<Part>> build;
  };
  Claim claim(std::uint64_t generation, const std::string& modules_key);
  // Compresses `text` for the claim that must build it; outside the runtime's lock.
  static void fill(Claim& claim, std::string text);
  // The part once compressed (nullptr when compressing failed); outside the runtime's lock.
  static Part wait(const Claim& claim) { return claim.part.get(); }

 private:
  struct Entry {
    std::uint64_t generation;
    std::string modules_key;
    std::shared_future<Part> part;
  };
  std::mutex mutex_;
  std::vector<Entry> entries_;  // oldest first
};

}  // namespace domelia::wifi
