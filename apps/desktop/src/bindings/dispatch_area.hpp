// The per-command runners of one area of the command list, for bindings/dispatch_<area>.cpp. An area's
// file selects its commands by defining `VELTRA_AREA_<area>(macro)` as `macro` on its first line
// (before any include; command_list.hpp makes every other area drop its entries), includes the headers
// of the types its commands name (the catalogue groups, bindings/catalogue/<group>.hpp; each type's
// JSON reader and writer is built once, by the module that declares it) and of its bodies, and then
// has, in namespace veltra::desktop::bindings:
//   VELTRA_DECLARE_AREA_COMMANDS()   the types of its commands (cmd::<name>, as command_types.hpp)
//   CommandBody<cmd::<name>>         the glue to each body this build has (command_bodies.hpp)
//   VELTRA_DEFINE_AREA_RUNNERS()     runners::<name> for each of its commands (command_call.hpp)
//
// A runner's function (`run_command<C>`) is one small function per command: it reads the parameters in
// declaration order (the first failure answers the call and ends it), hands the call to a test body
// when one is registered, and runs the body and answers by the command's result form. Everything that
// does not depend on the command's types (failure texts, answers) lives in CommandCall
// (command_call.cpp); what depends on one value type only (reading an argument, writing a result) is
// shared by the commands of the unit that read or write that type.
//
// Every command has exactly one area, so exactly one file defines its runner (the program does not link
// otherwise); each file checks that its commands have a body exactly when they are not in the list of
// unimplemented commands (commands/unimplemented_commands.hpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "bindings/command_bodies.hpp"
#include "bindings/command_call.hpp"
#include "bindings/command_list.hpp"
#include "commands/unimplemented_commands.hpp"
#include "veltra/base/json/json_reader.hpp"
#include "veltra/base/json/record.hpp"

namespace veltra::desktop::bindings::dispatch_detail {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// What a parameter becomes once read: the value handed to the body.
template <class P>
struct Stored;
template <ParamName N, class T>
struct Stored<Arg<N, T>> {
  using type = T;
};
template <>
struct Stored<App> {
  using type = AppContext*;
};
template <>
struct Stored<Window> {
  using type = const bridge::InvokeSender*;
};
template <>
struct Stored<WebviewWindow> {
  using type = const bridge::InvokeSender*;
};
template <>
struct Stored<Webview> {
  using type = const bridge::InvokeSender*;
};
template <class S>
struct Stored<State<S>> {
  using type = std::shared_ptr<S>;
};

// Reads the argument under `key` as T.
template <class T>
bool read_argument(CommandCall& call, std::string_view key, T& out) {
  if (call.bytes_payload()) return call.fail_bytes_payload(key);
  const nlohmann::json* value = call.argument(key);
  if constexpr (IsOptional<T>::value) {
    if (value == nullptr || value->is_null()) {
      out = std::nullopt;
      return true;
    }
  }
  if (value == nullptr) return call.fail_missing_argument(key);
  auto read = base::read_record_from_value<T>(*value);
  if (!read) return call.fail_argument(key, read.error().text());
  out = std::move(*read);
  return true;
}

// Reads one parameter into `out`; false once the call is answered with the failure.
template <class P>
bool read_param(CommandCall& call, typename Stored<P>::type& out) {
  if constexpr (std::is_same_v<P, App>) {
    out = &call.app();
  } else if constexpr (std::is_same_v<P, Window> || std::is_same_v<P, Webview>) {
    out = &call.sender();
  } else if constexpr (std::is_same_v<P, WebviewWindow>) {
    if (!call.sender().is_webview_window) return call.fail_not_webview_window();
    out = &call.sender();
  } else if constexpr (P::kind == ParamKind::state) {
    out = call.app().states->template get<typename P::state_type>();
    if (!out) return call.fail_state_not_managed(P::name);
  } else {
    return read_argument(call, P::key, out);
  }
  return true;
}

template <class T>
struct IsSharedPointer : std::false_type {};
template <class T>
struct IsSharedPointer<std::shared_ptr<T>> : std::true_type {};

// What the body receives for a stored parameter.
template <class V>
decltype(auto) pass(V& value) {
  if constexpr (std::is_pointer_v<V>) {
    return *value;
  } else if constexpr (IsSharedPointer<V>::value) {
    return *value;
  } else {
    return std::move(value);
  }
}

// Answers the outcome of command C's body.
template <class C, class Outcome>
void answer(CommandCall& call, Outcome& outcome) {
  if constexpr (C::form == ResultForm::plain) {
    call.resolve_written(base::write_json(outcome));
  } else {
    if (!outcome) {
      if constexpr (std::is_same_v<typename C::error_type, Text>) {
        call.reject_text(std::move(outcome.error().message));
      } else {
        call.reject_written(base::write_json(outcome.error()));
      }
      return;
    }
    if constexpr (std::is_same_v<typename C::success_type, Nothing>) {
      call.resolve_null();
    } else {
      call.resolve_written(base::write_json(*outcome));
    }
  }
}

// The runner of command C, by its parameter list.
template <class C, class List>
struct Runner;
template <class C, class... P>
struct Runner<C, ParamList<P...>> {
  using Body = CommandBody<C>;
  using Values = std::tuple<typename Stored<P>::type...>;
  static_assert(Body::implemented != commands::is_unimplemented_command(C::name),
                "a command has a body exactly when it is not in the list of unimplemented commands");

