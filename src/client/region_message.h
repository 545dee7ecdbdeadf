#pragma once
// The player's message for a region without data for their account: the player-data service
// answers 404 for a player whose account lives on another shard.

#include <optional>
#include <string>
#include <string_view>

#include "client/session.h"
#include "common/errors.h"

namespace client {

// "Für dieses Konto gibt es in der Region „kr“ keine Daten. Dein Riot Client läuft in „eu“ –
// wähle diese Region." when `detected` names another region than `asked`; without a detected
// region (or when it is the one asked) the first sentence and "Wähle die Region, in der du
// spielst.".
std::string wrong_region_message(std::string_view asked,
                                 const std::optional<std::string>& detected);

// True when `failure` is the answer a wrong region gets: status 404, unless the service names a
// refused client version (`UNKNOWN_CONTENT_VERSION`), which is no question of the region.
bool is_wrong_region(const common::RequestError& failure);

// For the first player-data read of an operation: throws common::UserError with
// wrong_region_message() (the session's region and detected region) when is_wrong_region();
// returns otherwise, so the caller handles the failure as before.
void throw_if_wrong_region(const common::RequestError& failure, const session& session);

}  // namespace client
