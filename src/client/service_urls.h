#pragma once
// Base addresses of the services: the real ones unless the installed settings name others
// (common/settings.h: tests and the demo point them at the emulator). The player-data and
// shared-content addresses are templates that may contain {region} and {shard}.

#include <string>
#include <string_view>

namespace client {

inline constexpr const char* LANG = "de-DE";

// The shard of a region code: the code itself, except latam and br which use na.
std::string shard_of(std::string_view region);

// Player-data service, e.g. https://pd.eu.a.pvp.net (no trailing slash).
std::string pd_base_url(std::string_view region);
// Shared-content service, e.g. https://shared.eu.a.pvp.net.
std::string shared_base_url(std::string_view region);
// Content catalogue, e.g. https://valorant-api.com.
std::string catalogue_base_url();
// The host name of the catalogue's base address (for the progress text).
std::string catalogue_host();
// catalogue_base_url() + path (path begins with "/v1/...").
std::string catalogue_url(std::string_view path_and_query);

// The one loopback origin image links may name: when the settings point the program at a
// catalogue on this machine over plain http (the emulator: "http://127.0.0.1:P/catalogue"), its
// origin as client::url_origin writes it ("http://127.0.0.1:P"), and nothing else on this
// machine; "" otherwise, in particular with the real catalogue (image links then go to public
// https hosts only). A loopback host is 127.x.x.x, "localhost" or [::1].
std::string image_loopback_origin();

// `text` with every byte outside A-Z a-z 0-9 - . _ ~ percent-encoded, for identifiers that go
// into a service path (a puuid, a match id): an odd one cannot change the path.
std::string path_segment(std::string_view text);

// The update manifest and the download page.
std::string update_check_url();
std::string download_page_url();

}  // namespace client
