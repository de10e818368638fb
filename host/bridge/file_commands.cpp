/*
 * Implements the two host commands that reach outside the web engine: saving decoded bytes under
 * the user's Documents folder and opening a WhatsApp chat link with the desktop opener.
 * save_local_file checks its arguments, cleans both names, checks the kind to open and the base64
 * content, then the folder, and writes only once all of these pass. open_external_url hands a link
 * to the opener only when is_whatsapp_link accepts it. register_file_commands files both under the
 * hote group, the save command holding its own copy of the context.
 */
#include "host/bridge/file_commands.h"

#include <cctype>
#include <cstring>
#include <system_error>

#include "host/bridge/base64.h"
#include "host/bridge/safe_name.h"
#include "host/platform/file_errors.h"
#include "host/platform/files.h"
#include "host/platform/process.h"

namespace domelia::bridge {

namespace fs = std::filesystem;

bool opens_after_saving(const std::string& file_name) {
  // Only the text after the last dot counts, compared without case: b.CSV opens, a.PDF.sh does
  // not, and a name without a dot never opens.
  std::size_t dot = file_name.rfind('.');
  if (dot == std::string::npos) return false;
  std::string extension = file_name.substr(dot + 1);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* kind : kOpenableKinds) {
    if (extension == kind) return true;
  }
  return false;
}

bool is_whatsapp_link(const std::string& url) {
  const std::string prefix = kWhatsAppPrefix;
  // The prefix must open the link exactly, in the same case.
  if (url.rfind(prefix, 0) != 0) return false;
  std::size_t i = prefix.size();
  while (i < url.size() && std::isdigit(static_cast<unsigned char>(url[i]))) ++i;
  // Any run of digits, even an empty one, may follow the prefix; a link that ends right there
  // passes.
  if (i == url.size()) return true;
  const std::string query = "?text=";
  if (url.compare(i, query.size(), query) != 0) return false;
  for (i += query.size(); i < url.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(url[i]);
    // A percent sign needs two hex digits after it, as in %20; a lone or truncated one refuses the
    // whole link.
    if (c == '%') {
      if (i + 2 >= url.size() || !std::isxdigit(static_cast<unsigned char>(url[i + 1])) ||
          !std::isxdigit(static_cast<unsigned char>(url[i + 2]))) {
        return false;
      }
      i += 2;
    } else if (!std::isalnum(c) && !std::strchr("-_.!~*'()", c)) {
      return false;
    }
  }
  return true;
}

CommandResult save_local_file(const nlohmann::json& args, const FileCommandContext& context) {
  if (!args.is_object()) return CommandResult::failure("Arguments invalides : un objet est attendu.");
  std::string error;
  auto folder_arg = text_argument(args, "dossierApp", false, error);
  auto file_arg = text_argument(args, "nomFichier", false, error);
  auto content_arg = text_argument(args, "contenuBase64", false, error);
  if (!folder_arg || !file_arg || !content_arg) return CommandResult::failure(error);
  bool open_after = false;
  // ouvrirApres is optional: absent or null means no opening, any non-boolean value is refused.
  if (auto it = args.find("ouvrirApres"); it != args.end() && !it->is_null()) {
    if (!it->is_boolean()) return CommandResult::failure("Argument invalide : ouvrirApres doit être vrai ou faux.");
    open_after = it->get<bool>();
  }

  // Both names go through safe_name first, so the defaults replace a name that is empty or still
  // holds ..; every later check sees only the cleaned names.
  std::string folder = safe_name(*folder_arg, "TAVRIM");
  std::string file = safe_name(*file_arg, "document-tavrim.pdf");
  // The kind is checked before decoding and both come before any folder is created, so a refused
  // kind or bad base64 leaves nothing on the disk.
  if (open_after && !opens_after_saving(file)) return CommandResult::failure(kOpenKindRefused);
  auto content = decode_base64(*content_arg);
  if (!content) return CommandResult::failure(kInvalidBase64);

  // Windows would open a device for CON.pdf and answer a 300-character name with a system text:
  // both are refused here first, in French, on every system.
  if (auto refused = platform::refused_name(folder)) return CommandResult::failure("Création dossier impossible : " + *refused + ".");
  if (auto refused = platform::refused_name(file)) return CommandResult::failure("Écriture fichier impossible : " + *refused + ".");

  fs::path directory = platform::documents_base_folder(context.env) / folder;
  // The application's own folder must be a real folder: a link planted there would send the
  // document elsewhere.
  if (platform::kind_at(directory) == platform::FileKind::link) {
    return CommandResult::failure("Création dossier impossible : « " + folder + " » n'est pas un dossier ordinaire.");
  }
  std::error_code ec;
  // create_directories would follow a link, which is why the link test comes first; the check
  // after creation refuses anything left at that name that is not a folder.
  fs::create_directories(directory, ec);
  if (ec) return CommandResult::failure("Création dossier impossible : " + platform::file_error_text(ec) + ".");
  if (platform::kind_at(directory) != platform::FileKind::folder) {
    return CommandResult::failure("Création dossier impossible : « " + folder + " » n'est pas un dossier ordinaire.");
  }

  fs::path path = directory / file;
  // As the tests show, write_regular_file refuses links, pipes and folders under the file name,
  // and replaces an existing regular file.
  if (auto written = platform::write_regular_file(path, *content); !written) {
    return CommandResult::failure("Écriture fichier impossible : " + written.error + ".");
  }
  if (open_after) platform::open_with_desktop(platform::utf8_of(path));  // a failure to open stays silent
  // The answer is the full path written, in UTF-8.
  return CommandResult::success(platform::utf8_of(path));
}

CommandResult open_external_url(const nlohmann::json& args) {
  if (!args.is_object()) return CommandResult::failure("Arguments invalides : un objet est attendu.");
  std::string error;
  auto url = text_argument(args, "url", false, error);
  if (!url) return CommandResult::failure(error);
  // Any other link gets the same fixed refusal, whatever its fault.
  if (!is_whatsapp_link(*url)) return CommandResult::failure(kExternalLinkRefused);
  if (auto opened = platform::open_with_desktop(*url); !opened) {
    return CommandResult::failure("Ouverture externe impossible : " + opened.error);
  }
  return CommandResult::success();
}

void register_file_commands(CommandRegistry& registry, FileCommandContext context) {
  registry.add("hote", "enregistrer_fichier_local",
               [context](const nlohmann::json& args) { return save_local_file(args, context); });
  registry.add("hote", "ouvrir_url_externe", [](const nlohmann::json& args) { return open_external_url(args); });
}

}  // namespace domelia::bridge
