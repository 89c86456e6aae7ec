#pragma once
// The common base of every failure the program raises and shows: a message
// text and nothing else. Handlers catch Exception; anything else passes on.
#include <stdexcept>
#include <string>

class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
  std::string Message() const { return what(); }
};

// Opening, reading or entering a file or folder failed.
class EInOutError : public Exception {
 public:
  using Exception::Exception;
};

// Integer division by zero, checked before it happens.
class EDivByZero : public Exception {
 public:
  EDivByZero() : Exception("Division durch Null") {}
};

// Checked integer division: raises EDivByZero instead of dividing by 0.
template <typename T>
T CheckedDiv(T dividend, T divisor) {
  if (divisor == 0) throw EDivByZero();
  return dividend / divisor;
}
