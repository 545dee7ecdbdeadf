#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstring>

#include "client/address_guard.h"

namespace client {

std::optional<ip_address> ip_address_of(const sockaddr* address) {
  if (!address) return std::nullopt;
  ip_address out;
  if (address->sa_family == AF_INET) {
    sockaddr_in v4;
    std::memcpy(&v4, address, sizeof v4);
    std::memcpy(out.bytes.data(), &v4.sin_addr, 4);
    return out;
  }
  if (address->sa_family == AF_INET6) {
    sockaddr_in6 v6;
    std::memcpy(&v6, address, sizeof v6);
    out.v6 = true;
    std::memcpy(out.bytes.data(), &v6.sin6_addr, 16);
    return out;
  }
  return std::nullopt;
}

}  // namespace client
