// The RAII layer over the SQLite C API: connections with their statement cache, statements, rows
// and transactions. See sqlite.hpp for the invariants.
#include "veltra/base/sqlite/sqlite.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include <fmt/core.h>

#include "sqlite/sqlite_internal.hpp"
#include "veltra/base/logging/log.hpp"

namespace veltra::base {

namespace {

// Statements that run longer than this are logged as warnings.
constexpr auto slow_statement_threshold = std::chrono::seconds(1);
// A connection caches at most this many statements; further ones are prepared for one use.
constexpr std::size_t statement_cache_limit = 256;

void log_sqlite_message(void*, int code, const char* message) {
  log::Level level = log::Level::debug;
  if ((code & 0xff) == SQLITE_WARNING) level = log::Level::warn;
  if ((code & 0xff) == SQLITE_NOTICE) level = log::Level::info;
  log::write(level, log::kSqlTarget, fmt::format("sqlite ({}): {}", code, message ? message : ""));
}

struct StringHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

const char* storage_class_name(int type) {
  switch (type) {
    case SQLITE_INTEGER:
      return "INTEGER";
    case SQLITE_FLOAT:
      return "REAL";
    case SQLITE_TEXT:
      return "TEXT";
    case SQLITE_BLOB:
      return "BLOB";
    default:
      return "NULL";
  }
}

std::string os_error_text(int error) { return std::strerror(error); }

// Creates an empty database file at `path` when none exists, after removing sidecar files that a
// deleted predecessor left behind: SQLite would otherwise replay a stale WAL or hot journal into
// the new file. The directory lock makes the check, the removal and the creation one step for every
// process that follows this rule, so no process removes the live WAL of a file another one created.
void create_fresh_database_file(const std::filesystem::path& path) {
  struct stat info{};
  if (::lstat(path.c_str(), &info) == 0 || errno != ENOENT) return;
  std::filesystem::path directory = path.parent_path();
  if (directory.empty()) directory = ".";
  int dir_fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0) return;  // SQLite's own open reports the problem
  while (::flock(dir_fd, LOCK_EX) != 0 && errno == EINTR) {
  }
  if (::lstat(path.c_str(), &info) != 0 && errno == ENOENT) {
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
      std::string sidecar = path.string() + suffix;
      if (::unlink(sidecar.c_str()) == 0) {
        log::write(log::Level::info, log::kSqlTarget,
                fmt::format("Removed stale {} left by a deleted database before recreating it", sidecar));
      } else if (errno != ENOENT) {
        log::write(log::Level::warn, log::kSqlTarget,
                fmt::format("Could not remove stale {}: {}", sidecar, os_error_text(errno)));
      }
    }
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) ::close(fd);
  }
  ::flock(dir_fd, LOCK_UN);
  ::close(dir_fd);
}

}  // namespace

void ensure_sqlite_initialized() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Fails harmlessly when something initialised SQLite earlier; its log then stays unrouted.
    sqlite3_config(SQLITE_CONFIG_LOG, log_sqlite_message, nullptr);
    sqlite3_initialize();
  });
}

// ---- connection state ---------------------------------------------------------------------------

namespace sqlite_detail {

struct CachedStatement {
  sqlite3_stmt* stmt = nullptr;
  bool in_use = false;
};

struct ConnectionState {
  sqlite3* db = nullptr;
  std::filesystem::path path;
  bool wal = false;
  int last_error_code = 0;
  int statements_in_use = 0;   // live Statement objects that use `db`
  int open_transactions = 0;   // live Transaction objects
  std::unordered_map<std::string, std::unique_ptr<CachedStatement>, StringHash, std::equal_to<>> cache;

  ConnectionState() = default;
  ConnectionState(const ConnectionState&) = delete;
  ConnectionState& operator=(const ConnectionState&) = delete;
  ~ConnectionState() {
    for (auto& [sql, entry] : cache) sqlite3_finalize(entry->stmt);
    cache.clear();
    if (db) sqlite3_close_v2(db);
  }

  // The error of the call that just failed on this connection, with SQLite's message.
  Error failure() {
    last_error_code = sqlite3_errcode(db) & 0xff;
    return Error{sqlite3_errmsg(db)};
  }
};

}  // namespace sqlite_detail

using sqlite_detail::CachedStatement;
using sqlite_detail::ConnectionState;

