/*
 * Both functions pass straight through to the core security helpers.
 */
#include "host/wifi/session_token.h"

#include "core/security/sha256.h"
#include "core/security/token.h"

namespace domelia::wifi {

std::string new_session_token() { return security::new_token(); }

std::string token_digest(std::string_view token) { return security::sha256_hex(token); }

}  // namespace domelia::wifi
