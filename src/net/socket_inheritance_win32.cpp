#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <winsock2.h>
// windows.h after winsock2.h, which it would otherwise pull in in its old form.
#include <windows.h>

#include "net/socket_inheritance.h"

namespace net::detail {

namespace {

boost::system::error_code clear_inherit(SOCKET s) {
  if (!SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0)) {
    return {static_cast<int>(GetLastError()), boost::system::system_category()};
  }
  return {};
}

}  // namespace

boost::system::error_code keep_from_children(boost::asio::ip::tcp::socket& socket) {
  return clear_inherit(socket.native_handle());
}

boost::system::error_code keep_from_children(boost::asio::ip::tcp::acceptor& acceptor) {
  return clear_inherit(acceptor.native_handle());
}

}  // namespace net::detail
