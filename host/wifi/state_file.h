#pragma once
// wifi_state.json: what lets devices keep their sessions across a restart of the host.
#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace domelia::wifi {

inline constexpr const char* kStateFileName = "wifi_state.json";
inline constexpr const char* kDefaultPackageId = "com.tavrim.app";

// <app data>/TAVRIM/<safe package name>/wifi_state.json
std::filesystem::path state_file_path(const std::filesystem::path& app_data, const std::string& package_id);

// Replaces the file as a whole (written beside it, then renamed), so a power cut never leaves half a
// file. Creates missing folders. False on any failure; callers ignore it.
bool write_state_file(const std::filesystem::path& file, const nlohmann::json& state);

// The parsed object, or nothing when the file is missing, unreadable or not a JSON object.
std::optional<nlohmann::json> read_state_file(const std::filesystem::path& file);

}  // namespace domelia::wifi
