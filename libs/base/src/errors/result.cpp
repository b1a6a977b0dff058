// Construction of `Error` values and parsing of their codes.
#include "veltra/base/errors/result.hpp"

#include <system_error>

namespace veltra::base {

namespace {

// Length of the upper-case code at the start of `text`, or 0 when it does not start with one.
std::size_t code_length(std::string_view text) {
  if (text.empty() || text[0] < 'A' || text[0] > 'Z') return 0;
  std::size_t n = 0;
  while (n < text.size() && ((text[n] >= 'A' && text[n] <= 'Z') || (text[n] >= '0' && text[n] <= '9') ||
                             text[n] == '_')) {
    ++n;
  }
  if (n == text.size() || text.substr(n).starts_with(": ")) return n;
  return 0;
}

}  // namespace

Error Error::with_code(std::string_view code, std::string_view detail) {
  std::string message(code);
  if (!detail.empty()) {
    message += ": ";
    message += detail;
  }
  return Error{std::move(message)};
}

Error error_from_message(std::string_view message) { return Error{std::string(message)}; }

std::string_view Error::code() const {
  return std::string_view(message).substr(0, code_length(message));
}

std::string_view Error::detail() const {
  std::size_t n = code_length(message);
  if (n == 0) return message;
  if (n == message.size()) return {};
  return std::string_view(message).substr(n + 2);
}

std::string errno_text(int error) { return std::generic_category().message(error); }

}  // namespace veltra::base
