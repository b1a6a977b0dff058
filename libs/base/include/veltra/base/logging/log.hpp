// Veltra's process-wide structured logger.
//
// Every event has a level, a target (the writer's module path, always under `veltra`, e.g.
// `veltra::base::config_store`) and an ordered list of fields; the field named `message` holds the
// event's text. An event that passes the filter becomes one line:
//
//   2025-01-31 07:30:00.999 INFO veltra::base::config_store opened store path="/home/u/x" keys=3
//
// Invariants:
//   - One logger per process, installed once (`init_logging` for the desktop application,
//     `init_log_formatter` for the command-line program); a later install is a no-op and events
//     written before the first one are lost. The installed logger and its filter never change.
//   - The filter is consulted before anything about the event is formatted; the `VELTRA_LOG_*` macros
//     do not even evaluate the message and fields of a disabled event.
//   - Each line is formatted into a per-thread buffer and handed to the sink in one piece (one
//     write(2) for the standard streams), so lines of different threads never interleave. Write
//     failures are dropped silently.
// Workload: many threads, a few to a few thousand lines a second; disabled events cost one level
// comparison in the common case.
#pragma once

#include <chrono>
#include <concepts>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "veltra/base/errors/result.hpp"

namespace veltra::base::log {

// Least to most severe. A directive's level is the most verbose level it lets through.
enum class Level : std::uint8_t { trace, debug, info, warn, error };

// The SQL access layer's root target and its per-statement query target; both are capped at WARN.
inline constexpr std::string_view kSqlTarget = "veltra::sql";
inline constexpr std::string_view kSqlQueryTarget = "veltra::sql::query";

// The environment variable that holds the desktop application's filter directives.
inline constexpr std::string_view kFilterVariable = "VELTRA_LOG";

// "TRACE", "DEBUG", "INFO", "WARN" or "ERROR".
std::string_view level_word(Level level);

// The level named by `word`, case-insensitively ("info", "WARN"); nullopt for anything else.
std::optional<Level> parse_level(std::string_view word);

// One (name, value) pair of an event. Text values are printed quoted with escapes, numbers and
// booleans plain; the `message` field is printed as its plain text; names starting with "log." are
// never printed. A field owns its name and value.
struct Field {
  using Value = std::variant<std::string, std::int64_t, std::uint64_t, double, bool>;

  std::string name;
  Value value;

  Field(std::string_view field_name, std::string_view text) : name(field_name), value(std::string(text)) {}
  Field(std::string_view field_name, const char* text) : name(field_name), value(std::string(text)) {}
  // Only a real bool: pointers and other types must not silently become booleans.
  template <class T>
    requires std::same_as<T, bool>
  Field(std::string_view field_name, T flag) : name(field_name), value(flag) {}
  template <std::signed_integral T>
    requires(!std::same_as<T, bool>)
  Field(std::string_view field_name, T number) : name(field_name), value(static_cast<std::int64_t>(number)) {}
  template <std::unsigned_integral T>
    requires(!std::same_as<T, bool>)
  Field(std::string_view field_name, T number) : name(field_name), value(static_cast<std::uint64_t>(number)) {}
  template <std::floating_point T>
  Field(std::string_view field_name, T number) : name(field_name), value(static_cast<double>(number)) {}

  bool operator==(const Field&) const = default;
};

// One event as the line writer sees it; borrows its target and fields for the call.
struct Event {
  Level level = Level::info;
  std::string_view target;
  std::span<const Field> fields;
};

// One filter directive: events of `target` (or of every target when it is empty) pass up to `level`.
struct Directive {
  std::string target;
  Level level = Level::info;

  bool operator==(const Directive&) const = default;
};

// An ordered set of directives; the most specific matching directive decides and an event that no
// directive matches does not pass. A target directive matches its own target and the targets that
// continue it after a ':' (`veltra::sql` matches `veltra::sql::query`, not `veltra::sqlite`;
// `webview` matches `webview:app.js:3`); a longer target is more specific than a shorter one, any
// target more specific than a bare level. Targets compare case-sensitively.
class Filter {
 public:
  // No directives: nothing passes.
  Filter() = default;
  // Later directives replace earlier ones for the same target.
  explicit Filter(std::vector<Directive> directives);

  // Parses comma-separated directives, each a bare level or `target=level` (levels
  // case-insensitive, blanks around directives ignored, empty directives skipped). Fails with a text
  // naming the first directive that does not parse.
  static Result<Filter> parse(std::string_view text);

  // The desktop application's filter for the value of `VELTRA_LOG` (nullopt when it is not set):
  // its directives when all parse (an empty value gives none), otherwise the single bare "info";
  // then both SQL targets at WARN, replacing directives for the same targets.
  static Filter for_desktop(std::optional<std::string_view> variable_value);

