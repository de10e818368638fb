/*
 * Windows write_regular_file, in the same order as the POSIX one. It looks at the name, then opens
 * with OPEN_ALWAYS, which creates or keeps the file without truncating and opens a reparse point
 * itself. It checks the handle's type and attributes, empties the file with SetEndOfFile, and
 * writes in chunks. FlushFileBuffers runs when durable is asked, then the handle is closed.
 * FILE_SHARE_READ lets others read during the write but not write.
 */
#include "host/platform/files.h"

#include <windows.h>

#include "host/platform/file_errors.h"

namespace domelia::platform {

namespace fs = std::filesystem;

Status write_regular_file(const fs::path& file, std::string_view data, bool durable) {
  const std::string not_regular = "ce n'est pas un fichier ordinaire";
  FileKind kind = kind_at(file);
  if (kind != FileKind::missing && kind != FileKind::regular) return Status::failure(not_regular);
  // The link itself is opened, never its target, and nothing is truncated before the opened
  // object has been checked: a link or folder swapped in after the look above is refused untouched.
  HANDLE handle = CreateFileW(file.wstring().c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    DWORD code = GetLastError();
    // Opening a folder fails with access denied, so the kind is checked again to report that case
    // as not regular.
    if (code == ERROR_ACCESS_DENIED && kind_at(file) == FileKind::folder) return Status::failure(not_regular);
    return Status::failure(system_error_text(static_cast<int>(code)));
  }
  Status saved;
  BY_HANDLE_FILE_INFORMATION info{};
  // FILE_TYPE_DISK excludes pipes and character devices. The attribute test catches a folder or
  // link that took the name after the first look.
  if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
    saved = Status::failure(not_regular);
  } else if (!SetEndOfFile(handle)) {
    saved = Status::failure(system_error_text(static_cast<int>(GetLastError())));
  } else {
    while (!data.empty()) {
      // At most 2^30 bytes per call, so the count fits a DWORD: 3 GiB of data takes three calls or
      // more.
      DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size(), 1u << 30));
      DWORD written = 0;
      // A call that writes nothing counts as a failure, so the loop cannot spin.
      if (!WriteFile(handle, data.data(), chunk, &written, nullptr) || written == 0) {
        saved = Status::failure(system_error_text(static_cast<int>(GetLastError())));
        break;
      }
      data.remove_prefix(written);
    }
    if (saved.ok && durable && !FlushFileBuffers(handle))
      saved = Status::failure(system_error_text(static_cast<int>(GetLastError())));
  }
  // The close's failure is kept only when nothing failed before.
  if (!CloseHandle(handle) && saved.ok) saved = Status::failure(system_error_text(static_cast<int>(GetLastError())));
  return saved;
}

}  // namespace domelia::platform