Connection::Connection(std::shared_ptr<ConnectionState> state) : state_(std::move(state)) {}
Connection::Connection(Connection&& other) noexcept = default;
Connection& Connection::operator=(Connection&& other) noexcept = default;
Connection::~Connection() = default;

Result<Connection> Connection::open(const std::filesystem::path& path, const OpenOptions& options) {
  ensure_sqlite_initialized();
  if (path.empty()) return fail("unable to open database file: the path is empty");
  bool in_memory = path == ":memory:";
  if (options.create_if_missing && !options.read_only && !in_memory) create_fresh_database_file(path);

  int flags = SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
  if (options.read_only) {
    flags |= SQLITE_OPEN_READONLY;
  } else {
    flags |= SQLITE_OPEN_READWRITE;
    if (options.create_if_missing) flags |= SQLITE_OPEN_CREATE;
  }
  auto state = std::make_shared<ConnectionState>();
  state->path = path;
  int rc = sqlite3_open_v2(path.c_str(), &state->db, flags, nullptr);
  if (rc != SQLITE_OK) {
    std::string message = state->db ? sqlite3_errmsg(state->db) : sqlite3_errstr(rc);
    return fail(std::move(message));
  }
  sqlite3_busy_timeout(state->db, static_cast<int>(options.busy_timeout.count()));
  Connection connection(std::move(state));

  if (auto on = connection.execute("PRAGMA foreign_keys = ON"); !on) return std::unexpected(on.error());
  // Reading the journal mode reads the file's header, so a path that is no database (a directory,
  // another kind of file) fails here rather than at the caller's first statement.
  auto mode = connection.query_value<std::string>("PRAGMA journal_mode");
  if (!mode) return std::unexpected(mode.error());
  if (options.wal && !options.read_only && !in_memory && *mode != "wal") {
    auto switched = connection.query_value<std::string>("PRAGMA journal_mode = WAL");
    if (!switched) {
      log::write(log::Level::warn, log::kSqlTarget,
              fmt::format("WAL journal could not be enabled for {}, keeping journal mode {}: {}", path.string(),
                          *mode, switched.error().message));
    } else if (*switched != "wal") {
      log::write(log::Level::warn, log::kSqlTarget,
              fmt::format("WAL journal is not available for {}, keeping journal mode {}", path.string(), *switched));
      mode = std::move(switched);
    } else {
      mode = std::move(switched);
    }
  }
  connection.state_->wal = *mode == "wal";
  return connection;
}

Result<Statement> Connection::prepare(std::string_view sql) {
  if (!state_) return fail("the connection is closed");
  return prepare_in(state_, sql);
}

Result<Statement> Connection::prepare_in(const std::shared_ptr<ConnectionState>& owner, std::string_view sql) {
  ConnectionState& state = *owner;
  auto found = state.cache.find(sql);
  if (found != state.cache.end() && !found->second->in_use) {
    found->second->in_use = true;
    return Statement(found->second->stmt, found->second.get(), owner);
  }
  sqlite3_stmt* stmt = nullptr;
  const char* tail = nullptr;
  int rc = sqlite3_prepare_v3(state.db, sql.data(), static_cast<int>(sql.size()),
                              found == state.cache.end() ? SQLITE_PREPARE_PERSISTENT : 0, &stmt, &tail);
  if (rc != SQLITE_OK) return std::unexpected(state.failure());
  if (stmt == nullptr) return fail(fmt::format("no statement in SQL text: {}", sql));
  std::string_view rest(tail, static_cast<std::size_t>(sql.data() + sql.size() - tail));
  if (rest.find_first_not_of(" \t\r\n;") != std::string_view::npos) {
    sqlite3_finalize(stmt);
    return fail(fmt::format("more than one statement in SQL text (use execute_script): {}", sql));
  }
  if (found == state.cache.end() && state.cache.size() < statement_cache_limit) {
    auto entry = std::make_unique<CachedStatement>();
    entry->stmt = stmt;
    entry->in_use = true;
    CachedStatement* cached = entry.get();
    state.cache.emplace(std::string(sql), std::move(entry));
    return Statement(stmt, cached, owner);
  }
  return Statement(stmt, nullptr, owner);
}

