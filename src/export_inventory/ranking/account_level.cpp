#include "export_inventory/ranking/account_level.h"

#include <exception>
#include <stdexcept>
#include <string_view>

#include "client/response_cache.h"
#include "client/service_urls.h"
#include "common/json.h"
#include "export_inventory/ranking/seasons.h"

namespace export_inventory {

namespace json = boost::json;

namespace {

// A number member as a whole number; `def` when absent or null. Another type throws.
int64_t number_or(const json::object& v, std::string_view key, int64_t def) {
  const json::value* field = common::find_field(v, key);
  if (field == nullptr) return def;
  // The exception ends the evaluation of the whole answer: through the readers, one member of the
  // wrong type gives 0 or an empty record.
  std::optional<int64_t> n = common::to_int(*field);
  if (!n) throw std::runtime_error("Feld '" + std::string(key) + "' ist keine Zahl");
  return *n;
}

// A template because it is called with whole values as well as with objects. Unlike `number_or`,
// it treats a member of another type as absent.
template <class Obj>
std::optional<std::string> text_member(const Obj& v, std::string_view key) {
  const json::value* field = common::find_field(v, key);
  if (field == nullptr || !field->is_string()) return std::nullopt;
  return std::string(field->get_string());
}

}  // namespace

int64_t account_level_from(const json::value& answer) {
  if (!answer.is_object()) throw std::runtime_error("Account-XP ist kein Objekt");
  const json::value* progress = common::find_field(answer, "Progress");
  if (progress == nullptr) return 0;
  if (!progress->is_object()) throw std::runtime_error("Feld 'Progress' ist kein Objekt");
  return number_or(progress->get_object(), "Level", 0);
}

std::optional<std::string> battle_pass_definition_id(const json::value& contract_list,
                                                     const std::optional<std::string>& act) {
  if (!act) return std::nullopt;
  for (const json::value& entry : common::get_array(contract_list, "data")) {
    const json::object& content = common::get_object(entry, "content");
    if (common::find_text(content, "relationType") != std::optional<std::string_view>("Season") ||
        common::find_text(content, "relationUuid") != std::optional<std::string_view>(*act)) {
      continue;
    }
    if (auto uuid = common::find_text(entry, "uuid")) return std::string(*uuid);
  }
  return std::nullopt;
}

std::optional<json::array> contract_schedule_from(const json::value& entry) {
  const json::value* chapters =
      common::find_field(common::get_object(entry, "content"), "chapters");
  if (chapters == nullptr || !chapters->is_array()) return std::nullopt;
  json::array schedule;
  schedule.push_back(0);
  for (const json::value& chapter : chapters->get_array()) {
    const json::value* levels = common::find_field(chapter, "levels");
    if (levels == nullptr || !levels->is_array()) return std::nullopt;
    for (const json::value& level : levels->get_array()) {
      const json::value* xp = common::find_field(level, "xp");
      schedule.push_back(xp != nullptr && common::is_number(*xp) ? *xp : json::value(nullptr));
    }
  }
  return schedule;
}

std::optional<chosen_contract> choose_contract(const json::value& contracts,
                                               const std::optional<std::string>& battle_pass_id) {
  if (!contracts.is_object()) throw std::runtime_error("Verträge sind kein Objekt");
  const json::value* list = common::find_field(contracts, "Contracts");
  if (list == nullptr) return std::nullopt;
  if (!list->is_array()) throw std::runtime_error("Feld 'Contracts' ist keine Liste");
  for (const json::value& entry : list->get_array()) {
    if (!entry.is_object()) throw std::runtime_error("Vertrag ist kein Objekt");
  }

  const json::object* chosen = nullptr;
  std::optional<std::string> definition_id;
  // The current act's pass first: the activated contract is usually an agent contract.
  const std::optional<std::string> active = text_member(contracts, "ActiveSpecialContract");
  for (const std::optional<std::string>& wanted : {battle_pass_id, active}) {
    if (chosen != nullptr || !wanted || wanted->empty()) continue;
    for (const json::value& entry : list->get_array()) {
      if (text_member(entry, "ContractDefinitionID") == wanted) {
        chosen = &entry.get_object();
        definition_id = wanted;
        break;
      }
    }
  }
  if (chosen == nullptr && !list->get_array().empty()) {
    // No named pass among the contracts: the one furthest along stands in for it.
    int64_t best = 0;
    for (const json::value& entry : list->get_array()) {
      const int64_t level = number_or(entry.get_object(), "ProgressionLevelReached", 0);
      if (chosen == nullptr || level > best) {
        chosen = &entry.get_object();
        best = level;
      }
    }
    definition_id = text_member(*chosen, "ContractDefinitionID");
  }
  if (chosen == nullptr || chosen->empty()) return std::nullopt;
  return chosen_contract{definition_id, number_or(*chosen, "ProgressionLevelReached", 0),
                         number_or(*chosen, "ProgressionTowardsNextLevel", 0)};
}

json::object battlepass_from(const chosen_contract& contract, const json::value* contract_list) {
  json::value name = nullptr;
  json::value xp_needed_next_tier = nullptr;
  json::value total_tiers = nullptr;

  if (contract.definition_id && contract_list != nullptr) {
    for (const json::value& entry : common::get_array(*contract_list, "data")) {
      if (text_member(entry, "uuid") != contract.definition_id) continue;
      if (auto n = common::find_text(entry, "displayName")) name = json::string(*n);
      // [0] and the XP of every level, as the service's own schedule was written: so the
      // level reached indexes the XP of the level it works towards.
      if (std::optional<json::array> per_level = contract_schedule_from(entry)) {
        const auto length = static_cast<int64_t>(per_level->size());
        total_tiers = length - 1;
        const int64_t next = contract.tier + 1;
        if (next >= 0 && next < length) {
          if (std::optional<int64_t> xp =
                  common::to_int((*per_level)[static_cast<std::size_t>(next)])) {
            xp_needed_next_tier = *xp;
          }
        }
      }
      break;
    }
  }

  json::object record;
  record["name"] = std::move(name);
  record["tier"] = contract.tier;
  record["xp_into_tier"] = contract.xp_into_tier;
  record["xp_needed_next_tier"] = std::move(xp_needed_next_tier);
  record["total_tiers"] = std::move(total_tiers);
  return record;
}

int64_t get_account_level(const client::session& session) {
  try {
    if (session.puuid().empty()) return 0;
    return account_level_from(
        session.pd_get("/account-xp/v1/players/" + client::path_segment(session.puuid())));
  } catch (const std::exception&) {
    return 0;
  }
}

json::object get_battlepass_progress(const client::session& session) {
  json::value contracts;
  try {
    if (session.puuid().empty()) return {};
    contracts = session.pd_get("/contracts/v1/contracts/" + client::path_segment(session.puuid()));
    if (!choose_contract(contracts)) return {};
  } catch (const std::exception&) {
    return {};
  }
  std::optional<json::value> contract_list;
  try {
    contract_list = client::_cached_get_json(
        client::catalogue_url(std::string("/v1/contracts?language=") + client::LANG),
        std::string("contracts_") + client::LANG);
  } catch (const std::exception&) {
    // The tier and its progress are still worth showing without the catalogue's list.
  }
  std::optional<std::string> pass_id;
  if (contract_list)
    pass_id = battle_pass_definition_id(*contract_list, get_current_act_id(session));
  std::optional<chosen_contract> contract;
  try {
    contract = choose_contract(contracts, pass_id);
  } catch (const std::exception&) {
    return {};  // the pass's own entry is malformed
  }
  if (!contract) return {};
  return battlepass_from(*contract, contract_list ? &*contract_list : nullptr);
}

}  // namespace export_inventory
