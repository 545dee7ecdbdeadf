#include "export_inventory/client/services.h"

#include "export_inventory/client/service_urls.h"

namespace export_inventory {

boost::json::value pd_request(std::string_view region, const header_list& headers,
                              std::string_view method, std::string_view path_and_query,
                              long timeout_s, std::optional<std::string> body) {
  http_request req;
  req.method = std::string(method);
  req.url = pd_base_url(region) + std::string(path_and_query);
  req.headers = headers;
  if (body) req.headers.emplace_back("Content-Type", "application/json");
  req.body = std::move(body);
  req.timeout_s = timeout_s;
  return SESSION().request_json(req);
}

boost::json::value shared_request(std::string_view region, const header_list& headers,
                                  std::string_view path_and_query, long timeout_s) {
  http_request req;
  req.url = shared_base_url(region) + std::string(path_and_query);
  req.headers = headers;
  req.timeout_s = timeout_s;
  return SESSION().request_json(req);
}

}  // namespace export_inventory
