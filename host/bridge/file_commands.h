#pragma once
// Host commands that leave the web engine: saving a file into Documents, opening WhatsApp.
#include <filesystem>
#include <string>

#include "host/bridge/commands.h"
#include "host/platform/folders.h"

namespace domelia::bridge {

inline constexpr const char* kWhatsAppPrefix = "https://wa.me/";
inline constexpr const char* kExternalLinkRefused =
    "Seule l'ouverture de WhatsApp demandée par l'utilisateur est autorisée.";

// The kinds of file the program itself writes (documents, exports, backups, the print page): the
// only ones handed to the desktop after saving, since the desktop would run anything else.
inline constexpr const char* kOpenableKinds[] = {"pdf", "csv", "json", "html"};
inline constexpr const char* kOpenKindRefused =
    "Ouverture refusée : seuls les fichiers PDF, CSV, JSON et HTML enregistrés par l'application s'ouvrent.";
bool opens_after_saving(const std::string& file_name);

// A WhatsApp chat link as the interface builds it: the prefix, the number's digits, and an optional
// `?text=` whose message is percent-encoded (encodeURIComponent's output). Nothing else passes, so
// that no character a desktop opener could read as syntax (`&`, quotes, spaces) ever reaches it.
bool is_whatsapp_link(const std::string& url);

struct FileCommandContext {
  platform::EnvLookup env = platform::system_env();
};

CommandResult save_local_file(const nlohmann::json& args, const FileCommandContext& context);
CommandResult open_external_url(const nlohmann::json& args);

void register_file_commands(CommandRegistry& registry, FileCommandContext context = {});

}  // namespace domelia::bridge
