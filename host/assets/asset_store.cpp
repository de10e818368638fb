/*
 * Serves files that are embedded zlib-compressed, from memory. The constructor indexes the
 * generated table by path. find() decompresses an entry on its first lookup and returns a pointer
 * to the kept text, with a MIME type chosen from the extension. embedded() builds one store over
 * the generated table.
 */
#include "host/assets/asset_store.h"

#include <optional>
#include <zlib.h>

namespace domelia::assets {

// The extension is whatever follows the last dot, and the match is case-sensitive.
// "assets/index-abc.js" gives "js", while "logo.PNG" or a path with no dot falls through to
// octet-stream.
std::string mime_type_for(std::string_view path) {
  auto dot = path.rfind('.');
  std::string_view ext = dot == std::string_view::npos ? std::string_view() : path.substr(dot + 1);
  if (ext == "html") return "text/html; charset=utf-8";
  if (ext == "js" || ext == "mjs") return "text/javascript; charset=utf-8";
  if (ext == "css") return "text/css; charset=utf-8";
  if (ext == "json" || ext == "map") return "application/json; charset=utf-8";
  if (ext == "svg") return "image/svg+xml";
  if (ext == "png") return "image/png";
  if (ext == "jpg" || ext == "jpeg") return "image/jpeg";
  if (ext == "webp") return "image/webp";
  if (ext == "ico") return "image/x-icon";
  if (ext == "woff2") return "font/woff2";
  if (ext == "woff") return "font/woff";
  if (ext == "ttf") return "font/ttf";
  if (ext == "txt") return "text/plain; charset=utf-8";
  if (ext == "webmanifest") return "application/manifest+json";
  return "application/octet-stream";
}

// Each entry points into the given array, so that array must outlive the store. Entries are
// heap-allocated because once_flag cannot be moved. If a path repeats, emplace keeps the first
// entry.
AssetStore::AssetStore(const EmbeddedAsset* assets, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    auto e = std::make_unique<Entry>();
    e->asset = &assets[i];
    entries_.emplace(assets[i].path, std::move(e));
  }
}

const AssetStore& AssetStore::embedded() {
  // A function-local static, so the table is indexed once, on the first call.
  static const AssetStore store(kEmbeddedAssets, kEmbeddedAssetCount);
  return store;
}

std::optional<AssetStore::Found> AssetStore::find(std::string_view path) const {
  auto it = entries_.find(std::string(path));
  if (it == entries_.end()) return std::nullopt;
  const Entry& e = *it->second;
  // call_once makes concurrent first lookups decompress only once. Later calls read the content
  // and `ok` already set.
  std::call_once(e.once, [&e] {
    e.content.resize(e.asset->original_size);
    uLongf length = static_cast<uLongf>(e.asset->original_size);
    int rc = uncompress(reinterpret_cast<Bytef*>(e.content.data()), &length, e.asset->data,
                        static_cast<uLong>(e.asset->compressed_size));
    // The entry counts as found only if zlib succeeded and produced exactly the recorded size. A
    // failure is cached too, so that path stays not found from then on.
    e.ok = rc == Z_OK && length == e.asset->original_size;
    if (!e.ok) e.content.clear();
  });
  if (!e.ok) return std::nullopt;
  return Found{&e.content, mime_type_for(path)};
}

}  // namespace domelia::assets
