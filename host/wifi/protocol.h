#pragma once
// What a Secondary device sees of the Wi-Fi host: the interface files with the host marker, and
// the JSON endpoints under /api/wifi/ that work on the runtime.
#include <optional>
#include <string>

#include "core/comptes/comptes.h"
#include "host/assets/asset_store.h"
#include "host/net/http.h"
#include "host/net/listener.h"
#include "host/wifi/runtime.h"

namespace domelia::wifi {

inline constexpr const char* kHostMetaTag = "<meta name=\"tavrim-wifi-host\" content=\"1\" />";

// What the head of a request allows before a byte of its body is read: the Host must name this
// server, a POST with a body must say JSON, a write must come with a live session, and each
// endpoint takes a body sized to what it carries.
net::HeadVerdict check_head(WifiRuntime& runtime, const net::Request& request);

// One request, one answer; never throws for bad input.
net::Response route(WifiRuntime& runtime, const assets::AssetStore& assets, const net::Request& request);

// Static files: the interface page for "/", "/rejoindre-equipe…" and extension-less paths; files by
// name otherwise. No lock: the files never change while the program runs.
net::Response serve_static(const assets::AssetStore& assets, const net::Request& request);

// The interface page with the host marker before every "</head>" (or in front, when it has none).
std::string mark_interface_page(std::string_view page);

// The endpoints, each called with the body already parsed and without the lock held.
net::Response host_information(WifiRuntime& runtime);
net::Response account_salt(WifiRuntime& runtime, const std::string& query);
net::Response join_with_invitation(WifiRuntime& runtime, const Json& body, const std::string& address);
net::Response login(WifiRuntime& runtime, const Json& body, const std::string& address);
// A one-time challenge for the challenge login.
net::Response login_challenge(WifiRuntime& runtime);
net::Response logout(WifiRuntime& runtime, const std::string& token);
// `since`: the tag the device last received (query member `depuis`); without it, the answer has no tag.
// With a tag of a recent state, only what changed since. `gzip`: the device accepts a compressed answer.
net::Response read_data(WifiRuntime& runtime, const std::string& token, const std::optional<std::string>& since = std::nullopt,
                        bool gzip = false);
net::Response write_operation(WifiRuntime& runtime, const std::string& token, const Json& body);

// Shared by the endpoints.
net::Response api_error(int status, const std::string& message);
// Answered (503) when an accepted write could not be put on disk: the device tries again.
extern const char* const kNotKept;
// The account without salt nor hashes: the same view the core gives the interface.
using comptes::public_view;

}  // namespace domelia::wifi
