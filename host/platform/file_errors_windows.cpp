/*
 * Maps Windows GetLastError codes onto the same French phrases errno_text uses, several related
 * codes sharing one phrase. The int is cast back to DWORD, so a code that passed through int is
 * matched and printed as its unsigned value. Unknown codes read "erreur Windows n° N".
 */
#include "host/platform/file_errors.h"

#include <windows.h>

namespace domelia::platform {

std::string system_error_text(int code) {
  switch (static_cast<DWORD>(code)) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return "fichier ou dossier introuvable";
    case ERROR_ACCESS_DENIED: return "accès refusé";
    // An invalid handle is reported as a file that could not be opened.
    case ERROR_INVALID_HANDLE: return "le fichier n'a pas pu être ouvert";
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return "mémoire insuffisante";
    case ERROR_WRITE_PROTECT: return "le disque est protégé en écriture";
    case ERROR_NOT_READY: return "le disque n'est pas prêt";
    case ERROR_CRC:
    case ERROR_IO_DEVICE: return "erreur de lecture ou d'écriture du disque";
    // Sharing and lock violations and a mapped file all mean another program holds the file.
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE: return "fichier utilisé par un autre programme";
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL:
    case 1295:  // ERROR_DISK_QUOTA_EXCEEDED, missing from mingw-w64's headers
      return "disque plein";
    // Unreachable network paths and vanished network shares or devices share one phrase.
    case ERROR_BAD_NETPATH:
    case ERROR_NETNAME_DELETED:
    case ERROR_DEV_NOT_EXIST: return "dossier réseau inaccessible";
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return "un élément de ce nom existe déjà";
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY: return "nom refusé par le système";
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BUFFER_OVERFLOW: return "nom ou chemin trop long";
    case ERROR_TOO_MANY_OPEN_FILES: return "trop de fichiers ouverts";
    case ERROR_NO_ASSOCIATION: return "aucun programme n'est associé à ce type de fichier";
    // The DWORD cast prints codes above INT_MAX as their positive Windows value rather than a
    // negative int.
    default: return "erreur Windows n° " + std::to_string(static_cast<DWORD>(code));
  }
}

}  // namespace domelia::platform
