#pragma once
// The error value every fallible operation gives back. An Error either holds a message (the text that
// replies and log lines print) or is empty, meaning success; `if (err)` reads as "if there was an error".
// Shared by every package.

#include <expected>
#include <string>
#include <utility>

namespace common {

class Error {
 public:
  Error() = default;
  explicit Error(std::string message) : message_(std::move(message)), set(true) {}

  explicit operator bool() const { return set; }
  const std::string& message() const { return message_; }

  // Wraps this error under a prefix, as "prefix: message".
  Error wrap(const std::string& prefix) const { return Error(prefix + ": " + message_); }

 private:
  std::string message_;
  bool set = false;
};

template <class T>
using Result = std::expected<T, Error>;

inline std::unexpected<Error> fail(std::string message) {
  return std::unexpected(Error(std::move(message)));
}

}  // namespace common