Result<void> Connection::execute_script(std::string_view script) {
  if (!state_) return fail("the connection is closed");
  const char* next = script.data();
  const char* end = script.data() + script.size();
  while (next < end) {
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(state_->db, next, static_cast<int>(end - next), &stmt, &tail);
    if (rc != SQLITE_OK) return std::unexpected(state_->failure());
    next = tail;
    if (stmt == nullptr) continue;  // white space or a comment
    Statement statement(stmt, nullptr, state_);
    if (auto ran = statement.run(); !ran) return ran;
  }
  return {};
}

Result<Transaction> Connection::begin(TransactionKind kind) {
  if (!state_) return fail("the connection is closed");
  if (!sqlite3_get_autocommit(state_->db)) return fail("cannot start a transaction within a transaction");
  auto begun = execute(kind == TransactionKind::immediate ? "BEGIN IMMEDIATE" : "BEGIN");
  if (!begun) return std::unexpected(begun.error());
  return Transaction(state_);
}

std::int64_t Connection::last_insert_rowid() const { return state_ ? sqlite3_last_insert_rowid(state_->db) : 0; }
std::int64_t Connection::changes() const { return state_ ? sqlite3_changes64(state_->db) : 0; }
int Connection::last_error_code() const { return state_ ? state_->last_error_code : 0; }
bool Connection::wal_enabled() const { return state_ && state_->wal; }
const std::filesystem::path& Connection::path() const {
  static const std::filesystem::path closed;
  return state_ ? state_->path : closed;
}
sqlite3* Connection::handle() const { return state_ ? state_->db : nullptr; }

Result<void> Connection::close() {
  if (!state_) return {};
  // Finalising a statement that a live Statement still uses would leave it pointing at freed memory.
  if (state_->statements_in_use > 0 || state_->open_transactions > 0) {
    std::string in_use;
    if (state_->statements_in_use > 0) {
      in_use = fmt::format("{} statement{} still in use", state_->statements_in_use,
                           state_->statements_in_use == 1 ? " is" : "s are");
    } else {
      in_use = "a transaction is still open";
    }
    return fail(fmt::format("cannot close the database connection to {}: {}", state_->path.string(), in_use));
  }
  for (auto& [sql, entry] : state_->cache) {
    sqlite3_finalize(entry->stmt);
    entry->stmt = nullptr;
  }
  state_->cache.clear();
  int rc = sqlite3_close(state_->db);
  if (rc != SQLITE_OK) {
    // Statements still borrowed keep the handle busy; it closes once they are finalised.
    Error error{sqlite3_errmsg(state_->db)};
    sqlite3_close_v2(state_->db);
    state_->db = nullptr;
    state_.reset();
    return std::unexpected(std::move(error));
  }
  state_->db = nullptr;
  state_.reset();
  return {};
}

// ---- statements ---------------------------------------------------------------------------------

Statement::Statement(sqlite3_stmt* stmt, CachedStatement* cached, std::shared_ptr<ConnectionState> owner)
    : stmt_(stmt), cached_(cached), owner_(std::move(owner)) {
  ++owner_->statements_in_use;
}

Statement::Statement(Statement&& other) noexcept
    : stmt_(std::exchange(other.stmt_, nullptr)),
      cached_(std::exchange(other.cached_, nullptr)),
      owner_(std::move(other.owner_)),
      bind_error_(std::move(other.bind_error_)),
      run_started_(other.run_started_),
      running_(std::exchange(other.running_, false)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    release();
    stmt_ = std::exchange(other.stmt_, nullptr);
    cached_ = std::exchange(other.cached_, nullptr);
    owner_ = std::move(other.owner_);
    bind_error_ = std::move(other.bind_error_);
    run_started_ = other.run_started_;
    running_ = std::exchange(other.running_, false);
  }
  return *this;
}

Statement::~Statement() { release(); }

void Statement::release() {
  if (!stmt_) return;
  finish_run();
  sqlite3_reset(stmt_);
  if (cached_) {
    sqlite3_clear_bindings(stmt_);
    cached_->in_use = false;
  } else {
    sqlite3_finalize(stmt_);
  }
  stmt_ = nullptr;
  cached_ = nullptr;
  --owner_->statements_in_use;
  owner_.reset();
}

std::string_view Statement::sql() const { return stmt_ ? sqlite3_sql(stmt_) : ""; }

