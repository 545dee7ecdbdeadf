#pragma once
// The two failure kinds every module shares. Anything else that escapes an operation is
// unexpected and becomes "Unerwarteter Fehler: " + what() at the operation boundary.

#include <optional>
#include <stdexcept>
#include <string>

namespace common {

// A failure the player must act on; what() is a German message meant for them.
class UserError : public std::runtime_error {
 public:
  explicit UserError(const std::string& message) : std::runtime_error(message) {}
};

// One HTTP request that failed after the retry policy: no connection, time-out, retries spent,
// a status of 400 or more, or a body that is not JSON. what() never contains a secret.
class RequestError : public std::runtime_error {
 public:
  RequestError(const std::string& description, std::optional<long> status = std::nullopt,
               std::string body_excerpt = {})
      : std::runtime_error(description), status_(status), body_excerpt_(std::move(body_excerpt)) {}

  // The HTTP status of the last answer, when there was one.
  std::optional<long> status() const { return status_; }
  // The first characters of the last answer's body (at most 200 UTF-8 characters).
  const std::string& body_excerpt() const { return body_excerpt_; }

 private:
  std::optional<long> status_;
  std::string body_excerpt_;
};

}  // namespace common
