#pragma once
// Invitations to join the team: a 6-digit code valid 15 minutes, the join link on the Wi-Fi host, and
// the ready-made message. The list lives under `meta` "invitations_equipe", newest first, 30 kept; it
// travels to the Wi-Fi host in the snapshot and the host's own list comes back over it.
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/store/database.h"

namespace domelia::equipe {

inline constexpr std::int64_t kInvitationValidityMs = 15 * 60 * 1000;
inline constexpr std::size_t kInvitationsKept = 30;
inline constexpr const char* kInvitationsKey = "invitations_equipe";

// The code of a random 32-bit value: its remainder modulo 1 000 000, zero-padded to six digits.
std::string invitation_code(std::uint32_t random_value);
// From the cryptographic generator.
std::string new_invitation_code();

// "http://h:p//" -> "http://h:p"; the join link of a code on that base.
std::string without_trailing_slashes(std::string base);
std::string join_link(const std::string& base, const std::string& code);

struct Invite {
  std::string collaborateur_id, identifiant, nom_complet, telephone_whatsapp;
};
// A new "active" invitation created at `now_ms`, expiring 15 minutes later.
nlohmann::json new_invitation(const Invite& who, const std::string& base, std::int64_t now_ms);

// The reason an invitation is refused at `now_ms`, or nothing when it is valid. A used one is refused
// before an expired one; exactly 15 minutes after creation it is still valid.
std::optional<std::string> refusal(const nlohmann::json& invitation, std::int64_t now_ms);

// The 18-line message a collaborator receives; `heure` is the expiry as local "HH:MM".
std::string invitation_message(const nlohmann::json& invitation, const std::string& nom_wifi,
                               const std::string& nom_proprietaire, const std::string& heure);

// Inside the caller's transaction. A stored value that is not a list reads as an empty one.
nlohmann::json read_invitations(store::Database& db);
void write_invitations(store::Database& db, const nlohmann::json& list);
// Puts the invitation in front and drops what passes the 30th.
void push_invitation(nlohmann::json& list, nlohmann::json invitation);

}  // namespace domelia::equipe
