// The process-wide structured logger: filter, line format, standard-stream sink and the one installed
// logger. See log.hpp for the line format and the invariants.
#include "veltra/base/logging/log.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <mutex>
#include <utility>

#include <fmt/format.h>
#include <pthread.h>
#include <unistd.h>

#include "veltra/base/time/clock.hpp"

namespace veltra::base::log {
namespace {

constexpr std::string_view kRed = "\x1b[31m";
constexpr std::string_view kReset = "\x1b[0m";
constexpr std::string_view kItalic = "\x1b[3m";
constexpr std::string_view kItalicOff = "\x1b[23m";
constexpr std::string_view kDimmedEquals = "\x1b[2m=\x1b[22m";
constexpr std::string_view kFallbackTimestamp = "1970-01-01 08:00:00.000";
constexpr std::string_view kMessageField = "message";
constexpr std::string_view kHiddenFieldPrefix = "log.";
constexpr std::string_view kWebviewPrefix = "webview:";
// Lines longer than this do not keep their buffer alive on the thread that wrote them.
constexpr std::size_t kKeptBufferCapacity = 64 * 1024;

std::string_view trim_blanks(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r\n\f\v";
  const auto first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(kBlanks);
  return text.substr(first, last - first + 1);
}

// `prefix` matches `target` itself and the targets that continue it after a ':'.
bool target_matches(std::string_view prefix, std::string_view target) {
  if (!target.starts_with(prefix)) return false;
  if (target.size() == prefix.size() || prefix.ends_with(':')) return true;
  return target[prefix.size()] == ':';
}

void append_timestamp(std::string& out, std::chrono::system_clock::time_point when) {
  using namespace std::chrono;
  // Truncate first (floor, so times before 1970 are cut towards the past too), then shift in
  // milliseconds, which cannot overflow for any nanosecond time point.
  const sys_time<milliseconds> shifted = floor<milliseconds>(when) + hours(8);
  const sys_days day = floor<days>(shifted);
  const year_month_day date{day};
  const hh_mm_ss<milliseconds> time{shifted - day};
  const int year = static_cast<int>(date.year());
  if (!date.ok() || year < 0 || year > 9999) {
    out.append(kFallbackTimestamp);
    return;
  }
  fmt::format_to(std::back_inserter(out), "{:04}-{:02}-{:02} {:02}:{:02}:{:02}.{:03}", year,
                 static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), time.hours().count(),
                 time.minutes().count(), time.seconds().count(), time.subseconds().count());
}

// Text in double quotes with the usual escapes; other control characters (C0, DEL and C1) as \u{hex}.
void append_quoted(std::string& out, std::string_view text) {
  out.push_back('"');
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    switch (byte) {
      case '"': out.append("\\\""); continue;
      case '\\': out.append("\\\\"); continue;
      case '\n': out.append("\\n"); continue;
      case '\t': out.append("\\t"); continue;
      case '\r': out.append("\\r"); continue;
      default: break;
    }
    if (byte < 0x20 || byte == 0x7f) {
      fmt::format_to(std::back_inserter(out), "\\u{{{:x}}}", byte);
    } else if (byte == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
      // U+0080..U+009F, encoded as C2 80..C2 9F.
      fmt::format_to(std::back_inserter(out), "\\u{{{:x}}}", static_cast<unsigned char>(text[i + 1]));
      ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  out.push_back('"');
}

void append_value(std::string& out, const Field::Value& value, bool plain_text) {
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::string>) {
          if (plain_text) {
            out.append(v);
          } else {
            append_quoted(out, v);
          }
        } else if constexpr (std::is_same_v<T, bool>) {
          out.append(v ? "true" : "false");
        } else {
          fmt::format_to(std::back_inserter(out), "{}", v);
        }
      },
      value);
}

