#pragma once
// The application's identity, shared with the interface (ui/lib/identite.ts).
namespace domelia {

inline constexpr const char* kAppName = "TAVRIM Domelia Pro";
inline constexpr const char* kAppVersion = "1.0.1";
inline constexpr const char* kPackageId = "com.tavrim.domelia";
inline constexpr const char* kPageTitle = "TAVRIM Domelia Pro — Application hors ligne TAVRIM";
inline constexpr const char* kDatabaseFile = "tavrim_com_tavrim_domelia.sqlite3";

}  // namespace domelia
