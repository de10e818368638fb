/*
 * Shares compressed data parts, keyed by generation and module list, so only one request
 * compresses each part. `claim` decides under the mutex who builds. The builder then runs `fill`
 * outside the lock, and that sets the promise every waiter's shared future reads.
 */
#include "host/wifi/compressed_data.h"

#include <algorithm>

namespace domelia::wifi {

CompressedData::Claim CompressedData::claim(std::uint64_t generation, const std::string& modules_key) {
  std::lock_guard<std::mutex> hold(mutex_);
  // Parts of an older generation are never sent again.
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.generation != generation; }),
                 entries_.end());
  // A matching entry hands back its future with no build promise, so this caller only waits.
  for (const Entry& e : entries_)
    if (e.modules_key == modules_key) return Claim{e.part, nullptr};
  // When four entries are kept, the oldest is dropped; requests already holding its future still
  // receive the part.
  if (entries_.size() >= kCompressedDataKept) entries_.erase(entries_.begin());
  auto build = std::make_shared<std::promise<Part>>();
  std::shared_future<Part> part = build->get_future().share();
  entries_.push_back(Entry{generation, modules_key, part});
  return Claim{std::move(part), std::move(build)};
}

void CompressedData::fill(Claim& claim, std::string text) {
  if (!claim.build) return;
  Part part;
  try {
    part = std::make_shared<const net::DeflatedPiece>(net::deflate_piece(text, kCompressionLevel));
  } catch (...) {
    part = nullptr;  // the waiting requests answer uncompressed
  }
  claim.build->set_value(std::move(part));
  // Clearing `build` turns a later fill or guard into a no-op; setting the same promise twice
  // would throw.
  claim.build.reset();
}

}  // namespace domelia::wifi