  // Reads the parameters, then runs the test body, answers NOT_IMPLEMENTED or runs the body.
  template <std::size_t... I>
  static void run(CommandCall& call, std::index_sequence<I...>) {
    Values values{};
    if (!(read_param<P>(call, std::get<I>(values)) && ...)) return;
    if (call.run_test_body()) return;
    if constexpr (!Body::implemented) {
      call.answer_not_implemented();
    } else if constexpr (C::form == ResultForm::none) {
      Body::run(call.app(), pass(std::get<I>(values))...);
      call.resolve_null();
    } else {
      auto outcome = Body::run(call.app(), pass(std::get<I>(values))...);
      answer<C>(call, outcome);
    }
  }

  // Where the command runs: synchronous commands inline, unless they read or parse files; the others
  // on the worker pool, or on the blocking pool when their body blocks.
  static constexpr Placement placement() {
    if constexpr (C::mode == ExecutionMode::synchronous) {
      return Placement::inline_call;
    } else if constexpr (C::mode == ExecutionMode::synchronous_file_io) {
      return Placement::blocking;
    } else if constexpr (Body::implemented) {
      return Body::blocking ? Placement::blocking : Placement::workers;
    } else {
      return Placement::workers;
    }
  }
};

// The function of command C's runner, the one function per command.
template <class C>
void run_command(CommandCall& call) {
  using R = Runner<C, typename C::params>;
  R::run(call, std::make_index_sequence<std::tuple_size_v<typename R::Values>>{});
}

// Where command C runs.
template <class C>
inline constexpr Placement placement_of = Runner<C, typename C::params>::placement();

}  // namespace veltra::desktop::bindings::dispatch_detail

// An entry of the list as a command type or a runner when it belongs to the file's area, else nothing.
#define VELTRA_AREA_COMMAND(name_, area_, ...) \
  VELTRA_AREA_##area_(VELTRA_DECLARE_COMMAND)(name_, area_, __VA_ARGS__)
#define VELTRA_AREA_RUNNER(name_, area_, ...) VELTRA_AREA_##area_(VELTRA_DEFINE_RUNNER)(name_)
#define VELTRA_DEFINE_RUNNER(name_)                                                               \
  constinit const CommandRunner runners::name_{#name_, dispatch_detail::placement_of<cmd::name_>, \
                                               &dispatch_detail::run_command<cmd::name_>};

// The types of the commands of the file's area.
#define VELTRA_DECLARE_AREA_COMMANDS()          \
  namespace cmd {                               \
  VELTRA_DESKTOP_COMMANDS(VELTRA_AREA_COMMAND) \
  }
// The runners of the commands of the file's area.
#define VELTRA_DEFINE_AREA_RUNNERS() VELTRA_DESKTOP_COMMANDS(VELTRA_AREA_RUNNER)
