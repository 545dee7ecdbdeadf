#include <fcntl.h>

#include <cerrno>

#include "net/socket_inheritance.h"

namespace net::detail {

namespace {

boost::system::error_code set_cloexec(int fd) {
  int flags = ::fcntl(fd, F_GETFD);
  if (flags < 0 || ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC) < 0) {
    return {errno, boost::system::system_category()};
  }
  return {};
}

}  // namespace

boost::system::error_code keep_from_children(boost::asio::ip::tcp::socket& socket) {
  return set_cloexec(socket.native_handle());
}

boost::system::error_code keep_from_children(boost::asio::ip::tcp::acceptor& acceptor) {
  return set_cloexec(acceptor.native_handle());
}

}  // namespace net::detail
