/*
 * attach installs temporary triggers on each catalogue module table, on the deletion markers, on
 * comptes, and on selected keys of parametres and meta; each trigger calls the connection's
 * domelia_changement function, which forwards to note. During a write, notes gather in pending_;
 * mark and undo_to cut them back when a savepoint is undone, and discard drops them on a full
 * rollback. commit stamps them with a new position and moves them into a log bounded by limit_.
 * since folds the log entries after a point into a Changes value. One mutex guards all of this
 * state.
 */
#include "core/store/changes.h"

#include <algorithm>

#include "core/catalogue/catalogue.h"
#include "core/store/database.h"

namespace domelia::store {

namespace {

// One statement per trigger; `domelia_changement(kind, table, id, visible)` is the connection's.
void trigger(Database& db, const std::string& name, const std::string& event, const std::string& table,
             const std::string& body, const std::string& when = {}) {
  // TEMP triggers belong to this connection and vanish with it; IF NOT EXISTS lets attach run
  // again without error.
  db.exec("CREATE TEMP TRIGGER IF NOT EXISTS " + quoted_identifier("domelia_suivi_" + name) + " " + event + " ON " +
          quoted_identifier(table) + (when.empty() ? "" : " WHEN " + when) + " BEGIN " + body + "; END");
}

// Makes a SQL string literal of a name. The check throws on any character outside lower-case
// letters, digits and underscore, so no quote can end the literal early.
std::string quoted_text(const std::string& name) {
  quoted_identifier(name);  // only the catalogue's names, which need no escaping
  return "'" + name + "'";
}

}  // namespace

void ChangeTracker::attach(Database& db) {
  db.track_changes(*this);
  for (const auto& module : catalogue::modules()) {
    const std::string t = quoted_text(module.table);
    const std::string q = quoted_identifier(module.table);
    // The Kind value is written into the trigger's SQL as a number literal, and note receives it
    // back as an int.
    const std::string k = std::to_string(record);
    // A record is written with INSERT OR REPLACE, which replaces a row without a delete trigger: the
    // row it replaces is looked at before, to know whether a real record turns into a training one.
    trigger(db, module.table + "_ajout", "BEFORE INSERT", module.table,
            "SELECT domelia_changement(" + k + ", " + t + ", NEW.id, NEW.est_formation IS NOT 1 OR EXISTS (SELECT 1 FROM " +
                q + " WHERE id = NEW.id AND est_formation IS NOT 1))");
    // Both ids are noted because an update may change the id. The note is visible when the row was
    // real before or after, with `IS NOT 1` counting a NULL est_formation as real.
    trigger(db, module.table + "_modification", "AFTER UPDATE", module.table,
            "SELECT domelia_changement(" + k + ", " + t + ", OLD.id, OLD.est_formation IS NOT 1 OR NEW.est_formation IS NOT 1), "
            "domelia_changement(" + k + ", " + t + ", NEW.id, OLD.est_formation IS NOT 1 OR NEW.est_formation IS NOT 1)");
    // A deleted row is visible only if it was a real record.
    trigger(db, module.table + "_suppression", "AFTER DELETE", module.table,
            "SELECT domelia_changement(" + k + ", " + t + ", OLD.id, OLD.est_formation IS NOT 1)");
  }
  // Marker notes are always visible and take the table name from the row's `"table"` column,
  // quoted because table is an SQL keyword.
  const std::string m = std::to_string(marker);
  trigger(db, "marques_ajout", "AFTER INSERT", "tombstones_sync",
          "SELECT domelia_changement(" + m + ", NEW.\"table\", NEW.id, 1)");
  trigger(db, "marques_modification", "AFTER UPDATE", "tombstones_sync",
          "SELECT domelia_changement(" + m + ", OLD.\"table\", OLD.id, 1), domelia_changement(" + m +
              ", NEW.\"table\", NEW.id, 1)");
  trigger(db, "marques_suppression", "AFTER DELETE", "tombstones_sync",
          "SELECT domelia_changement(" + m + ", OLD.\"table\", OLD.id, 1)");
  // Account notes carry no table or id: any change to comptes only raises the accounts flag.
  const std::string a = std::to_string(accounts);
  const std::string s = std::to_string(setting);
  const std::string i = std::to_string(internal_value);
  const std::pair<const char*, const char*> events[] = {{"INSERT", "ajout"}, {"UPDATE", "modification"}, {"DELETE", "suppression"}};
  for (const auto& [event, suffix] : events) {
    const std::string e = std::string("AFTER ") + event;
    trigger(db, std::string("comptes_") + suffix, e, "comptes", "SELECT domelia_changement(" + a + ", '', '', 1)");
    // A key renamed counts under the name it had too.
    for (const char* row : {"OLD", "NEW"}) {
      // INSERT has no OLD row and DELETE has no NEW row, so those two pairs get no trigger.
      if ((std::string(event) == "INSERT" && std::string(row) == "OLD") ||
          (std::string(event) == "DELETE" && std::string(row) == "NEW"))
        continue;
      const std::string r = row;
      const std::string name = std::string(suffix) + (r == "OLD" ? "_avant" : "_apres");
      // WHEN restricts notes to these two keys. The key travels in the table slot, which is how
      // since tells structure apart from the strengthened login.
      trigger(db, "parametres_" + name, e, "parametres", "SELECT domelia_changement(" + s + ", " + r + ".cle, '', 1)",
              r + ".cle IN ('structure', 'connexion_renforcee')");
      // Only the invitations_equipe key of meta is noted.
      trigger(db, "meta_" + name, e, "meta", "SELECT domelia_changement(" + i + ", " + r + ".cle, '', 1)",
              r + ".cle = 'invitations_equipe'");
    }
  }
}

// Past the bound, the whole write is marked lost instead of keeping a partial list. With limit 3,
// for example, the fourth note of one write clears the three pending ones and sets lost_.
void ChangeTracker::note(int kind, std::string table, std::string id, bool visible) {
  std::lock_guard lock(mutex_);
  // Once lost, later notes of the same write are ignored until commit or discard clears the flag.
  if (lost_) return;
  if (pending_.size() >= limit_) {
    lost_ = true;
    pending_.clear();
    return;
  }
  pending_.push_back({0, kind, std::move(table), std::move(id), visible});
}

void ChangeTracker::lose_track() {
  std::lock_guard lock(mutex_);
  lost_ = true;
  pending_.clear();
}

// pending_ never holds more than limit_ notes, so limit_ + 1 can never be a real count, and
// undo_to recognises it as a mark taken while lost.
std::size_t ChangeTracker::mark() const {
  std::lock_guard lock(mutex_);
  // Once lost, the write stays lost even when the savepoint is undone: nothing says what came before.
  return lost_ ? limit_ + 1 : pending_.size();
}

void ChangeTracker::undo_to(std::size_t mark) {
  std::lock_guard lock(mutex_);
  // A mark taken while lost: the write stays lost whatever the savepoint undid.
  if (mark > limit_) return;
  if (lost_) return;  // lost after the savepoint: what came before it is gone too
  // Only truncates: notes from before the savepoint stay. A mark of 2 with 5 pending keeps the
  // first 2.
  if (mark < pending_.size()) pending_.resize(mark);
}

// Called on a full rollback. The lost flag is cleared too, since nothing of the undone write
// remains to report.
void ChangeTracker::discard() {
  std::lock_guard lock(mutex_);
  pending_.clear();
  lost_ = false;
}

void ChangeTracker::commit() {
  std::lock_guard lock(mutex_);
  if (lost_) {
    log_.clear();
    // A lost write advances the position and sets floor_ to it, so since refuses every earlier
    // point, while since(position_) answers with no changes.
    floor_ = ++position_;
  } else if (!pending_.empty()) {
    // All notes of one commit share one new position; a commit with no notes does not advance it.
    ++position_;
    for (Note& n : pending_) {
      n.position = position_;
      log_.push_back(std::move(n));
    }
    // Trimming raises floor_ to the dropped note's position. With limit 3 and positions [1,1,2], a
    // commit adding 3 drops a 1, sets floor_ to 1, and since(0) is refused.
    while (log_.size() > limit_) {
      floor_ = std::max(floor_, log_.front().position);
      log_.pop_front();
    }
  }
  pending_.clear();
  lost_ = false;
}

std::uint64_t ChangeTracker::position() const {
  std::lock_guard lock(mutex_);
  return position_;
}

// Points above position_ were never given out, and below floor_ some changes are gone. The log is
// ordered by position, so partition_point finds the first note after since.
std::optional<Changes> ChangeTracker::since(std::uint64_t since) const {
  std::lock_guard lock(mutex_);
  if (since < floor_ || since > position_) return std::nullopt;
  Changes out;
  auto first = std::partition_point(log_.begin(), log_.end(), [&](const Note& n) { return n.position <= since; });
  for (auto it = first; it != log_.end(); ++it) {
    switch (it->kind) {
      case record: {
        // A row noted several times counts as visible when any one of its notes was.
        bool& seen = out.records[it->table][it->id];
        seen = seen || it->visible;
        break;
      }
      case marker: out.markers.emplace(it->table, it->id); break;
      case accounts: out.accounts = true; break;
      case setting:
        // Only the structure and connexion_renforcee triggers produce setting notes, so any key
        // but structure is the strengthened login.
        if (it->table == "structure") out.structure = true;
        else out.strengthened_login = true;
        break;
      case internal_value: out.invitations = true; break;
      default: break;
    }
  }
  return out;
}

}  // namespace domelia::store
