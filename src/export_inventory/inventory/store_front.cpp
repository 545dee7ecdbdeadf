#include "export_inventory/inventory/store_front.h"

#include <boost/json/array.hpp>
#include <cstddef>
#include <exception>
#include <utility>

#include "client/service_urls.h"
#include "common/json.h"
#include "export_inventory/inventory/price_tables.h"
#include "export_inventory/inventory/skin_name.h"
#include "export_inventory/inventory/wallet.h"

namespace export_inventory {

namespace json = boost::json;

namespace {

// Counted in UTF-8 characters, not bytes: 200 two-byte letters take up 400 bytes.
constexpr std::size_t ERROR_BODY_CHARS = 200;

// Folds an empty text into "absent", so that a chain of fallbacks moves on to its next source
// instead of stopping at "".
std::optional<std::string_view> non_empty(std::optional<std::string_view> text) {
  if (text && text->empty()) return std::nullopt;
  return text;
}

json::value text_or_null(std::optional<std::string_view> text) {
  if (!text) return nullptr;
  return json::string(*text);
}

// The member as a number value when it is one, else `fallback`.
json::value number_or(const json::value& v, std::string_view key, json::value fallback) {
  // The number is copied in its own JSON kind, so an integer stays an integer and a fraction is
  // not rounded. A text such as "10" is not converted and yields the fallback.
  const json::value* field = common::find_field(v, key);
  if (field != nullptr && common::is_number(*field)) return *field;
  return fallback;
}

// The VP amount of a price object ({currency id: amount}); nullptr when there is none.
const json::value* vp_amount(const json::value* price) {
  // A missing price object may be passed as null, which lets callers hand over the result of
  // find_field() unchecked. The returned pointer refers into that object and is valid only as long
  // as it is.
  const json::value* amount =
      price == nullptr ? nullptr : common::find_field(*price, VP_CURRENCY_ID);
  return amount != nullptr && common::is_number(*amount) ? amount : nullptr;
}

// The length in bytes of the first `max_chars` UTF-8 characters of `text`, without a multi-byte
// sequence that the text cuts off at its end (an excerpt of the body may end inside one).
std::size_t utf8_prefix_length(std::string_view text, std::size_t max_chars) {
  std::size_t pos = 0;
  for (std::size_t chars = 0; chars < max_chars && pos < text.size(); ++chars) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    // The lead byte gives the length: 0x41 means 1, 0xC3 means 2, 0xE2 means 3. A stray
    // continuation byte (0x80 to 0xBF) counts as one character, so the loop always advances.
    const std::size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    std::size_t end = pos + 1;
    while (end < text.size() && end < pos + length &&
           (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
      ++end;
    }
    // A sequence cut off by the end of the text is no character; one broken inside the text is
    // taken as it is (the JSON writer replaces its bytes).
    if (end == text.size() && end - pos < length) break;
    pos = end;
  }
  return pos;
}

// The VP price of the daily offer of `item_id` among the panel's store offers; nullopt when the
// panel gives none.
std::optional<int64_t> daily_offer_price(const json::object& panel, std::string_view item_id) {
  const json::array& offers = common::get_array(panel, "SingleItemStoreOffers");
  const json::value* offer = nullptr;
  for (const json::value& candidate : offers) {
    const json::array& rewards = common::get_array(candidate, "Rewards");
    if (!rewards.empty() && common::find_text(rewards.front(), "ItemID") == item_id) {
      offer = &candidate;
      break;
    }
  }
  if (offer == nullptr) {
    for (const json::value& candidate : offers) {
      if (common::find_text(candidate, "OfferID") == item_id) {
        offer = &candidate;
        break;
      }
    }
  }
  if (offer == nullptr) return std::nullopt;
  const json::value* amount = vp_amount(common::find_field(*offer, "Cost"));
  const std::optional<int64_t> price = amount != nullptr ? common::to_int(*amount) : std::nullopt;
  if (!price || *price < 0) return std::nullopt;
  return price;
}

json::object inactive_night_market() {
  json::object night_market;
  night_market["active"] = false;
  night_market["items"] = json::array();
  night_market["reset_seconds"] = 0;
  return night_market;
}

// Each bonus offer is named by its first reward alone; further rewards are ignored.
json::object night_market_from(const json::value& bonus_store, const store_lookups& lookups) {
  json::array items;
  for (const json::value& entry : common::get_array(bonus_store, "BonusStoreOffers")) {
    const json::object& offer = common::get_object(entry, "Offer");
    const json::array& rewards = common::get_array(offer, "Rewards");
    if (rewards.empty()) continue;
    const auto item_id = common::find_text(rewards.front(), "ItemID");
    if (!item_id) continue;
    std::optional<json::object> item = build_item(*item_id, lookups);
    if (!item) continue;

    // Taken from the offer, whereas the discounted price and the percentage below are read from
    // the entry around it.
    const json::value* regular = vp_amount(common::find_field(offer, "Cost"));
    // The value is copied, since it may also serve as the discounted price. With neither VP amount
    // present, an item valued at 2175 shows 2175 for both. at() relies on build_item() having set
    // price_vp.
    json::value original = regular != nullptr ? *regular : item->at("price_vp");
    const json::value* discounted = vp_amount(common::find_field(entry, "DiscountCosts"));
    (*item)["original_price_vp"] = original;
    (*item)["discounted_price_vp"] = discounted != nullptr ? *discounted : original;
    (*item)["discount_percent"] = number_or(entry, "DiscountPercent", 0);
    items.push_back(std::move(*item));
  }
  // A Night Market none of whose offers can be named is shown as not running, whatever time the
  // store gives it.
  if (items.empty()) return inactive_night_market();
  json::object night_market;
  night_market["active"] = true;
  night_market["items"] = std::move(items);
  night_market["reset_seconds"] = number_or(bonus_store, "BonusStoreRemainingDurationInSeconds", 0);
  return night_market;
}

}  // namespace

// An id missing from the level list ends here, because that list is the only source of the name.
std::optional<json::object> build_item(std::string_view item_id, const store_lookups& lookups) {
  const json::value* entry = lookups.skin_levels.if_contains(item_id);
  if (entry == nullptr) return std::nullopt;

  // The skin's rarity first; a level the skin list does not know may still carry its own.
  const skin_data* skin = lookups.skin_data.find(item_id);
  std::optional<std::string_view> tier_uuid;
  if (skin != nullptr && skin->tier_uuid && !skin->tier_uuid->empty()) {
    tier_uuid = *skin->tier_uuid;
  } else {
    tier_uuid = common::find_text(*entry, "contentTierUuid");
  }
  // Points into the tier map without copying, and stays null for a missing, empty or unknown tier
  // id. The tier name, tier icon and tier price below all depend on it.
  const content_tier* tier = nullptr;
  if (tier_uuid && !tier_uuid->empty()) {
    const auto found = lookups.content_tiers.find(*tier_uuid);
    if (found != lookups.content_tiers.end()) tier = &found->second;
  }

  // An id outside the set is priced as a gun. With an empty set, a Premium melee skin would get
  // 1775 instead of 3550 and melee exceptions would not apply.
  const bool melee = lookups.melee_skin_ids.find(item_id) != lookups.melee_skin_ids.end();
  // Cleaning must come before pricing, as exceptions match the exact name: "Power Fist Level 2"
  // finds its 5950 only as "Power Fist".
  std::string name = clean_skin_name(common::find_text(*entry, "displayName").value_or(""));
  const int64_t price = item_price_vp(
      tier != nullptr ? std::optional<std::string_view>(tier->name) : std::nullopt, name, melee);

  std::optional<std::string_view> icon;
  if (skin != nullptr && skin->icon && !skin->icon->empty()) icon = *skin->icon;
  if (!icon) icon = non_empty(common::find_text(*entry, "displayIcon"));
  if (!icon) icon = non_empty(common::find_text(*entry, "fullTransparentIcon"));

  json::object item;
  item["id"] = item_id;
  // Moved only now, after the price lookup has read the name through a view.
  item["name"] = std::move(name);
  item["icon"] = text_or_null(icon);
  item["tier"] = tier != nullptr ? json::value(json::string(tier->name)) : json::value(nullptr);
  item["tier_icon"] =
      tier != nullptr && tier->icon ? json::value(json::string(*tier->icon)) : json::value(nullptr);
  item["price_vp"] = price;
  return item;
}

json::object daily_shop_from(const json::value& answer, const store_lookups& lookups) {
  const json::object& panel = common::get_object(answer, "SkinsPanelLayout");
  json::array items;
  for (const json::value& offer : common::get_array(panel, "SingleItemOffers")) {
    if (!offer.is_string()) continue;
    std::optional<json::object> item = build_item(offer.get_string(), lookups);
    if (!item) continue;
    // Today's offers carry their own price, which differs within a rarity; the table only
    // stands in where the store gives none.
    if (std::optional<int64_t> price = daily_offer_price(panel, offer.get_string())) {
      (*item)["price_vp"] = *price;
    }
    items.push_back(std::move(*item));
  }

  json::object shop;
  shop["items"] = std::move(items);
  shop["reset_seconds"] = number_or(panel, "SingleItemOffersRemainingDurationInSeconds", 0);
  const json::value* bonus_store = common::find_field(answer, "BonusStore");
  shop["night_market"] =
      bonus_store != nullptr ? night_market_from(*bonus_store, lookups) : inactive_night_market();
  return shop;
}

json::object shop_failure_record(std::string error) {
  json::object record;
  record["items"] = json::array();
  record["reset_seconds"] = 0;
  record["error"] = std::move(error);
  return record;
}

std::string shop_failure_text(const common::RequestError& failure) {
  const std::optional<long> status = failure.status();
  // Without an error status the body explains nothing about the failure, so the exception's own
  // text is used.
  if (!status || *status < 400) return failure.what();
  const std::string& body = failure.body_excerpt();
  std::string detail = body.substr(0, utf8_prefix_length(body, ERROR_BODY_CHARS));
  // Also reached when the body holds nothing but a cut-off character, which leaves an empty
  // prefix.
  if (detail.empty()) detail = failure.what();
  return "HTTP " + std::to_string(*status) + " - " + detail;
}

json::object get_daily_shop(const client::session& session, const json::object& skin_level_catalog,
                            const skin_data_map& skin_data, const content_tier_map& content_tiers,
                            const skin_weapon_map& /*skin_weapons*/,
                            const melee_skin_set& melee_skin_ids) {
  // The puuid is part of the request path, so without one no request is sent.
  if (session.puuid().empty()) return shop_failure_record("Keine puuid in der Client-Sitzung");
  // Holds references to the arguments, which is enough because the record is complete before this
  // function returns.
  const store_lookups lookups{skin_level_catalog, skin_data, content_tiers, melee_skin_ids};
  // The shop only enriches the snapshot: a failure becomes the record's error text.
  try {
    return daily_shop_from(
        session.pd_post("/store/v3/storefront/" + client::path_segment(session.puuid()), "{}"),
        lookups);
  } catch (const common::RequestError& failure) {
    // This handler stands before the general one so that the status and body of a failed request
    // reach the error text; other exceptions offer only what().
    return shop_failure_record(shop_failure_text(failure));
  } catch (const std::exception& failure) {
    return shop_failure_record(failure.what());
  }
}

}  // namespace export_inventory
