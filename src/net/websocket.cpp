// The WebSocket session: handshake on the upgrade request the HTTP session read, then one read
// loop and one write queue on the connection's strand. Every failure ends the session through
// finish(), which reports the end once.

#include <boost/asio/buffer.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core/bind_handler.hpp>
#include <boost/beast/websocket/stream.hpp>

#include <algorithm>
#include <array>
#include <deque>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>

#include "net/websocket_session.h"

namespace net::detail {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
namespace websocket = boost::beast::websocket;
using error_code = boost::system::error_code;

// The most read from the socket in one step; a large message is read in many.
constexpr std::size_t READ_CHUNK = 1u << 20;

// The message being read, in a string that is handed over as it is (no copy of a large
// message). When its memory cannot be had, the bytes still to come go to a fixed scratch area
// and are dropped, so that a message too large for the memory left is answered like one above
// the limit instead of ending the process with std::bad_alloc on an I/O thread.
class message_buffer {
 public:
  using const_buffers_type = asio::const_buffer;
  using mutable_buffers_type = asio::mutable_buffer;

  std::size_t size() const { return size_; }
  std::size_t max_size() const { return text_.max_size(); }
  std::size_t capacity() const { return text_.capacity(); }
  const_buffers_type data() const { return {text_.data(), size_}; }

  mutable_buffers_type prepare(std::size_t n) {
    in_scratch_ = false;
    if (!failed_) {
      try {
        if (text_.size() < size_ + n) text_.resize(size_ + n);
        return {text_.data() + size_, n};
      } catch (const std::bad_alloc&) {
        failed_ = true;
      } catch (const std::length_error&) {
        failed_ = true;
      }
    }
    in_scratch_ = true;
    return {scratch_.data(), std::min(n, scratch_.size())};
  }

  void commit(std::size_t n) {
    if (!in_scratch_) size_ += std::min(n, text_.size() - size_);
    in_scratch_ = false;
  }

  void consume(std::size_t n) {
    n = std::min(n, size_);
    text_.erase(0, n);
    size_ -= n;
  }

  // Whether memory ran out during the current message.
  bool failed() const { return failed_; }

  // The committed bytes; the buffer starts empty for the next message.
  std::string take() {
    text_.resize(size_);
    std::string out = std::move(text_);
    clear();
    return out;
  }

  // Drops everything, including the memory held, and the failure.
  void clear() {
    std::string().swap(text_);
    size_ = 0;
    failed_ = false;
    in_scratch_ = false;
  }

