#pragma once
// The page address the program prints at start ("... manuell aufrufen: http://localhost:PORT/
// app_ui.html?token=SECRET"), read back by the tests that run the program as a process: the
// port to talk to and the secret the bridge upgrade must carry.

#include <optional>
#include <string>
#include <string_view>

namespace test_support {

struct page_address {
  int port = 0;
  std::string token;

  // The bridge's target with the secret, "/bridge?token=SECRET".
  std::string bridge_target() const { return "/bridge?token=" + token; }
};

// The address of the line "Server laeuft. ... manuell aufrufen: ADDRESS" in `output`, once that
// line is complete; nullopt before (or when the address is not of the expected form).
inline std::optional<page_address> find_page_address(std::string_view output) {
  const std::string_view marker = "manuell aufrufen: ";
  const std::string_view prefix = "http://localhost:";
  const std::string_view page = "/app_ui.html?token=";
  size_t at = output.find(marker);
  if (at == std::string_view::npos) return std::nullopt;
  size_t end = output.find('\n', at);
  if (end == std::string_view::npos) return std::nullopt;
  std::string_view url = output.substr(at + marker.size(), end - at - marker.size());
  if (!url.empty() && url.back() == '\r') url.remove_suffix(1);
  if (url.substr(0, prefix.size()) != prefix) return std::nullopt;
  size_t digits = prefix.size();
  while (digits < url.size() && url[digits] >= '0' && url[digits] <= '9') ++digits;
  if (digits == prefix.size() || url.substr(digits, page.size()) != page) return std::nullopt;
  page_address out;
  out.port = std::stoi(std::string(url.substr(prefix.size(), digits - prefix.size())));
  out.token = std::string(url.substr(digits + page.size()));
  return out;
}

}  // namespace test_support
