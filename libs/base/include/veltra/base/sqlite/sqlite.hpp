// A thin RAII layer over the SQLite C API, shared by every module that touches a database.
//
// Workload: a `Connection` lives for one operation (open, run its statements, drop). Statements are
// prepared once per connection and cached for its lifetime, so the loops inside an operation (ten
// thousand segment inserts in one transaction) reuse them.
//
// Invariants:
//   - A connection is opened by file path, never by parsing a URL: `?`, `#` and `%` in a path are
//     plain characters.
//   - Every connection enforces foreign keys and waits up to 5 s (by default) for a lock another
//     connection holds. It runs in WAL mode when the file allows it, so the desktop application and
//     the command-line program can read while the other writes; otherwise the file keeps its journal.
//   - A file created anew never inherits stale `-wal`, `-shm` or `-journal` files of a deleted
//     predecessor: they are removed first, under a lock on the directory.
//   - Errors are values carrying SQLite's own message ("UNIQUE constraint failed: tags.name").
//   - A `Transaction` rolls back unless `commit()` succeeded.
//   - A `Statement`, `Row` or `Transaction` must not outlive the connection it came from; a
//     connection is used by one thread at a time.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "veltra/base/errors/result.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace veltra::base {

// Bytes bound as, or read from, a BLOB. When read, the view lasts until the statement steps again.
struct Blob {
  std::span<const std::byte> bytes;
};

struct OpenOptions {
  // Create the file when it does not exist (removing stale sidecar files of a deleted one first).
  bool create_if_missing = false;
  bool read_only = false;
  // How long a statement waits for a lock that another connection holds.
  std::chrono::milliseconds busy_timeout{5000};
  // Switch the file to WAL mode; where that cannot be done the file keeps its journal mode.
  bool wal = true;
};

enum class TransactionKind {
  deferred,   // BEGIN: takes the write lock at the first write
  immediate,  // BEGIN IMMEDIATE: takes the write lock at once
};

namespace sqlite_detail {
template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};
template <class T>
struct result_value {
  using type = T;
  static constexpr bool is_result = false;
};
template <class T>
struct result_value<std::expected<T, Error>> {
  using type = T;
  static constexpr bool is_result = true;
};
template <class>
inline constexpr bool dependent_false = false;
// Per-connection state; its address is stable while the connection lives, even when moved.
struct ConnectionState;
struct CachedStatement;
}  // namespace sqlite_detail

// The current row of a statement. Valid until the statement steps again, is reset or is dropped.
class Row {
 public:
  // Number of columns in the result.
  int column_count() const;
  // Name of column `index` as the statement gives it ("" when out of range).
  std::string_view column_name(int index) const;
  // Index of the column called `name` (exact, case-sensitive), or an error naming it.
  Result<int> column_index(std::string_view name) const;
  // True when column `index` holds NULL.
  bool is_null(int index) const;

  // Reads column `index` (from 0) as T: an integer type (range-checked), bool, double, float,
  // std::string, std::string_view (valid until the next step), Blob, std::vector<std::byte>,
  // std::vector<float> (a little-endian float32 blob), or std::optional of one of them (NULL gives
  // none). A NULL for a non-optional T, or a value of another storage class, is an error that names
  // the column and what was expected. INTEGER values are accepted where REAL is expected.
  template <class T>
  Result<T> get(int index) const;
  // The same, finding the column by name.
  template <class T>
  Result<T> get(std::string_view name) const;
  // Columns 0..N-1 read as the given types.
  template <class... T>
  Result<std::tuple<T...>> columns() const;

 private:
  friend class Statement;
  explicit Row(sqlite3_stmt* stmt) : stmt_(stmt) {}

  Result<void> check_index(int index) const;
  Error column_error(int index, std::string_view problem) const;
  Result<std::int64_t> read_int64(int index) const;
  Result<double> read_double(int index) const;
  Result<std::string_view> read_text(int index) const;
  Result<Blob> read_blob(int index) const;
  Result<std::vector<float>> read_float_vector(int index) const;
  Error integer_range_error(int index, std::int64_t value) const;

  template <class... T, std::size_t... I>
  Result<std::tuple<T...>> columns_impl(std::index_sequence<I...>) const;

  sqlite3_stmt* stmt_;
};

class Connection;

