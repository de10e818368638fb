#pragma once
// File errors as French phrases. The system's own texts are English on most machines ("File not
// found.", "The handle is invalid."), and Windows answers a name it keeps for a device (CON.pdf,
// NUL.csv) or a name too long with texts that do not say what to change. Every message about a
// file that reaches the user is built from these.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace domelia::platform {

// Longest name of one file or folder that every system takes (Windows counts UTF-16 units, Linux bytes).
inline constexpr std::size_t kLongestName = 255;

// Why a file or folder name cannot be given to the system, as a French phrase, or nothing when it
// can. Names Windows keeps for devices (CON, PRN, AUX, NUL, COM0-9, LPT0-9, with any extension)
// are refused on every system, so that a household's files keep the same names wherever they go.
std::optional<std::string> refused_name(std::string_view name);

// A French phrase (lower case, no final full stop) for an error code of this system: errno on
// Linux, GetLastError() on Windows. An unknown code is given by its number, never in English.
std::string system_error_text(int code);

// The same for the C library's errno values, on both systems.
std::string errno_text(int code);

// The same for an error from std::filesystem (errno values or this system's codes).
std::string file_error_text(const std::error_code& error);

}  // namespace domelia::platform
