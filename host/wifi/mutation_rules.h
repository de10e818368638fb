#pragma once
// What a device may write: a record of a household table, nothing else. The principal pulls every
// accepted write into its own store and republishes the copy, so one bad write would reach every
// device: it is refused here.
#include <optional>
#include <string>

#include "host/wifi/json_fields.h"

namespace domelia::wifi {

// The refusal (answered 400) of a mutation body whose table, op_uuid and type are already known
// to be non-empty texts; nothing when it may be applied. A table is one of the catalogue's module
// tables (a lower-case name of letters, digits and "_", none of the host's own lists); an op_uuid is letters, digits and "-"; a
// record is a flat object of texts, numbers, booleans and nulls within a size cap.
std::optional<std::string> mutation_refusal(const Json& body);

}  // namespace domelia::wifi