// A prepared statement borrowed from its connection's cache (or owned, when the cached one is in
// use). Dropping it resets it, clears its bindings and hands it back. It keeps its connection's
// handle alive: a connection dropped before its statements closes when the last of them is dropped.
class Statement {
 public:
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  // Binds parameter `index` (from 1). T: integer types, bool, double, float, text (anything
  // convertible to std::string_view), std::nullptr_t, std::nullopt_t, Blob, a span or vector of
  // floats (bound as a little-endian float32 blob), or std::optional of one of them. Values are
  // copied. A failure is kept and returned by the next step; binding resets a statement mid-run.
  template <class T>
  Statement& bind(int index, const T& value);
  // Binds the values to parameters 1..N.
  template <class... A>
  Statement& bind_all(const A&... values);
  // Resets the statement and sets every parameter to NULL.
  void clear_bindings();

  // Runs the statement to its next row: true when a row is ready (read it with `row()`), false when
  // the statement is done, which also resets it for another run. Errors carry SQLite's message.
  Result<bool> step();
  // The row that the last `step()` made ready.
  Row row() const { return Row(stmt_); }
  // Runs the statement to the end, ignoring any rows.
  Result<void> run();

  // Decodes the first row with `decode(const Row&)` (returning R or Result<R>); no row is the error
  // "no rows returned by a query that expected to return at least one row".
  template <class F>
  auto fetch_one(F&& decode);
  // Decodes the first row, or gives none when there is no row.
  template <class F>
  auto fetch_optional(F&& decode);
  // Decodes every row, in order.
  template <class F>
  auto fetch_all(F&& decode);
  // Calls `visit(const Row&)` (returning void or Result<void>) for every row; stops at its error.
  template <class F>
  Result<void> for_each(F&& visit);

  // Makes the statement ready to run again; keeps the bindings.
  void reset();
  // The statement's SQL text.
  std::string_view sql() const;

 private:
  friend class Connection;
  Statement(sqlite3_stmt* stmt, sqlite_detail::CachedStatement* cached,
            std::shared_ptr<sqlite_detail::ConnectionState> owner);

  void bind_null_at(int index);
  void bind_int64_at(int index, std::int64_t value);
  void bind_uint64_at(int index, std::uint64_t value);
  void bind_double_at(int index, double value);
  void bind_text_at(int index, std::string_view value);
  void bind_blob_at(int index, std::span<const std::byte> value);
  void bind_floats_at(int index, std::span<const float> value);
  void prepare_bind();
  void record_bind_result(int index, int rc);
  void finish_run();
  void release();

  sqlite3_stmt* stmt_ = nullptr;
  sqlite_detail::CachedStatement* cached_ = nullptr;  // the cache entry it borrows; null when owned
  std::shared_ptr<sqlite_detail::ConnectionState> owner_;
  std::optional<Error> bind_error_;
  std::chrono::steady_clock::time_point run_started_{};
  bool running_ = false;
};

class Transaction;

// One SQLite connection. Move-only; closing happens when it is dropped (or through `close`).
class Connection {
 public:
  // Opens the file at `path` (taken literally). Errors: SQLite's message, for example "unable to
  // open database file" for a missing file without `create_if_missing`.
  static Result<Connection> open(const std::filesystem::path& path, const OpenOptions& options = {});

  Connection(Connection&& other) noexcept;
  Connection& operator=(Connection&& other) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection();

  // The statement for `sql` (exactly one statement), from this connection's cache.
  Result<Statement> prepare(std::string_view sql);
  // Prepares, binds `params` to 1..N and runs `sql` to the end.
  template <class... A>
  Result<void> execute(std::string_view sql, const A&... params);
  // Runs a script of many statements in order, stopping at the first failure (statements before it
  // stay applied). Statements of a script are not cached.
  Result<void> execute_script(std::string_view script);
  // The first column of the first row as T; no row is an error.
  template <class T, class... A>
  Result<T> query_value(std::string_view sql, const A&... params);
  // The first column of the first row as T, or none when there is no row.
  template <class T, class... A>
  Result<std::optional<T>> query_optional_value(std::string_view sql, const A&... params);

  // Opens a transaction that rolls back unless committed. Errors: SQLite's message (for example
  // "database is locked" when the write lock is not granted within the busy timeout).
  Result<Transaction> begin(TransactionKind kind = TransactionKind::deferred);

  // Row id of the most recent successful INSERT on this connection (0 once closed).
  std::int64_t last_insert_rowid() const;
  // Rows changed by the most recent INSERT, UPDATE or DELETE (0 once closed).
  std::int64_t changes() const;
  // The primary SQLite result code of the most recent failure this connection reported (0 if none).
  int last_error_code() const;
  // True when the file runs in WAL mode on this connection.
  bool wal_enabled() const;
  // The path the connection was opened on (empty once closed).
  const std::filesystem::path& path() const;
  // The raw handle, for what this layer does not cover. Owned by the connection.
  sqlite3* handle() const;

