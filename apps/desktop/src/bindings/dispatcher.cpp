// The dispatcher: one runner per command, expanded from the command list, found by exact name.
#include "bindings/dispatcher.hpp"

#include <exception>
#include <expected>
#include <mutex>
#include <optional>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include <fmt/format.h>

#include "bindings/command_bodies.hpp"
#include "bindings/command_list.hpp"
#include "commands/unimplemented_commands.hpp"
#include "veltra/base/json/json_reader.hpp"
#include "veltra/base/logging/log.hpp"

namespace veltra::desktop::bindings {

std::string not_implemented_text(std::string_view command) {
  return fmt::format("NOT_IMPLEMENTED: {} is not available in this build yet", command);
}

namespace {

constexpr std::string_view kLogTarget = "veltra::desktop::bindings";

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

// Reads one parameter into `out`; the failure text as the front end receives it.
template <class C, class P>
std::optional<std::string> read_param(AppContext& app, const bridge::Invoke& invoke, typename Stored<P>::type& out) {
  if constexpr (std::is_same_v<P, App>) {
    out = &app;
  } else if constexpr (std::is_same_v<P, Window> || std::is_same_v<P, Webview>) {
    out = &invoke.sender;
  } else if constexpr (std::is_same_v<P, WebviewWindow>) {
    if (!invoke.sender.is_webview_window) return std::string("current webview is not a WebviewWindow");
    out = &invoke.sender;
  } else if constexpr (P::kind == ParamKind::state) {
    out = app.states->template get<typename P::state_type>();
    if (!out) {
      return fmt::format(
          "state not managed for field `{}` on command `{}`. You must call `.manage()` before using this command",
          P::name, C::name);
    }
  } else {
    using T = typename P::value_type;
    const auto wrapped = [](std::string_view detail) {
      return fmt::format("invalid args `{}` for command `{}`: {}", P::key, C::name, detail);
    };
    if (invoke.raw_bytes_payload) {
      return wrapped(fmt::format("command {} expected a value for key {} but the IPC call used a bytes payload",
                                 C::name, P::key));
    }
    const nlohmann::json* value = nullptr;
    if (invoke.arguments.is_object()) {
      const auto it = invoke.arguments.find(P::key);
      if (it != invoke.arguments.end()) value = &*it;
    }
    if constexpr (IsOptional<T>::value) {
      if (value == nullptr || value->is_null()) {
        out = std::nullopt;
        return std::nullopt;
      }
    }
    if (value == nullptr) return wrapped(fmt::format("command {} missing required key {}", C::name, P::key));
    auto read = base::read_record_from_value<T>(*value);
    if (!read) return wrapped(read.error().text());
    out = std::move(*read);
  }
  return std::nullopt;
}

template <class C, class List>
struct ParamReader;
template <class C, class... P>
struct ParamReader<C, cmd::ParamList<P...>> {
  using Values = std::tuple<typename Stored<P>::type...>;

  // Reads the parameters in declaration order; the first failure ends the reading.
  static std::expected<Values, std::string> read(AppContext& app, const bridge::Invoke& invoke) {
    Values values{};
    std::optional<std::string> failure;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      (void)((failure = read_param<C, P>(app, invoke, std::get<I>(values)), !failure.has_value()) && ...);
    }(std::index_sequence_for<P...>{});
    if (failure) return std::unexpected(std::move(*failure));
    return values;
  }
};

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

// JSON value of a written record or value.
template <class T>
nlohmann::json to_json(const T& value) {
  nlohmann::json parsed = nlohmann::json::parse(base::write_json(value), nullptr, false);
  return parsed.is_discarded() ? nlohmann::json() : parsed;
}

template <class C>
void answer_outcome(bridge::Resolver& resolver, auto&& outcome) {
  if constexpr (C::form == ResultForm::none) {
    resolver.resolve(nullptr);
  } else if constexpr (C::form == ResultForm::plain) {
    resolver.resolve(to_json(outcome));
  } else {
    if (!outcome) {
      if constexpr (std::is_same_v<typename C::error_type, Text>) {
        resolver.reject(outcome.error().message);
      } else {
        resolver.reject(to_json(outcome.error()));
      }
      return;
    }
    if constexpr (std::is_same_v<typename C::success_type, Nothing>) {
      resolver.resolve(nullptr);
    } else {
      resolver.resolve(to_json(*outcome));
    }
  }
}

}  // namespace

struct Dispatcher::Internals {
  using Runner = void (*)(Dispatcher&, bridge::Invoke&);