 private:
  std::string text_;
  std::size_t size_ = 0;
  bool failed_ = false;
  bool in_scratch_ = false;
  std::array<char, 64u << 10> scratch_{};
};

class websocket_session : public websocket_connection,
                          public std::enable_shared_from_this<websocket_session> {
 public:
  websocket_session(beast::tcp_stream&& stream, bhttp::request<bhttp::string_body>&& request,
                    websocket_handlers handlers, std::shared_ptr<void> slot)
      : ws_(std::move(stream)),
        request_(std::move(request)),
        target_(request_.target()),
        handlers_(std::move(handlers)),
        slot_(std::move(slot)) {}

  void run() {
    // The HTTP session's idle expiry no longer applies: a page may stay idle for hours. The
    // WebSocket layer's own time-outs bound the handshake and the closing.
    beast::get_lowest_layer(ws_).expires_never();
    ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
    ws_.set_option(websocket::stream_base::decorator(
        [](websocket::response_type& res) { res.set(bhttp::field::server, "zelvo"); }));
    // The limit is kept here rather than by Beast, which would close the connection; see
    // on_read().
    ws_.read_message_max(0);
    ws_.async_accept(request_,
                     beast::bind_front_handler(&websocket_session::on_accept, shared_from_this()));
  }

  void send_text(std::string message) override {
    asio::post(ws_.get_executor(),
               [self = shared_from_this(), message = std::move(message)]() mutable {
                 if (self->ended_ || self->closing_) return;
                 self->queue_.push_back(std::move(message));
                 if (self->queue_.size() == 1 && self->opened_) self->do_write();
               });
  }

  void close() override {
    asio::post(ws_.get_executor(), [self = shared_from_this()] {
      if (self->ended_ || self->closing_) return;
      self->closing_ = true;
      // A close is a write: it waits for the queued messages.
      if (self->queue_.empty() && self->opened_) self->do_close();
    });
  }

  const std::string& target() const override { return target_; }

 private:
  void on_accept(error_code ec) {
    // A failed handshake never was a connection; there is nothing to report.
    if (ec) {
      ended_ = true;
      return;
    }
    opened_ = true;
    do_read();
    // Messages or a close asked for during the handshake.
    if (!queue_.empty()) {
      do_write();
    } else if (closing_) {
      do_close();
    }
  }

  void do_read() {
    ws_.async_read_some(buffer_, READ_CHUNK,
                        beast::bind_front_handler(&websocket_session::on_read, shared_from_this()));
  }

  // A message arrives in pieces. Once it grows beyond the limit, or its memory runs out, only
  // its start is kept and the rest is read and dropped, so that the sender gets an answer and
  // the connection goes on.
  void on_read(error_code ec, std::size_t) {
    if (ec) return finish();
    if (!oversized_ && (buffer_.failed() || buffer_.size() > handlers_.message_limit)) {
      oversized_ = true;
      why_ = buffer_.failed() ? oversize_reason::out_of_memory : oversize_reason::over_limit;
      // The memory is given back at once: the rest of the message is only counted.
      keep_prefix();
      buffer_.clear();
    }
    if (oversized_) {
      keep_prefix();
      buffer_.consume(buffer_.size());
    }
    if (!ws_.is_message_done()) return do_read();

    if (oversized_) {
      oversized_ = false;
      std::string prefix = std::move(prefix_);
      prefix_.clear();
      prefix_.shrink_to_fit();
      if (handlers_.on_oversized) {
        try {
          handlers_.on_oversized(shared_from_this(), std::move(prefix), why_);
        } catch (...) {
          // A failing handler must not take the connection down with it.
        }
      }
    } else if (handlers_.on_message) {
      try {
        handlers_.on_message(shared_from_this(), buffer_.take());
      } catch (...) {
        // Also a handler that runs out of memory with the message: the connection goes on.
      }
    }
    buffer_.clear();
    do_read();
  }

  void keep_prefix() {
    if (prefix_.size() >= OVERSIZED_PREFIX_BYTES || buffer_.size() == 0) return;
    std::size_t take = std::min(buffer_.size(), OVERSIZED_PREFIX_BYTES - prefix_.size());
    prefix_.append(static_cast<const char*>(buffer_.data().data()), take);
  }

  void do_write() {
    ws_.text(true);
    ws_.async_write(asio::buffer(queue_.front()),
                    beast::bind_front_handler(&websocket_session::on_write, shared_from_this()));
  }

  void on_write(error_code ec, std::size_t) {
    if (ec) {
      queue_.clear();
      return finish();
    }
    queue_.pop_front();
    if (ended_) {
      queue_.clear();
    } else if (!queue_.empty()) {
      do_write();
    } else if (closing_) {
      do_close();
    }
  }

  void do_close() {
    ws_.async_close(websocket::close_code::normal,
                    beast::bind_front_handler(&websocket_session::on_close, shared_from_this()));
  }

  void on_close(error_code) { finish(); }

  // The queue is left alone here: a write may still be in flight on its first element, and
  // on_write drops the rest.
  void finish() {
    if (ended_) return;
    ended_ = true;
    if (opened_ && handlers_.on_close) {
      try {
        handlers_.on_close(shared_from_this());
      } catch (...) {
      }
    }
  }

  websocket::stream<beast::tcp_stream> ws_;
  bhttp::request<bhttp::string_body> request_;
  std::string target_;
  websocket_handlers handlers_;
  std::shared_ptr<void> slot_;
  message_buffer buffer_;
  bool oversized_ = false;  // the message being read is not delivered
  oversize_reason why_ = oversize_reason::over_limit;
  std::string prefix_;  // the start of that message
  std::deque<std::string> queue_;
  bool opened_ = false;
  bool closing_ = false;
  bool ended_ = false;
};

}  // namespace

void start_websocket_session(beast::tcp_stream&& stream,
                             bhttp::request<bhttp::string_body>&& request,
                             websocket_handlers handlers, std::shared_ptr<void> slot) {
  std::make_shared<websocket_session>(std::move(stream), std::move(request), std::move(handlers),
                                      std::move(slot))
      ->run();
}

}  // namespace net::detail