  // Closes now, reporting a failure; the connection is empty afterwards. While a statement or a
  // transaction of this connection is still alive, closing fails ("cannot close the database
  // connection to <path>: 2 statements are still in use") and the connection stays open.
  Result<void> close();

 private:
  friend class Transaction;
  explicit Connection(std::shared_ptr<sqlite_detail::ConnectionState> state);
  static Result<Statement> prepare_in(const std::shared_ptr<sqlite_detail::ConnectionState>& state,
                                      std::string_view sql);

  std::shared_ptr<sqlite_detail::ConnectionState> state_;
};

// An open transaction. Dropping it without a successful `commit()` rolls it back. Like a statement,
// it keeps its connection's handle alive until it ends.
class Transaction {
 public:
  Transaction(Transaction&& other) noexcept;
  Transaction& operator=(Transaction&& other) = delete;
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  ~Transaction();

  // Commits. On failure the transaction stays open and is rolled back when dropped.
  Result<void> commit();
  // Rolls back now.
  Result<void> rollback();

 private:
  friend class Connection;
  explicit Transaction(std::shared_ptr<sqlite_detail::ConnectionState> state);
  void end();
  std::shared_ptr<sqlite_detail::ConnectionState> state_;
};

// `name` as an SQL identifier: double-quoted, with every double quote inside doubled.
std::string quote_sql_identifier(std::string_view name);

// ---- templates ----------------------------------------------------------------------------------

template <class T>
Result<T> Row::get(int index) const {
  if (auto ok = check_index(index); !ok) return std::unexpected(ok.error());
  if constexpr (sqlite_detail::is_optional<T>::value) {
    if (is_null(index)) return T{};
    auto value = get<typename T::value_type>(index);
    if (!value) return std::unexpected(value.error());
    return T{std::move(*value)};
  } else if constexpr (std::is_same_v<T, bool>) {
    auto value = read_int64(index);
    if (!value) return std::unexpected(value.error());
    if (*value != 0 && *value != 1) return std::unexpected(integer_range_error(index, *value));
    return *value == 1;
  } else if constexpr (std::is_integral_v<T>) {
    auto value = read_int64(index);
    if (!value) return std::unexpected(value.error());
    if (!std::in_range<T>(*value)) return std::unexpected(integer_range_error(index, *value));
    return static_cast<T>(*value);
  } else if constexpr (std::is_floating_point_v<T>) {
    auto value = read_double(index);
    if (!value) return std::unexpected(value.error());
    return static_cast<T>(*value);
  } else if constexpr (std::is_same_v<T, std::string_view>) {
    return read_text(index);
  } else if constexpr (std::is_same_v<T, std::string>) {
    auto value = read_text(index);
    if (!value) return std::unexpected(value.error());
    return std::string(*value);
  } else if constexpr (std::is_same_v<T, Blob>) {
    return read_blob(index);
  } else if constexpr (std::is_same_v<T, std::vector<std::byte>>) {
    auto value = read_blob(index);
    if (!value) return std::unexpected(value.error());
    return std::vector<std::byte>(value->bytes.begin(), value->bytes.end());
  } else if constexpr (std::is_same_v<T, std::vector<float>>) {
    return read_float_vector(index);
  } else {
    static_assert(sqlite_detail::dependent_false<T>, "unsupported column type");
  }
}

template <class T>
Result<T> Row::get(std::string_view name) const {
  auto index = column_index(name);
  if (!index) return std::unexpected(index.error());
  return get<T>(*index);
}

template <class... T, std::size_t... I>
Result<std::tuple<T...>> Row::columns_impl(std::index_sequence<I...>) const {
  std::tuple<Result<T>...> values{get<T>(static_cast<int>(I))...};
  std::optional<Error> error;
  auto keep_first_error = [&error](const auto& value) {
    if (!error && !value) error = value.error();
  };
  (keep_first_error(std::get<I>(values)), ...);
  if (error) return std::unexpected(*error);
  return std::tuple<T...>{std::move(*std::get<I>(values))...};
}

template <class... T>
Result<std::tuple<T...>> Row::columns() const {
  return columns_impl<T...>(std::index_sequence_for<T...>{});
}

