// The vocabulary of the command list: how a command's parameters and result are declared.
//
// A parameter is either read from the call's arguments object (`Arg<"snake_name", T>`, read under the
// camelCase form of its name) or injected by the application: `App` (the application context),
// `Window` (the sending window), `WebviewWindow` (the sending window, which must be a webview window),
// `Webview` (the sending webview itself) and `State<S>` (a managed state looked up by its type).
// A result is `none` (the command declares no result; answered as null), `plain` (a value, no error of
// its own) or `fallible` (a success type, `Nothing` for the empty tuple, and an error type: `Text` or
// `core::RecoveryError`).
//
// Invariants: everything here is compile-time data; names are static texts; camelCase keys are
// computed once at compile time from the declared snake_case names.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace veltra::desktop::bindings {

// A parameter name as a template argument.
template <std::size_t N>
struct ParamName {
  char text[N]{};
  constexpr ParamName(const char (&s)[N]) {  // NOLINT(google-explicit-constructor): literal syntax
    for (std::size_t i = 0; i < N; ++i) text[i] = s[i];
  }
  constexpr std::string_view view() const { return {text, N - 1}; }
};

namespace params_detail {

// Length of the camelCase form of a snake_case name: one character less per "_" followed by a letter.
template <std::size_t N>
constexpr std::size_t camel_length(const ParamName<N>& name) {
  std::size_t length = 0;
  for (std::size_t i = 0; i + 1 < N; ++i) {
    if (name.text[i] == '_' && i + 2 < N && name.text[i + 1] >= 'a' && name.text[i + 1] <= 'z') continue;
    ++length;
  }
  return length;
}

template <auto Name, std::size_t Length>
constexpr std::array<char, Length + 1> camel_text() {
  std::array<char, Length + 1> out{};
  std::size_t o = 0;
  bool upper = false;
  const auto& text = Name.text;
  constexpr std::size_t n = sizeof(Name.text);
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const char c = text[i];
    if (c == '_' && i + 2 < n && text[i + 1] >= 'a' && text[i + 1] <= 'z') {
      upper = true;
      continue;
    }
    out[o++] = upper ? static_cast<char>(c - 'a' + 'A') : c;
    upper = false;
  }
  return out;
}

template <auto Name>
inline constexpr auto camel_storage = camel_text<Name, camel_length(Name)>();

}  // namespace params_detail

// What kind of parameter a declared parameter is.
enum class ParamKind { argument, app, window, state, webview };

// A parameter read from the arguments object under the camelCase form of `Name`; `T` is its value
// type (std::optional<T> for an argument that may be omitted or null).
template <ParamName Name, class T>
struct Arg {
  using value_type = T;
  static constexpr ParamKind kind = ParamKind::argument;
  static constexpr std::string_view name = Name.view();
  static constexpr std::string_view key{params_detail::camel_storage<Name>.data(),
                                         params_detail::camel_storage<Name>.size() - 1};
};

// The application context.
struct App {
  static constexpr ParamKind kind = ParamKind::app;
  static constexpr std::string_view name = "app";
};
// The window that sent the call.
struct Window {
  static constexpr ParamKind kind = ParamKind::window;
  static constexpr std::string_view name = "window";
};
// The window that sent the call, which must be a webview window ("current webview is not a
// WebviewWindow" otherwise).
struct WebviewWindow {
  static constexpr ParamKind kind = ParamKind::window;
  static constexpr std::string_view name = "window";
};
// The sending webview itself.
struct Webview {
  static constexpr ParamKind kind = ParamKind::webview;
  static constexpr std::string_view name = "webview";
};
// A managed state of type S, borrowed from the application's state registry.
template <class S>
struct State {
  using state_type = S;
  static constexpr ParamKind kind = ParamKind::state;
  static constexpr std::string_view name = "state";
};

// How a command runs: inside the call on the delivering thread, off that thread on the blocking pool
// (synchronous commands that read or parse files; the answer is the same, only later), or as a task
// on the worker pool.
enum class ExecutionMode { synchronous, synchronous_file_io, asynchronous };

// The three result forms.
enum class ResultForm { none, plain, result_or_error };

// The empty tuple: the success of a fallible command without a value, and the absent error of a
// command without one.
struct Nothing {};

// The error side of the 232 commands whose error is a text.
using Text = std::string;

}  // namespace veltra::desktop::bindings