  // The command-line program's filter: warnings and errors of every target.
  static Filter for_command_line();

  // Adds `directive`, replacing a directive for the same target.
  void set(Directive directive);

  // Whether an event of `level` and `target` passes.
  bool enabled(Level level, std::string_view target) const;

  const std::vector<Directive>& directives() const { return directives_; }

 private:
  std::vector<Directive> directives_;
  // The most verbose level any directive lets through; anything below it is rejected at once.
  std::optional<Level> most_verbose_;
};

// How the line writer styles a line.
struct LineStyle {
  // Field names italic and the "=" after them dimmed.
  bool colour = true;
  // The whole ERROR line in red.
  bool red_errors = true;
};

// The current time (the wall time of `process_clock()`) at the fixed offset UTC+08:00 as
// "YYYY-MM-DD HH:MM:SS.mmm" (23 characters), the fraction cut to whole milliseconds;
// "1970-01-01 08:00:00.000" if the time cannot be formatted.
std::string format_log_timestamp();
// The same for the time `when`.
std::string format_log_timestamp(std::chrono::system_clock::time_point when);

// Appends `event` as one line (line feed included) to `buffer`, stamped with the current time of
// `process_clock()`.
void format_log_line(const Event& event, std::string& buffer, const LineStyle& style = {});
// The same, stamped with `when`.
void format_log_line(const Event& event, std::string& buffer, const LineStyle& style,
                     std::chrono::system_clock::time_point when);

// Receives each complete line; must not throw. Called from any logging thread.
using LineSink = std::function<void(std::string_view line)>;

// A sink that writes each line to `fd` with one write(2) (continued only after a partial write),
// one line at a time. Failures, a closed pipe included, are dropped without raising SIGPIPE.
LineSink fd_sink(int fd);

// A filter, a line style and a sink. Shared by all threads; immutable after construction.
class Logger {
 public:
  Logger(Filter filter, LineStyle style, LineSink sink);

  bool enabled(Level level, std::string_view target) const { return filter_.enabled(level, target); }

  // Formats `event` and hands the line to the sink when the event passes the filter.
  void write(const Event& event) const;

  const Filter& filter() const { return filter_; }
  const LineStyle& style() const { return style_; }

 private:
  Filter filter_;
  LineStyle style_;
  LineSink sink_;
};

// Desktop mode: filter from `VELTRA_LOG` (Filter::for_desktop), colour unless `NO_COLOR` is set to a
// non-empty value, ERROR lines red, lines to standard output. No-op when a logger is installed.
void init_logging();

// Command-line mode: warnings and errors only, no colour codes at all, lines to standard error.
// No-op when a logger is installed.
void init_log_formatter();

// Installs `logger` as the process-wide logger for the rest of the process. Returns false (and
// drops `logger`) when one is already installed.
bool install_logger(Logger logger);

// Whether the process-wide logger would print an event of `level` and `target`; false before init.
bool enabled(Level level, std::string_view target);

// Logs `event` through the process-wide logger; dropped before init or when filtered out.
void write(const Event& event);

// Logs an event whose fields are `message` followed by `fields`, in that order.
void write(Level level, std::string_view target, std::string_view message,
           std::initializer_list<Field> fields = {});

}  // namespace veltra::base::log

// VELTRA_LOG_INFO(target, message[, {{"name", value}, ...}]) and its siblings: check the filter
// first, so the message and fields of a disabled event are never built.
#define VELTRA_LOG_EVENT(level, target, ...)                      \
  do {                                                            \
    if (::veltra::base::log::enabled((level), (target))) {        \
      ::veltra::base::log::write((level), (target), __VA_ARGS__); \
    }                                                             \
  } while (false)
#define VELTRA_LOG_TRACE(target, ...) VELTRA_LOG_EVENT(::veltra::base::log::Level::trace, target, __VA_ARGS__)
#define VELTRA_LOG_DEBUG(target, ...) VELTRA_LOG_EVENT(::veltra::base::log::Level::debug, target, __VA_ARGS__)
#define VELTRA_LOG_INFO(target, ...) VELTRA_LOG_EVENT(::veltra::base::log::Level::info, target, __VA_ARGS__)
#define VELTRA_LOG_WARN(target, ...) VELTRA_LOG_EVENT(::veltra::base::log::Level::warn, target, __VA_ARGS__)
#define VELTRA_LOG_ERROR(target, ...) VELTRA_LOG_EVENT(::veltra::base::log::Level::error, target, __VA_ARGS__)
