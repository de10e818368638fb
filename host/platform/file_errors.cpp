/*
 * Turns file-system failures into French phrases. refused_name checks one file or folder name
 * before it is used, and errno_text maps C library error numbers. file_error_text sends a
 * std::error_code in the generic category to errno_text and any other to the platform's
 * system_error_text. Unknown codes come out as their number.
 */
#include "host/platform/file_errors.h"

#include <cctype>
#include <cerrno>

namespace domelia::platform {

namespace {
std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Windows reads the part before the first dot, spaces at its end left out, as a device name.
bool is_device_name(std::string_view name) {
  // With no dot, find gives npos and the whole name is the stem. "PRN.tar.gz" gives "PRN", and
  // "AUX .pdf" gives "AUX " trimmed to "AUX". "x.CON" gives "X" and is allowed.
  std::string stem = upper(name.substr(0, name.find('.')));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL") return true;
  // Exactly four characters, a prefix and one digit: "COM0" and "lpt9" are refused, while "COM10"
  // (five) and "LPT" (three) are not.
  return stem.size() == 4 && (stem.rfind("COM", 0) == 0 || stem.rfind("LPT", 0) == 0) &&
         std::isdigit(static_cast<unsigned char>(stem[3]));
}
}  // namespace

std::optional<std::string> refused_name(std::string_view name) {
  // The device test runs first, so "CON." followed by 300 letters gets the device message, not the
  // length one.
  if (is_device_name(name)) {
    return "nom refusé, « " + std::string(name) + " » désigne un périphérique sous Windows";
  }
  // The length is counted in bytes of the given text, so a name of 304 bytes reads "nom trop long
  // (304 caractères, 255 au plus)".
  if (name.size() > kLongestName) {
    return "nom trop long (" + std::to_string(name.size()) + " caractères, " + std::to_string(kLongestName) +
           " au plus)";
  }
  return std::nullopt;
}

std::string errno_text(int code) {
  switch (code) {
    case ENOENT: return "fichier ou dossier introuvable";
    case ENOTDIR: return "un élément du chemin n'est pas un dossier";
    case EACCES:
    case EPERM: return "accès refusé";
    case EROFS: return "le disque est protégé en écriture";
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
      return "disque plein";
    case EBUSY:
    case ETXTBSY: return "fichier utilisé par un autre programme";
    case ENAMETOOLONG: return "nom ou chemin trop long";
    case EEXIST: return "un élément de ce nom existe déjà";
    case EISDIR: return "c'est un dossier";
    case EINVAL: return "nom refusé par le système";
    case EIO: return "erreur de lecture ou d'écriture du disque";
    case EMFILE:
    case ENFILE: return "trop de fichiers ouverts";
    case ENOMEM: return "mémoire insuffisante";
    default: return "erreur du système n° " + std::to_string(code);
  }
}

std::string file_error_text(const std::error_code& error) {
  // std::errc values are in the generic category. Other codes from std::filesystem are the
  // system's own.
  if (error.category() == std::generic_category()) return errno_text(error.value());
  return system_error_text(error.value());
}

}  // namespace domelia::platform