template <class T>
Statement& Statement::bind(int index, const T& value) {
  prepare_bind();
  if constexpr (sqlite_detail::is_optional<T>::value) {
    if (value) return bind(index, *value);
    bind_null_at(index);
  } else if constexpr (std::is_same_v<T, std::nullptr_t> || std::is_same_v<T, std::nullopt_t>) {
    bind_null_at(index);
  } else if constexpr (std::is_same_v<T, bool>) {
    bind_int64_at(index, value ? 1 : 0);
  } else if constexpr (std::is_integral_v<T> && std::is_unsigned_v<T>) {
    bind_uint64_at(index, static_cast<std::uint64_t>(value));
  } else if constexpr (std::is_integral_v<T>) {
    bind_int64_at(index, static_cast<std::int64_t>(value));
  } else if constexpr (std::is_floating_point_v<T>) {
    bind_double_at(index, static_cast<double>(value));
  } else if constexpr (std::is_same_v<T, Blob>) {
    bind_blob_at(index, value.bytes);
  } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    bind_text_at(index, std::string_view(value));
  } else if constexpr (std::is_convertible_v<const T&, std::span<const float>>) {
    bind_floats_at(index, std::span<const float>(value));
  } else {
    static_assert(sqlite_detail::dependent_false<T>, "unsupported parameter type");
  }
  return *this;
}

template <class... A>
Statement& Statement::bind_all(const A&... values) {
  int index = 0;
  (bind(++index, values), ...);
  (void)index;
  return *this;
}

template <class F>
auto Statement::fetch_one(F&& decode) {
  using Decoded = std::invoke_result_t<F&, const Row&>;
  using Value = typename sqlite_detail::result_value<Decoded>::type;
  static_assert(!std::is_same_v<Value, std::string_view> && !std::is_same_v<Value, Blob>,
                "views into a row do not outlive it: decode into an owning type");
  auto more = step();
  if (!more) return Result<Value>(std::unexpected(more.error()));
  if (!*more) {
    return Result<Value>(std::unexpected(Error{"no rows returned by a query that expected to return at least one row"}));
  }
  Result<Value> value = decode(row());
  reset();
  return value;
}

template <class F>
auto Statement::fetch_optional(F&& decode) {
  using Decoded = std::invoke_result_t<F&, const Row&>;
  using Value = typename sqlite_detail::result_value<Decoded>::type;
  static_assert(!std::is_same_v<Value, std::string_view> && !std::is_same_v<Value, Blob>,
                "views into a row do not outlive it: decode into an owning type");
  using Out = Result<std::optional<Value>>;
  auto more = step();
  if (!more) return Out(std::unexpected(more.error()));
  if (!*more) return Out(std::optional<Value>{});
  Result<Value> value = decode(row());
  reset();
  if (!value) return Out(std::unexpected(value.error()));
  return Out(std::optional<Value>(std::move(*value)));
}

template <class F>
auto Statement::fetch_all(F&& decode) {
  using Decoded = std::invoke_result_t<F&, const Row&>;
  using Value = typename sqlite_detail::result_value<Decoded>::type;
  using Out = Result<std::vector<Value>>;
  std::vector<Value> values;
  for (;;) {
    auto more = step();
    if (!more) return Out(std::unexpected(more.error()));
    if (!*more) break;
    if constexpr (sqlite_detail::result_value<Decoded>::is_result) {
      auto value = decode(row());
      if (!value) {
        reset();
        return Out(std::unexpected(value.error()));
      }
      values.push_back(std::move(*value));
    } else {
      values.push_back(decode(row()));
    }
  }
  return Out(std::move(values));
}

template <class F>
Result<void> Statement::for_each(F&& visit) {
  using Visited = std::invoke_result_t<F&, const Row&>;
  for (;;) {
    auto more = step();
    if (!more) return std::unexpected(more.error());
    if (!*more) return {};
    if constexpr (std::is_void_v<Visited>) {
      visit(row());
    } else {
      auto visited = visit(row());
      if (!visited) {
        reset();
        return std::unexpected(visited.error());
      }
    }
  }
}

template <class... A>
Result<void> Connection::execute(std::string_view sql, const A&... params) {
  auto statement = prepare(sql);
  if (!statement) return std::unexpected(statement.error());
  return statement->bind_all(params...).run();
}

template <class T, class... A>
Result<T> Connection::query_value(std::string_view sql, const A&... params) {
  auto statement = prepare(sql);
  if (!statement) return std::unexpected(statement.error());
  return statement->bind_all(params...).fetch_one([](const Row& row) { return row.get<T>(0); });
}

template <class T, class... A>
Result<std::optional<T>> Connection::query_optional_value(std::string_view sql, const A&... params) {
  auto statement = prepare(sql);
  if (!statement) return std::unexpected(statement.error());
  return statement->bind_all(params...).fetch_optional([](const Row& row) { return row.get<T>(0); });
}

}  // namespace veltra::base
