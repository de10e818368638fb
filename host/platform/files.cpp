#include "host/platform/files.h"

#include <system_error>

namespace domelia::platform {

namespace fs = std::filesystem;

FileKind kind_at(const fs::path& path) {
  std::error_code ec;
  fs::file_status status = fs::symlink_status(path, ec);
  if (ec || status.type() == fs::file_type::not_found) return FileKind::missing;
  switch (status.type()) {
    case fs::file_type::regular: return FileKind::regular;
    case fs::file_type::directory: return FileKind::folder;
    case fs::file_type::symlink: return FileKind::link;
    default: return FileKind::other;
  }
}

}  // namespace domelia::platform