void Statement::finish_run() {
  if (!running_) return;
  running_ = false;
  auto elapsed = std::chrono::steady_clock::now() - run_started_;
  if (elapsed >= slow_statement_threshold) {
    log::write(log::Level::warn, log::kSqlQueryTarget,
            fmt::format("slow statement ({} ms): {}",
                        std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count(), sql()));
  }
}

void Statement::reset() {
  finish_run();
  sqlite3_reset(stmt_);
}

void Statement::clear_bindings() {
  reset();
  sqlite3_clear_bindings(stmt_);
  bind_error_.reset();
}

void Statement::prepare_bind() {
  if (sqlite3_stmt_busy(stmt_)) reset();
}

void Statement::record_bind_result(int index, int rc) {
  if (rc == SQLITE_OK || bind_error_) return;
  if (rc == SQLITE_RANGE) {
    bind_error_ = Error{fmt::format("parameter index {} is out of range (the statement has {} parameters): {}",
                                    index, sqlite3_bind_parameter_count(stmt_), sql())};
  } else {
    bind_error_ = Error{fmt::format("failed to bind parameter {}: {}", index, sqlite3_errstr(rc))};
  }
}

void Statement::bind_null_at(int index) { record_bind_result(index, sqlite3_bind_null(stmt_, index)); }

void Statement::bind_int64_at(int index, std::int64_t value) {
  record_bind_result(index, sqlite3_bind_int64(stmt_, index, value));
}

void Statement::bind_uint64_at(int index, std::uint64_t value) {
  if (!std::in_range<std::int64_t>(value)) {
    if (!bind_error_) {
      bind_error_ = Error{fmt::format("parameter {} value {} does not fit a signed 64-bit integer", index, value)};
    }
    return;
  }
  bind_int64_at(index, static_cast<std::int64_t>(value));
}

void Statement::bind_double_at(int index, double value) {
  record_bind_result(index, sqlite3_bind_double(stmt_, index, value));
}

void Statement::bind_text_at(int index, std::string_view value) {
  record_bind_result(index, sqlite3_bind_text64(stmt_, index, value.data(), value.size(), SQLITE_TRANSIENT,
                                                SQLITE_UTF8));
}

void Statement::bind_blob_at(int index, std::span<const std::byte> value) {
  // A zero-length blob is still a blob, not NULL.
  static constexpr std::byte empty{};
  const void* data = value.empty() ? &empty : value.data();
  record_bind_result(index, sqlite3_bind_blob64(stmt_, index, data, value.size(), SQLITE_TRANSIENT));
}

void Statement::bind_floats_at(int index, std::span<const float> value) {
  if constexpr (std::endian::native == std::endian::little) {
    bind_blob_at(index, std::as_bytes(value));
  } else {
    std::vector<std::uint32_t> words(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) words[i] = std::byteswap(std::bit_cast<std::uint32_t>(value[i]));
    bind_blob_at(index, std::as_bytes(std::span<const std::uint32_t>(words)));
  }
}

Result<bool> Statement::step() {
  if (bind_error_) {
    Error error = std::move(*bind_error_);
    bind_error_.reset();
    return std::unexpected(std::move(error));
  }
  if (!running_) {
    running_ = true;
    run_started_ = std::chrono::steady_clock::now();
  }
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) {
    reset();
    return false;
  }
  Error error = owner_->failure();
  reset();
  return std::unexpected(std::move(error));
}

Result<void> Statement::run() {
  for (;;) {
    auto more = step();
    if (!more) return std::unexpected(more.error());
    if (!*more) return {};
  }
}

// ---- rows ---------------------------------------------------------------------------------------

int Row::column_count() const { return sqlite3_column_count(stmt_); }

std::string_view Row::column_name(int index) const {
  const char* name = sqlite3_column_name(stmt_, index);
  return name ? name : "";
}

Result<int> Row::column_index(std::string_view name) const {
  int count = column_count();
  for (int i = 0; i < count; ++i) {
    if (column_name(i) == name) return i;
  }
  return fail(fmt::format("no column named {} in the result of: {}", name, sqlite3_sql(stmt_)));
}

bool Row::is_null(int index) const { return sqlite3_column_type(stmt_, index) == SQLITE_NULL; }

Result<void> Row::check_index(int index) const {
  if (index < 0 || index >= column_count()) {
    return fail(fmt::format("column index {} is out of range (the result has {} columns)", index, column_count()));
  }
  return {};
}

