#pragma once
// Where the program keeps its data and where it saves the user's documents.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace domelia::platform {

// Reads an environment variable, as UTF-8 text; empty values count as unset. On Windows the
// variables are read in UTF-16 and converted, never through the ANSI code page.
using EnvLookup = std::function<std::optional<std::string>(const std::string&)>;
EnvLookup system_env();

// Paths from and to the UTF-8 text the rest of the program speaks. On Windows a std::string given
// to std::filesystem::path is read in the ANSI code page: C:\Users\Aïssatou would name another
// folder. Every path built from text goes through these.
std::filesystem::path path_from_utf8(const std::string& text);
std::string utf8_of(const std::filesystem::path& path);

// Data folder: LOCALAPPDATA\TAVRIM\com.tavrim.domelia on Windows,
// $XDG_DATA_HOME (else ~/.local/share)/TAVRIM/com.tavrim.domelia on Linux.
std::filesystem::path default_data_folder(const EnvLookup& env);

// Base folder for saved documents: USERPROFILE\Documents, else LOCALAPPDATA,
// else (Linux) the XDG documents folder, else the temporary folder.
std::filesystem::path documents_base_folder(const EnvLookup& env);

// Folder for small runtime state: LOCALAPPDATA on Windows; $XDG_DATA_HOME or ~/.local/share on Linux.
std::filesystem::path local_app_data(const EnvLookup& env);

std::filesystem::path temporary_folder();

// The platform's own documents folder, used when neither USERPROFILE nor LOCALAPPDATA is set:
// XDG_DOCUMENTS_DIR (environment, then user-dirs.dirs) or ~/Documents on Linux; none on Windows.
std::optional<std::filesystem::path> platform_documents_folder(const EnvLookup& env);

}  // namespace domelia::platform
