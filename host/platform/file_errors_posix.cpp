/*
 * On POSIX the system's codes are errno values, so the same table serves.
 */
#include "host/platform/file_errors.h"

namespace domelia::platform {

std::string system_error_text(int code) { return errno_text(code); }

}  // namespace domelia::platform
