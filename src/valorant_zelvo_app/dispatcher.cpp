#include "valorant_zelvo_app/dispatcher.h"

#include <functional>
#include <stdexcept>
#include <string>

#include "valorant_zelvo_app/accounts.h"
#include "valorant_zelvo_app/file_exports.h"

namespace valorant_zelvo_app {

namespace {

namespace json = boost::json;

using invoker = std::function<json::value(const json::array& args, const progress_callback&)>;

// The names view string literals, which live as long as the program.
struct operation {
  std::string_view name;
  invoker run;
};

// The reference points into args or to the static null, so it must not outlive args.
const json::value& arg(const json::array& args, size_t i) {
  static const json::value NONE;
  return i < args.size() ? args[i] : NONE;
}

// Nothing is converted: the number 5 gives nullopt just as null does, while "" stays a present,
// empty text.
opt_text text_arg(const json::array& args, size_t i) {
  const json::value& v = arg(args, i);
  if (!v.is_string()) return std::nullopt;
  return std::string(v.get_string());
}

const std::vector<operation>& operations() {
  static const std::vector<operation> table = {
      {"check_for_update",
       [](const json::array&, const progress_callback&) -> json::value {
         return check_for_update();
       }},
      {"coach_get_overview",
       [](const json::array& a, const progress_callback&) -> json::value {
         return coach_get_overview(text_arg(a, 0));
       }},
      {"export_inventory_data",
       [](const json::array& a, const progress_callback& progress) -> json::value {
         return export_inventory_data(text_arg(a, 0), progress);
       }},
      {"save_image",
       [](const json::array& a, const progress_callback&) -> json::value {
         return save_image(text_arg(a, 0));
       }},
      {"zelvo_save_wallpaper",
       [](const json::array& a, const progress_callback&) -> json::value {
         return zelvo_save_wallpaper(text_arg(a, 0), text_arg(a, 1));
       }},
      {"zelvo_save_video",
       [](const json::array& a, const progress_callback&) -> json::value {
         return zelvo_save_video(text_arg(a, 0), text_arg(a, 1));
       }},
      {"zelvo_save_gif",
       [](const json::array& a, const progress_callback&) -> json::value {
         return zelvo_save_gif(text_arg(a, 0), text_arg(a, 1));
       }},
      {"save_json",
       [](const json::array& a, const progress_callback&) -> json::value {
         return save_json(text_arg(a, 0), text_arg(a, 1));
       }},
      {"save_images_batch",
       [](const json::array& a, const progress_callback&) -> json::value {
         return save_images_batch(arg(a, 0), text_arg(a, 1));
       }},
      {"open_link",
       [](const json::array& a, const progress_callback&) -> json::value {
         return open_link(text_arg(a, 0));
       }},
      {"get_client_region",
       [](const json::array&, const progress_callback&) -> json::value {
         return get_client_region();
       }},
      // The accounts known on this machine and their saved lockers.
      {"list_accounts",
       [](const json::array&, const progress_callback&) -> json::value { return list_accounts(); }},
      {"get_saved_snapshot",
       [](const json::array& a, const progress_callback&) -> json::value {
         return get_saved_snapshot(text_arg(a, 0));
       }},
      {"get_value_history",
       [](const json::array& a, const progress_callback&) -> json::value {
         return get_value_history(text_arg(a, 0));
       }},
      {"coach_get_offline_overview",
       [](const json::array& a, const progress_callback&) -> json::value {
         return coach_get_offline_overview(text_arg(a, 0));
       }},
      {"forget_account",
       [](const json::array& a, const progress_callback&) -> json::value {
         return forget_account(text_arg(a, 0), arg(a, 1));
       }},
      // The coach's match history (beyond the ten operations of the first version).
      {"coach_list_matches",
       [](const json::array& a, const progress_callback&) -> json::value {
         return coach_list_matches(text_arg(a, 0));
       }},
      {"coach_get_match",
       [](const json::array& a, const progress_callback&) -> json::value {
         return coach_get_match(text_arg(a, 0), text_arg(a, 1));
       }},
  };
  return table;
}

}  // namespace

const std::vector<std::string_view>& operation_names() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> out;
    for (const auto& op : operations()) out.push_back(op.name);
    return out;
  }();
  return names;
}

json::value dispatch(std::string_view op, const json::array& args,
                     const progress_callback& progress) {
  for (const auto& entry : operations()) {
    // Names must match exactly, including case. An exception from the operation passes through to
    // the caller.
    if (entry.name == op) return entry.run(args, progress);
  }
  throw std::invalid_argument("Unbekannte Operation: " + std::string(op));
}

}  // namespace valorant_zelvo_app
