#include "export_inventory/inventory/wallet.h"

#include <exception>
#include <optional>
#include <string>

#include "client/service_urls.h"
#include "common/json.h"

namespace export_inventory {

namespace json = boost::json;

json::object wallet_from(const json::value& answer) {
  json::object wallet;
  for (const currency& c : CURRENCY_IDS) wallet[c.wallet_key] = 0;
  wallet["kingdom_credits"] = 0;

  // The credits are whatever other currency holds the most: the service lists the free-agent
  // tokens and the like beside them under identifiers of their own.
  double largest_other = 0;
  for (const json::key_value_pair& balance : common::get_object(answer, "Balances")) {
    const auto amount = common::to_double(balance.value());
    if (!amount) continue;
    bool listed = false;
    for (const currency& c : CURRENCY_IDS) {
      if (balance.key() == c.id) {
        wallet[c.wallet_key] = balance.value();
        listed = true;
      }
    }
    if (!listed && *amount > largest_other) {
      largest_other = *amount;
      wallet["kingdom_credits"] = balance.value();
    }
  }
  return wallet;
}

json::object get_wallet(const client::session& session) {
  if (session.puuid().empty()) return {};
  // The wallet only enriches the profile; an unreadable one must not cost the snapshot.
  try {
    return wallet_from(session.pd_get("/store/v1/wallet/" + client::path_segment(session.puuid())));
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace export_inventory
