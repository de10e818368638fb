/*
 * POSIX write_regular_file. It looks at the name first, then opens without following a link,
 * truncating or blocking. fstat confirms the opened object is a regular file before it is
 * truncated. It then writes everything, runs fsync when durable is asked, and closes. Each failure
 * becomes an errno phrase or "ce n'est pas un fichier ordinaire".
 */
#include "host/platform/files.h"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/platform/file_errors.h"

namespace domelia::platform {

namespace fs = std::filesystem;

Status write_regular_file(const fs::path& file, std::string_view data, bool durable) {
  FileKind kind = kind_at(file);
  if (kind != FileKind::missing && kind != FileKind::regular) return Status::failure("ce n'est pas un fichier ordinaire");
  // No O_TRUNC before the check: a file swapped in after the look above is refused untouched.
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) {
    // O_NOFOLLOW turns a link into ELOOP. O_NONBLOCK makes a FIFO with no reader fail with ENXIO
    // instead of waiting, and a folder gives EISDIR. All three read as not regular.
    if (errno == ELOOP || errno == ENXIO || errno == EISDIR) return Status::failure("ce n'est pas un fichier ordinaire");
    return Status::failure(errno_text(errno));
  }
  struct stat st {};
  Status saved;
  if (::fstat(fd, &st) != 0) {
    saved = Status::failure(errno_text(errno));
  } else if (!S_ISREG(st.st_mode)) {
    saved = Status::failure("ce n'est pas un fichier ordinaire");
  } else if (::ftruncate(fd, 0) != 0) {
    saved = Status::failure(errno_text(errno));
  } else {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    while (!data.empty()) {
      // write may take fewer bytes than asked, so the loop drops what was written. EINTR is
      // retried, and zero or any other error fails.
      ssize_t n = ::write(fd, data.data(), data.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        saved = Status::failure(errno_text(errno));
        break;
      }
      data.remove_prefix(static_cast<std::size_t>(n));
    }
    if (saved.ok && durable && ::fsync(fd) != 0) saved = Status::failure(errno_text(errno));
  }
  // A failure to close is reported only when nothing failed before, so the first error is the one
  // returned.
  if (::close(fd) != 0 && saved.ok) saved = Status::failure(errno_text(errno));
  return saved;
}

}  // namespace domelia::platform
