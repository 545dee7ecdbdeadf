#pragma once
// The emulator's answers, as plain functions from a request to an answer (no sockets, no faults,
// no logging: emulator.cpp adds those around them).

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "emulator/emulator.h"
#include "emulator/world.h"
#include "net/http_message.h"

namespace emulator {

struct route_context {
  std::filesystem::path world;
  world_player player;
  std::string base;      // the plain-HTTP base replacing {{BASE}}
  std::string password;  // the local client API password
  // The parsed paged lists; mutable state shared by all requests (the cache locks itself).
  std::shared_ptr<json_file_cache> paged_cache = std::make_shared<json_file_cache>();
};

// The plain-HTTP port: /pd/<shard>/..., /shared/<shard>/..., /catalogue/..., /images/...,
// /update/..., /download. Unknown paths: 404 with a JSON error body.
net::http_response answer_services(const route_context& ctx, const net::http_request& req);

// The local client API (HTTPS port): Basic authentication, /entitlements/v1/token,
// /chat/v1/session, and any other GET path served from WORLD/local/<path>.json.
net::http_response answer_local_api(const route_context& ctx, const net::http_request& req);

// A JSON error body in the services' form: {"httpStatus", "errorCode", "message"}.
net::http_response error_response(int status, std::string_view code, std::string_view message);

}  // namespace emulator
