#pragma once
// The built interface, compressed inside the program and served from memory.
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace domelia::assets {

struct EmbeddedAsset {
  const char* path;             // without the leading "/", e.g. "assets/index-abc.js"
  const unsigned char* data;    // zlib stream
  std::size_t compressed_size;
  std::size_t original_size;
};

// Provided by the generated table (empty when the interface was not built).
extern const EmbeddedAsset kEmbeddedAssets[];
extern const std::size_t kEmbeddedAssetCount;

std::string mime_type_for(std::string_view path);

class AssetStore {
 public:
  AssetStore(const EmbeddedAsset* assets, std::size_t count);
  static const AssetStore& embedded();

  struct Found {
    const std::string* content;
    std::string mime;
  };
  // Looks up a path without its leading "/"; decompressed once, then kept.
  std::optional<Found> find(std::string_view path) const;
  std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    const EmbeddedAsset* asset;
    mutable std::once_flag once;
    mutable std::string content;
    mutable bool ok = false;
  };
  std::unordered_map<std::string, std::unique_ptr<Entry>> entries_;
};

}  // namespace domelia::assets