Error Row::column_error(int index, std::string_view problem) const {
  return Error{fmt::format("column {} ({}) {}", index, column_name(index), problem)};
}

Error Row::integer_range_error(int index, std::int64_t value) const {
  return column_error(index, fmt::format("value {} is out of range for the requested type", value));
}

Result<std::int64_t> Row::read_int64(int index) const {
  int type = sqlite3_column_type(stmt_, index);
  if (type != SQLITE_INTEGER) {
    return std::unexpected(
        column_error(index, fmt::format("holds {}; expected INTEGER", storage_class_name(type))));
  }
  return sqlite3_column_int64(stmt_, index);
}

Result<double> Row::read_double(int index) const {
  int type = sqlite3_column_type(stmt_, index);
  if (type != SQLITE_FLOAT && type != SQLITE_INTEGER) {
    return std::unexpected(column_error(index, fmt::format("holds {}; expected REAL", storage_class_name(type))));
  }
  return sqlite3_column_double(stmt_, index);
}

Result<std::string_view> Row::read_text(int index) const {
  int type = sqlite3_column_type(stmt_, index);
  if (type != SQLITE_TEXT) {
    return std::unexpected(column_error(index, fmt::format("holds {}; expected TEXT", storage_class_name(type))));
  }
  const unsigned char* text = sqlite3_column_text(stmt_, index);
  int size = sqlite3_column_bytes(stmt_, index);
  return std::string_view(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
}

Result<Blob> Row::read_blob(int index) const {
  int type = sqlite3_column_type(stmt_, index);
  if (type != SQLITE_BLOB) {
    return std::unexpected(column_error(index, fmt::format("holds {}; expected BLOB", storage_class_name(type))));
  }
  const void* data = sqlite3_column_blob(stmt_, index);
  int size = sqlite3_column_bytes(stmt_, index);
  return Blob{std::span<const std::byte>(static_cast<const std::byte*>(data), static_cast<std::size_t>(size))};
}

Result<std::vector<float>> Row::read_float_vector(int index) const {
  auto blob = read_blob(index);
  if (!blob) return std::unexpected(blob.error());
  std::size_t size = blob->bytes.size();
  if (size % sizeof(float) != 0) {
    return std::unexpected(column_error(index, fmt::format("vector blob length {} is not a multiple of 4", size)));
  }
  std::vector<float> values(size / sizeof(float));
  if (size != 0) std::memcpy(values.data(), blob->bytes.data(), size);
  if constexpr (std::endian::native != std::endian::little) {
    for (float& value : values) value = std::bit_cast<float>(std::byteswap(std::bit_cast<std::uint32_t>(value)));
  }
  return values;
}

// ---- transactions -------------------------------------------------------------------------------

Transaction::Transaction(std::shared_ptr<ConnectionState> state) : state_(std::move(state)) {
  ++state_->open_transactions;
}

Transaction::Transaction(Transaction&& other) noexcept : state_(std::move(other.state_)) {}

void Transaction::end() {
  --state_->open_transactions;
  state_.reset();
}

Transaction::~Transaction() {
  if (!state_) return;
  if (auto rolled_back = rollback(); !rolled_back) {
    log::write(log::Level::warn, log::kSqlTarget,
            fmt::format("Failed to roll back an abandoned transaction: {}", rolled_back.error().message));
  }
}

Result<void> Transaction::commit() {
  if (!state_) return fail("the transaction has already ended");
  {
    auto statement = Connection::prepare_in(state_, "COMMIT");
    if (!statement) return std::unexpected(statement.error());
    if (auto committed = statement->run(); !committed) return committed;
  }
  end();
  return {};
}

Result<void> Transaction::rollback() {
  if (!state_) return fail("the transaction has already ended");
  std::shared_ptr<ConnectionState> state = state_;
  end();
  // SQLite rolls back by itself after some errors (a full disk, an I/O error); nothing is left then.
  if (sqlite3_get_autocommit(state->db)) return {};
  auto statement = Connection::prepare_in(state, "ROLLBACK");
  if (!statement) return std::unexpected(statement.error());
  return statement->run();
}

std::string quote_sql_identifier(std::string_view name) {
  std::string quoted;
  quoted.reserve(name.size() + 2);
  quoted += '"';
  for (char c : name) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

}  // namespace veltra::base
