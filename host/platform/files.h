#pragma once
// Writing a document where another program may have planted something: only a regular file is
// ever written, never through a link, and a special file (a FIFO, a device) never blocks us.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/result/result.h"

namespace domelia::platform {

enum class FileKind { missing, regular, folder, link, other };

// What is at `path`, the link itself rather than what it points to.
FileKind kind_at(const std::filesystem::path& path);

// Writes `data` into `file` (created, or replaced when it is a regular file). Anything else at
// that name is refused before it is opened, and again on the opened file itself, so nothing
// swapped in between is followed or blocks. Fails with the system's error text. With `durable`, the
// data has reached the disk (a USB stick included) before this answers.
Status write_regular_file(const std::filesystem::path& file, std::string_view data, bool durable = false);

// Replaces `file` as a whole: written durably beside it under `file` + ".partiel", then renamed over it,
// so a cut or a full disk never leaves half a file under that name. Fails with a French phrase.
Status replace_file_whole(const std::filesystem::path& file, std::string_view data);

// Whether `folder` is a folder this program may write into (a trial file is written and removed):
// one French sentence naming the folder otherwise.
Status writable_folder(const std::filesystem::path& folder);

// The names (UTF-8) of the regular files directly inside `folder`.
Result<std::vector<std::string>> regular_file_names(const std::filesystem::path& folder);

// Removes a regular file (never a folder or what a link points to).
Status remove_regular_file(const std::filesystem::path& file);

}  // namespace domelia::platform