// Writes all of `data` to `fd`, dropping any failure. SIGPIPE is blocked around the write and the
// one a closed pipe raises is taken back, so a vanished reader never ends the process.
void write_quietly(int fd, std::string_view data) {
  const int saved_errno = errno;
  sigset_t pipe_signal;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  sigset_t previous;
  pthread_sigmask(SIG_BLOCK, &pipe_signal, &previous);

  bool broken_pipe = false;
  while (!data.empty()) {
    const ssize_t written = ::write(fd, data.data(), data.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      broken_pipe = written < 0 && errno == EPIPE;
      break;
    }
    data.remove_prefix(static_cast<std::size_t>(written));
  }
  if (broken_pipe && !sigismember(&previous, SIGPIPE)) {
    const timespec no_wait{};
    while (sigtimedwait(&pipe_signal, nullptr, &no_wait) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  errno = saved_errno;
}

// The installed logger; never replaced or freed once set, so threads still logging at exit are safe.
std::atomic<const Logger*> installed_logger{nullptr};

}  // namespace

std::string_view level_word(Level level) {
  switch (level) {
    case Level::trace: return "TRACE";
    case Level::debug: return "DEBUG";
    case Level::info: return "INFO";
    case Level::warn: return "WARN";
    case Level::error: return "ERROR";
  }
  return "INFO";
}

std::optional<Level> parse_level(std::string_view word) {
  for (Level level : {Level::trace, Level::debug, Level::info, Level::warn, Level::error}) {
    const std::string_view name = level_word(level);
    if (std::ranges::equal(word, name, [](char a, char b) {
          return (a >= 'a' && a <= 'z' ? static_cast<char>(a - 'a' + 'A') : a) == b;
        })) {
      return level;
    }
  }
  return std::nullopt;
}

Filter::Filter(std::vector<Directive> directives) {
  for (auto& directive : directives) set(std::move(directive));
}

Result<Filter> Filter::parse(std::string_view text) {
  Filter filter;
  std::size_t start = 0;
  while (start <= text.size()) {
    const auto comma = text.find(',', start);
    const auto end = comma == std::string_view::npos ? text.size() : comma;
    const std::string_view directive = trim_blanks(text.substr(start, end - start));
    start = end + 1;
    if (directive.empty()) continue;

    const auto equals = directive.find('=');
    const std::string_view target =
        equals == std::string_view::npos ? std::string_view{} : trim_blanks(directive.substr(0, equals));
    const std::string_view word =
        equals == std::string_view::npos ? directive : trim_blanks(directive.substr(equals + 1));
    const auto level = parse_level(word);
    if (!level || (equals != std::string_view::npos && target.empty())) {
      return fail(fmt::format("log filter directive \"{}\" is neither a level nor target=level "
                              "(levels: trace, debug, info, warn, error)",
                              directive));
    }
    filter.set(Directive{std::string(target), *level});
  }
  return filter;
}

Filter Filter::for_desktop(std::optional<std::string_view> variable_value) {
  Filter filter(std::vector<Directive>{{"", Level::info}});
  if (variable_value) {
    if (auto parsed = parse(*variable_value)) filter = std::move(*parsed);
  }
  filter.set(Directive{std::string(kSqlTarget), Level::warn});
  filter.set(Directive{std::string(kSqlQueryTarget), Level::warn});
  return filter;
}

Filter Filter::for_command_line() {
  return Filter(std::vector<Directive>{{"", Level::warn}});
}

void Filter::set(Directive directive) {
  auto same = std::ranges::find(directives_, directive.target, &Directive::target);
  if (same != directives_.end()) {
    *same = std::move(directive);
  } else {
    directives_.push_back(std::move(directive));
  }
  most_verbose_ = std::ranges::min(directives_, {}, &Directive::level).level;
}

bool Filter::enabled(Level level, std::string_view target) const {
  if (!most_verbose_ || level < *most_verbose_) return false;
  const Directive* best = nullptr;
  for (const auto& directive : directives_) {
    const bool matches = directive.target.empty() || target_matches(directive.target, target);
    if (matches && (best == nullptr || directive.target.size() > best->target.size())) best = &directive;
  }
  return best != nullptr && level >= best->level;
}

std::string format_log_timestamp() { return format_log_timestamp(process_clock().wall_now()); }

std::string format_log_timestamp(std::chrono::system_clock::time_point when) {
  std::string text;
  try {
    append_timestamp(text, when);
  } catch (...) {
    return std::string(kFallbackTimestamp);
  }
  return text;
}

void format_log_line(const Event& event, std::string& buffer, const LineStyle& style) {
  format_log_line(event, buffer, style, process_clock().wall_now());
}

void format_log_line(const Event& event, std::string& buffer, const LineStyle& style,
                     std::chrono::system_clock::time_point when) {
  const bool red = style.red_errors && event.level == Level::error;
  if (red) buffer.append(kRed);
  append_timestamp(buffer, when);
  buffer.push_back(' ');
  buffer.append(level_word(event.level));
  buffer.push_back(' ');
  buffer.append(event.target.starts_with(kWebviewPrefix) ? std::string_view("webview") : event.target);
  buffer.push_back(' ');

  bool first = true;
  for (const auto& field : event.fields) {
    if (field.name.starts_with(kHiddenFieldPrefix)) continue;
    if (!first) buffer.push_back(' ');
    first = false;
    if (field.name == kMessageField) {
      append_value(buffer, field.value, true);
      continue;
    }
    if (style.colour) {
      buffer.append(kItalic).append(field.name).append(kItalicOff).append(kDimmedEquals);
    } else {
      buffer.append(field.name).push_back('=');
    }
    append_value(buffer, field.value, false);
  }

  if (red) buffer.append(kReset);
  buffer.push_back('\n');
}

LineSink fd_sink(int fd) {
  // One lock per sink: a long line (beyond the pipe's atomic size) or the rest of a partial write
  // must not be split by another thread's line.
  auto lock = std::make_shared<std::mutex>();
  return [fd, lock](std::string_view line) {
    std::lock_guard guard(*lock);
    write_quietly(fd, line);
  };
}

Logger::Logger(Filter filter, LineStyle style, LineSink sink)
    : filter_(std::move(filter)), style_(style), sink_(std::move(sink)) {}

void Logger::write(const Event& event) const {
  if (!filter_.enabled(event.level, event.target) || !sink_) return;
  // The buffer is moved out while in use, so a sink that logs again gets a fresh one.
  thread_local std::string kept_buffer;
  std::string buffer = std::move(kept_buffer);
  buffer.clear();
  try {
    format_log_line(event, buffer, style_);
    sink_(buffer);
  } catch (...) {
    // Logging never fails its caller; the event is lost.
  }
  if (buffer.capacity() <= kKeptBufferCapacity) kept_buffer = std::move(buffer);
}

void init_logging() {
  if (installed_logger.load(std::memory_order_acquire) != nullptr) return;
  // kFilterVariable views a string literal, so its data is NUL-terminated.
  const char* filter_text = std::getenv(kFilterVariable.data());
  const char* no_color = std::getenv("NO_COLOR");
  const bool colour = no_color == nullptr || *no_color == '\0';
  std::optional<std::string_view> filter_value;
  if (filter_text != nullptr) filter_value = filter_text;
  install_logger(Logger(Filter::for_desktop(filter_value), LineStyle{.colour = colour, .red_errors = true},
                        fd_sink(STDOUT_FILENO)));
}

void init_log_formatter() {
  if (installed_logger.load(std::memory_order_acquire) != nullptr) return;
  install_logger(Logger(Filter::for_command_line(), LineStyle{.colour = false, .red_errors = false},
                        fd_sink(STDERR_FILENO)));
}

bool install_logger(Logger logger) {
  auto* candidate = new Logger(std::move(logger));
  const Logger* expected = nullptr;
  if (!installed_logger.compare_exchange_strong(expected, candidate, std::memory_order_acq_rel)) {
    delete candidate;
    return false;
  }
  return true;
}

bool enabled(Level level, std::string_view target) {
  const Logger* logger = installed_logger.load(std::memory_order_acquire);
  return logger != nullptr && logger->enabled(level, target);
}

void write(const Event& event) {
  if (const Logger* logger = installed_logger.load(std::memory_order_acquire)) logger->write(event);
}

void write(Level level, std::string_view target, std::string_view message, std::initializer_list<Field> fields) {
  const Logger* logger = installed_logger.load(std::memory_order_acquire);
  if (logger == nullptr || !logger->enabled(level, target)) return;
  try {
    std::vector<Field> all;
    all.reserve(fields.size() + 1);
    all.emplace_back(kMessageField, message);
    all.insert(all.end(), fields.begin(), fields.end());
    logger->write(Event{level, target, all});
  } catch (...) {
    // Out of memory while copying the fields: the event is lost.
  }
}

}  // namespace veltra::base::log
