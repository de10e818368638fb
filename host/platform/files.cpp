/*
 * The std::filesystem side of the regular-file helpers. kind_at classifies a path without
 * following links, and each function here calls it first so that only a regular file is acted on.
 * replace_file_whole writes durably through the platform's write_regular_file into a ".partiel"
 * sibling, then renames it over the target. writable_folder proves write access with a trial file,
 * and regular_file_names and remove_regular_file list and delete regular files only. Failures are
 * French phrases from file_errors.
 */
#include "host/platform/files.h"

#include <system_error>

#include "host/platform/file_errors.h"
#include "host/platform/folders.h"

namespace domelia::platform {

namespace fs = std::filesystem;

FileKind kind_at(const fs::path& path) {
  std::error_code ec;
  fs::file_status status = fs::symlink_status(path, ec);
  // Any error from symlink_status counts as missing, so a path whose status cannot be read looks
  // absent to callers.
  if (ec || status.type() == fs::file_type::not_found) return FileKind::missing;
  switch (status.type()) {
    case fs::file_type::regular: return FileKind::regular;
    case fs::file_type::directory: return FileKind::folder;
    case fs::file_type::symlink: return FileKind::link;
    default: return FileKind::other;
  }
}

namespace {
// Removes what this program just wrote at `file`, never anything else that may stand there.
void drop_written(const fs::path& file) {
  std::error_code ec;
  // The kind is checked again, so a folder or link that took the name since the write is left in
  // place.
  if (kind_at(file) == FileKind::regular) fs::remove(file, ec);
}
}  // namespace

Status replace_file_whole(const fs::path& file, std::string_view data) {
  const std::string not_regular = "ce n'est pas un fichier ordinaire";
  FileKind kind = kind_at(file);
  // A folder, link or special file at the target is refused before anything is written.
  if (kind != FileKind::missing && kind != FileKind::regular) return Status::failure(not_regular);
  fs::path partial = file;
  partial += ".partiel";
  // Durable, so the data is on disk before the rename puts it under the real name.
  if (auto written = write_regular_file(partial, data, true); !written) {
    // Removes the partial file, so a failed write leaves no ".partiel" beside the target.
    drop_written(partial);
    return written;
  }
  // Renaming over the old file replaces it in one step on both systems (MoveFileExW on Windows).
  std::error_code ec;
  // On failure the old file is still whole under its name, and only the partial copy is removed.
  fs::rename(partial, file, ec);
  if (ec) {
    drop_written(partial);
    return Status::failure(file_error_text(ec));
  }
  return Status::success();
}

Status writable_folder(const fs::path& folder) {
  std::error_code ec;
  const auto status = fs::status(folder, ec);
  // Tested before ec, since fs::status sets ec for a missing path too. This order gives the
  // plainer phrase.
  if (status.type() == fs::file_type::not_found) return Status::failure("dossier introuvable");
  if (ec) return Status::failure(file_error_text(ec));
  if (status.type() != fs::file_type::directory) return Status::failure("ce n'est pas un dossier");
  const fs::path trial = folder / ".dml-essai-ecriture";
  auto written = write_regular_file(trial, "essai", true);
  // The trial file is removed whatever the outcome, and the write's own status is the answer.
  drop_written(trial);
  return written;
}

Result<std::vector<std::string>> regular_file_names(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  // The first error, from opening or from advancing, ends the loop and fails the whole call. No
  // partial list is returned.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code kind_error;
    // symlink_status keeps links to files out of the list. An entry whose kind cannot be read gets
    // no regular type and is skipped.
    if (it->symlink_status(kind_error).type() == fs::file_type::regular) names.push_back(utf8_of(it->path().filename()));
  }
  if (ec) return Result<std::vector<std::string>>::failure(file_error_text(ec));
  return Result<std::vector<std::string>>::success(std::move(names));
}

Status remove_regular_file(const fs::path& file) {
  if (kind_at(file) != FileKind::regular) return Status::failure("ce n'est pas un fichier ordinaire");
  std::error_code ec;
  // remove gives false with no error when nothing was there, as when the file vanished after the
  // check, and that reads as "fichier introuvable".
  if (!fs::remove(file, ec) || ec) return Status::failure(ec ? file_error_text(ec) : "fichier introuvable");
  return Status::success();
}

}  // namespace domelia::platform
