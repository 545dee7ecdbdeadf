#pragma once
// The player's wallet: balances of VP, Radianite and Kingdom Credits.
//
// As with the owned items, the network read (get_wallet) is a thin wrapper around a pure
// function that takes the parsed answer.

#include <array>
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>
#include <string_view>

#include "client/session.h"

namespace export_inventory {

struct currency {
  std::string_view id;          // the currency identifier of the store
  std::string_view wallet_key;  // its key in the wallet record
};

// The currencies with a key of their own in the wallet record, in the record's key order.
inline constexpr std::array<currency, 2> CURRENCY_IDS{{
    {"85ad13f7-3d1b-5128-9eb2-7cd8ee0b5741", "vp"},
    {"e59aa87c-4cbf-517a-5983-6e81511be9b7", "radianite"},
}};

// The VP currency, whose amounts the store front picks out of offer prices.
inline constexpr std::string_view VP_CURRENCY_ID = CURRENCY_IDS[0].id;

// The wallet record {vp, radianite, kingdom_credits} of one wallet answer. `vp` and `radianite`
// are the balances of the CURRENCY_IDS currencies, `kingdom_credits` the largest balance of any
// other currency; each is 0 when absent. Amounts are kept as the service gives them (numbers);
// an amount that is not a number is ignored. A missing or malformed `Balances` gives the all-zero
// record. Never throws (except std::bad_alloc).
boost::json::object wallet_from(const boost::json::value& answer);

// GET /store/v1/wallet/{puuid} on the player-data service through `session`, 10 s time-out, not
// cached; returns wallet_from() of the answer. Never throws: a failed request, an error status,
// an answer that is not JSON or a session without puuid gives the empty object.
boost::json::object get_wallet(const client::session& session);

}  // namespace export_inventory
