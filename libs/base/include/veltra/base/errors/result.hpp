// Errors as values. Every fallible operation in Veltra returns `Result<T>`; exceptions never cross a
// module boundary.
//
// An `Error` carries one text, in one of three forms:
//   - a message key of the catalogue ("rust.cli.failed"), looked up when it is shown;
//   - an upper-case code with an optional detail after a colon ("REQUEST_CONFLICT: task 12");
//   - a plain message ("vector blob length 1022 is not a multiple of 4").
// `code()` and `detail()` split the second form; the other forms have no code.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <utility>

namespace veltra::base {

struct Error {
  std::string message;

  // "CODE" alone, or "CODE: detail" when a detail is given.
  static Error with_code(std::string_view code, std::string_view detail = {});

  // The upper-case code ([A-Z0-9_]+, starting with a letter) that begins the message and is followed
  // by the end or ": "; empty when the message has none.
  std::string_view code() const;
  // The text after "CODE: "; the whole message when there is no code.
  std::string_view detail() const;

  bool operator==(const Error&) const = default;
};

template <class T = void>
using Result = std::expected<T, Error>;

// An error whose whole text is `message`, taken as it is: a fixed message, or a bare code with no
// detail after it.
Error error_from_message(std::string_view message);

inline std::unexpected<Error> fail(std::string message) {
  return std::unexpected<Error>(Error{std::move(message)});
}

// `prefix` (the failed step, "Failed to create speaker: ") followed by the cause's text.
inline std::unexpected<Error> fail_with(std::string_view prefix, const Error& cause) {
  std::string message(prefix);
  message += cause.message;
  return fail(std::move(message));
}

// The text of an errno value ("No such file or directory"); safe on any thread.
std::string errno_text(int error);

inline std::unexpected<Error> fail_code(std::string_view code, std::string_view detail = {}) {
  return std::unexpected<Error>(Error::with_code(code, detail));
}

}  // namespace veltra::base
