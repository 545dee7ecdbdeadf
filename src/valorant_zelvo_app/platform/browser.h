#pragma once
// Opening a web address in the user's default browser.
//
// Test hook: when the settings name a browser program (ZELVO_BROWSER), that program is run
// instead of the default browser, with the address as its only argument, and waited for; an
// exit status other than 0 counts as a failure. Tests point it at a small script that records
// the address.

#include <string>
#include <string_view>

namespace valorant_zelvo_app::platform {

// Whether `url` begins with "http://" or "https://", compared case-insensitively.
bool is_web_address(std::string_view url);

// Opens `url` as given. Throws std::invalid_argument for anything but an http or https address,
// and std::runtime_error when no browser could be started. Returns once the browser has been
// started (the default browser is not waited for).
void open_in_browser(const std::string& url);

// The two ways of opening (browser_posix.cpp / browser_win32.cpp); the address is checked.
void open_with_system_browser(const std::string& url);
void run_browser_program(const std::string& program, const std::string& url);

}  // namespace valorant_zelvo_app::platform
