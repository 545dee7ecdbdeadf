#pragma once
// Calls of the player-data and shared-content services through the shared session. Each call
// carries the header set; a status of 400 or more, no connection, a time-out or a body that is
// not JSON throws common::RequestError once the retry policy is spent.

#include <boost/json/value.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "export_inventory/client/http_session.h"

namespace export_inventory {

// `path_and_query` begins with "/" (for example "/store/v1/wallet/<puuid>").
boost::json::value pd_request(std::string_view region, const header_list& headers,
                              std::string_view method, std::string_view path_and_query,
                              long timeout_s = 10, std::optional<std::string> body = {});

boost::json::value shared_request(std::string_view region, const header_list& headers,
                                  std::string_view path_and_query, long timeout_s = 10);

}  // namespace export_inventory
