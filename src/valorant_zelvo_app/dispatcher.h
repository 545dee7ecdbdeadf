#pragma once
// The operations the pages call, by name, with positional JSON arguments. No sockets here:
// the bridge hands over a parsed call and sends back what this returns.

#include <boost/json/array.hpp>
#include <boost/json/value.hpp>
#include <string_view>
#include <vector>

#include "valorant_zelvo_app/operations.h"

namespace valorant_zelvo_app {

// The operation names, in a fixed order.
const std::vector<std::string_view>& operation_names();

// Runs operation `op` with the arguments `args` by position. A missing or null argument takes
// the operation's default; a text argument of another JSON type counts as missing; arguments
// beyond the operation's own are ignored. `progress` receives the progress texts of
// export_inventory_data (which also prints them).
//
// Returns the operation's result; the operations turn every failure into their own result, so
// this throws only std::invalid_argument for an unknown operation name. Runs on the calling
// thread; may take long (export, coach, dialogs).
boost::json::value dispatch(std::string_view op, const boost::json::array& args,
                            const progress_callback& progress = {});

}  // namespace valorant_zelvo_app