  // Reads the parameters and runs the body of command C, answering the call once.
  template <class C>
  static void run(Dispatcher& dispatcher, bridge::Invoke& invoke) {
    using Reader = ParamReader<C, typename C::params>;
    using Body = CommandBody<C>;
    static_assert(Body::implemented != commands::is_unimplemented_command(C::name),
                  "a command has a body exactly when it is not in the list of unimplemented commands");
    try {
      auto values = Reader::read(dispatcher.context_, invoke);
      if (!values) {
        invoke.resolver.reject(std::move(values.error()));
        return;
      }
      if (const auto test = dispatcher.options_.test_bodies.find(C::name);
          test != dispatcher.options_.test_bodies.end()) {
        test->second(invoke.arguments, std::move(invoke.resolver));
        return;
      }
      if constexpr (!Body::implemented) {
        invoke.resolver.reject(not_implemented_text(C::name));
      } else if constexpr (C::form == ResultForm::none) {
        std::apply([&](auto&... v) { Body::run(dispatcher.context_, pass(v)...); }, *values);
        answer_outcome<C>(invoke.resolver, 0);
      } else {
        answer_outcome<C>(invoke.resolver,
                         std::apply([&](auto&... v) { return Body::run(dispatcher.context_, pass(v)...); }, *values));
      }
    } catch (const std::exception& e) {
      VELTRA_LOG_ERROR(kLogTarget, "command failed", {{"command", C::name}, {"error", e.what()}});
      invoke.resolver.reject(fmt::format("INTERNAL_ERROR: command {} failed: {}", C::name, e.what()));
    } catch (...) {
      invoke.resolver.reject(fmt::format("INTERNAL_ERROR: command {} failed", C::name));
    }
  }

  // Whether command C runs on the blocking pool when it does not run inline.
  template <class C>
  static constexpr bool uses_blocking_pool() {
    if constexpr (C::mode == ExecutionMode::synchronous_file_io) {
      return true;
    } else if constexpr (CommandBody<C>::implemented) {
      return CommandBody<C>::blocking;
    } else {
      return false;
    }
  }

  // Runs C inline or hands it to its pool.
  template <class C>
  static void dispatch(Dispatcher& dispatcher, bridge::Invoke& invoke) {
    if constexpr (C::mode == ExecutionMode::synchronous) {
      run<C>(dispatcher, invoke);
    } else {
      TaskPool& pool = uses_blocking_pool<C>() ? dispatcher.blocking_ : dispatcher.workers_;
      auto shared = std::make_shared<bridge::Invoke>(std::move(invoke));
      pool.submit(TaskPool::Job{
          [&dispatcher, shared] { run<C>(dispatcher, *shared); },
          [shared](std::string_view reason) {
            if (reason == TaskPool::kQueueFull) {
              shared->resolver.reject(fmt::format(
                  "BUSY: too many calls are waiting; command {} was not run, try again", C::name));
            } else {
              shared->resolver.reject(fmt::format(
                  "APP_SHUTTING_DOWN: command {} was not run because the application is closing", C::name));
            }
          }});
    }
  }

  template <class... C>
  static std::unordered_map<std::string_view, Runner> make_table(CommandTypeList<C...>) {
    std::unordered_map<std::string_view, Runner> table;
    table.reserve(sizeof...(C));
    (table.emplace(C::name, &dispatch<C>), ...);
    return table;
  }

  static const std::unordered_map<std::string_view, Runner>& table() {
    static const auto instance = make_table(AllCommands{});
    return instance;
  }
};

Dispatcher::Dispatcher(AppContext context) : Dispatcher(std::move(context), Options{}) {}

Dispatcher::Dispatcher(AppContext context, Options options)
    : context_(std::move(context)),
      options_(std::move(options)),
      workers_("commands", options_.worker_threads, options_.queue_limit),
      blocking_("blocking", options_.blocking_threads, options_.queue_limit) {}

Dispatcher::~Dispatcher() { shutdown(); }

void Dispatcher::shutdown() {
  workers_.shutdown();
  blocking_.shutdown();
}

void Dispatcher::restrict_window(std::string label, std::set<std::string, std::less<>> allowed) {
  std::unique_lock lock(restrictions_mutex_);
  restrictions_[std::move(label)] = std::move(allowed);
}

bool Dispatcher::handle(bridge::Invoke invoke) {
  const auto& table = Internals::table();
  const auto it = table.find(invoke.command);
  if (it == table.end()) {
    invoke.resolver.release();
    return false;
  }
  const std::string& label = invoke.sender.window_label;
  if (label != kMainWindowLabel && label != kWorkspaceSelectorWindowLabel && label != kQuickPaneWindowLabel &&
      label != kDeveloperWindowLabel) {
    invoke.resolver.reject(
        fmt::format("COMMAND_FORBIDDEN: window `{}` is not a page of this application", label));
    return true;
  }
  {
    std::shared_lock lock(restrictions_mutex_);
    const auto restriction = restrictions_.find(label);
    if (restriction != restrictions_.end() && !restriction->second.contains(invoke.command)) {
      invoke.resolver.reject(
          fmt::format("COMMAND_FORBIDDEN: command {} is not allowed from window `{}`", invoke.command, label));
      return true;
    }
  }
  it->second(*this, invoke);
  return true;
}

bridge::InvokeHandler make_invoke_handler(std::shared_ptr<Dispatcher> dispatcher) {
  return [dispatcher = std::move(dispatcher)](bridge::Invoke invoke) { return dispatcher->handle(std::move(invoke)); };
}

}  // namespace veltra::desktop::bindings
