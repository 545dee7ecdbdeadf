#pragma once
// The bridge's secret of one start: random digits that only the printed page address carries
// (app_server.h). The random bytes come from the operating system (bridge_secret_posix.cpp:
// getrandom; bridge_secret_win32.cpp: BCryptGenRandom), so the program needs no cryptography
// library for them.

#include <cstddef>
#include <string>
#include <string_view>

namespace valorant_zelvo_app {

// A fresh secret for the bridge: 32 hexadecimal digits from the system's cryptographic random
// generator. Throws std::runtime_error when the generator fails.
std::string new_bridge_secret();

// Whether `given` is `secret`, compared in time that does not depend on where they differ.
bool secret_matches(std::string_view given, std::string_view secret);

// Fills `out` with `size` bytes from the system's cryptographic random generator. Throws
// std::runtime_error when it fails.
void system_random_bytes(unsigned char* out, std::size_t size);

}  // namespace valorant_zelvo_app
