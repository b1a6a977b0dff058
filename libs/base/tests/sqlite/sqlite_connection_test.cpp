// The SQLite layer on real files: opening by path, connection settings, typed binds and reads,
// the statement cache, transactions and the removal of stale sidecar files.
#include <fstream>
#include <limits>

#include <gtest/gtest.h>

#include "veltra/test_support/database_test_support.hpp"
#include "veltra/test_support/temp_directory.hpp"
#include "veltra/base/sqlite/sqlite.hpp"

namespace veltra::base {
namespace {

using testing::open_or_die;
using testing::query_int;
using testing::query_strings;
using testing::run_script;

TEST(SqliteConnection, OpensPathsWithUrlCharactersLiterally) {
  TempDirectory dir;
  for (std::string_view name : {"a?mode=ro.sqlite", "b#frag.sqlite", "c%20d.sqlite", "sqlite:e.sqlite"}) {
    std::filesystem::path path = dir / name;
    {
      Connection connection = open_or_die(path);
      run_script(connection, "CREATE TABLE t (x INTEGER); INSERT INTO t VALUES (7);");
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(path)) << name;
    Connection again = open_or_die(path, {});
    EXPECT_EQ(query_int(again, "SELECT x FROM t"), 7) << name;
  }
  // Nothing was created under a name cut at the URL characters.
  EXPECT_FALSE(std::filesystem::exists(dir / "a"));
  EXPECT_FALSE(std::filesystem::exists(dir / "b"));
}

TEST(SqliteConnection, MissingFileWithoutCreateFailsWithSqliteText) {
  TempDirectory dir;
  auto connection = Connection::open(dir / "absent.sqlite");
  ASSERT_FALSE(connection);
  EXPECT_EQ(connection.error().message, "unable to open database file");
  EXPECT_FALSE(std::filesystem::exists(dir / "absent.sqlite"));
}

TEST(SqliteConnection, EnforcesForeignKeysWaitsForLocksAndUsesWal) {
  TempDirectory dir;
  Connection connection = open_or_die(dir / "db.sqlite");
  EXPECT_EQ(query_int(connection, "PRAGMA foreign_keys"), 1);
  EXPECT_EQ(query_int(connection, "PRAGMA busy_timeout"), 5000);
  EXPECT_TRUE(connection.wal_enabled());
  EXPECT_EQ(query_strings(connection, "PRAGMA journal_mode"), std::vector<std::string>{"wal"});

  run_script(connection,
             "CREATE TABLE parent (id INTEGER PRIMARY KEY);"
             "CREATE TABLE child (parent_id INTEGER REFERENCES parent(id));");
  auto orphan = connection.execute("INSERT INTO child VALUES (42)");
  ASSERT_FALSE(orphan);
  EXPECT_EQ(orphan.error().message, "FOREIGN KEY constraint failed");
}

TEST(SqliteConnection, KeepsTheJournalWhereWalIsNotAvailableOrNotWanted) {
  Connection memory = open_or_die(":memory:", {});
  EXPECT_FALSE(memory.wal_enabled());
  EXPECT_EQ(query_strings(memory, "PRAGMA journal_mode"), std::vector<std::string>{"memory"});

  TempDirectory dir;
  Connection plain = open_or_die(dir / "plain.sqlite", {.create_if_missing = true, .wal = false});
  EXPECT_FALSE(plain.wal_enabled());
  EXPECT_EQ(query_strings(plain, "PRAGMA journal_mode"), std::vector<std::string>{"delete"});
}

TEST(SqliteConnection, ANonDatabaseFileFailsAtOpen) {
  TempDirectory dir;
  std::ofstream(dir / "notes.txt") << "this is not a database, just some text that is long enough to be read";
  auto connection = Connection::open(dir / "notes.txt");
  ASSERT_FALSE(connection);
  EXPECT_EQ(connection.error().message, "file is not a database");

  std::filesystem::create_directory(dir / "folder.sqlite");
  EXPECT_FALSE(Connection::open(dir / "folder.sqlite", {.create_if_missing = true}));
}

TEST(SqliteStatement, BindsAndReadsEveryType) {
  Connection connection = open_or_die(":memory:", {});
  auto statement = connection.prepare("SELECT ?, ?, ?, ?, ?, ?, ?, ?, ?");
  ASSERT_TRUE(statement) << statement.error().message;
  const float vector[] = {1.0f, -2.5f};
  std::optional<std::int64_t> none;
  std::optional<std::string> some = std::string("opt");
  statement->bind_all(std::numeric_limits<std::int64_t>::min(), 0.25, std::string_view("t\xC3\xA9xt"), true, none,
                      some, Blob{}, std::span<const float>(vector), 7u);
  auto more = statement->step();
  ASSERT_TRUE(more && *more);
  Row row = statement->row();
  EXPECT_EQ(*row.get<std::int64_t>(0), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(*row.get<double>(1), 0.25);
  EXPECT_EQ(*row.get<std::string>(2), "t\xC3\xA9xt");
  EXPECT_EQ(*row.get<bool>(3), true);
  EXPECT_EQ(*row.get<std::optional<std::int64_t>>(4), std::nullopt);
  EXPECT_EQ(*row.get<std::optional<std::string>>(5), "opt");
  auto empty_blob = row.get<std::vector<std::byte>>(6);
  ASSERT_TRUE(empty_blob) << "an empty blob is a blob, not NULL: " << empty_blob.error().message;
  EXPECT_TRUE(empty_blob->empty());
  // Floats are stored as little-endian float32: 1.0f is 00 00 80 3f.
  auto bytes = row.get<std::vector<std::byte>>(7);
  ASSERT_TRUE(bytes);
  ASSERT_EQ(bytes->size(), 8u);
  EXPECT_EQ((*bytes)[2], std::byte{0x80});
  EXPECT_EQ((*bytes)[3], std::byte{0x3f});
  EXPECT_EQ(*row.get<std::vector<float>>(7), (std::vector<float>{1.0f, -2.5f}));
  EXPECT_EQ(*row.get<int>(8), 7);
  EXPECT_EQ(*row.get<double>(8), 7.0);  // an INTEGER reads as REAL
}

TEST(SqliteStatement, ReadErrorsNameTheColumnAndTheProblem) {
  Connection connection = open_or_die(":memory:", {});
  auto statement = connection.prepare(
      "SELECT NULL AS missing, 'x' AS word, 5000000000 AS big, x'0102030405' AS odd, 2 AS flag");
  ASSERT_TRUE(statement);
  ASSERT_TRUE(*statement->step());
  Row row = statement->row();
  struct Case {
    Result<void> read;
    std::string expected;
  };
  auto error_of = [](auto result) -> Result<void> {
    if (result) return {};
    return std::unexpected(result.error());
  };
  const Case cases[] = {
      {error_of(row.get<std::string>(0)), "column 0 (missing) holds NULL; expected TEXT"},
      {error_of(row.get<std::int64_t>("word")), "column 1 (word) holds TEXT; expected INTEGER"},
      {error_of(row.get<std::int32_t>("big")), "column 2 (big) value 5000000000 is out of range for the requested type"},
      {error_of(row.get<std::vector<float>>("odd")), "column 3 (odd) vector blob length 5 is not a multiple of 4"},
      {error_of(row.get<bool>("flag")), "column 4 (flag) value 2 is out of range for the requested type"},
      {error_of(row.get<int>("absent")),
       "no column named absent in the result of: SELECT NULL AS missing, 'x' AS word, 5000000000 AS big, "
       "x'0102030405' AS odd, 2 AS flag"},
      {error_of(row.get<int>(9)), "column index 9 is out of range (the result has 5 columns)"},
  };
  for (const Case& c : cases) {
    ASSERT_FALSE(c.read) << c.expected;
    EXPECT_EQ(c.read.error().message, c.expected);
  }
  using Pair = std::tuple<std::optional<int>, std::string>;
  auto pair = row.columns<std::optional<int>, std::string>();
  ASSERT_TRUE(pair);
  EXPECT_EQ(*pair, (Pair{std::nullopt, "x"}));
}

TEST(SqliteStatement, FetchHelpersAndTheirErrors) {
  Connection connection = open_or_die(":memory:", {});
  run_script(connection, "CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT); INSERT INTO t VALUES (1,'a'),(2,'b');");
  auto missing = connection.query_value<std::string>("SELECT name FROM t WHERE id = ?", 9);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "no rows returned by a query that expected to return at least one row");
  EXPECT_EQ(*connection.query_optional_value<std::string>("SELECT name FROM t WHERE id = ?", 9), std::nullopt);
  EXPECT_EQ(*connection.query_optional_value<std::string>("SELECT name FROM t WHERE id = ?", 2), "b");

  auto all = connection.prepare("SELECT id, name FROM t ORDER BY id");
  ASSERT_TRUE(all);
  auto rows = all->fetch_all([](const Row& row) { return row.columns<std::int64_t, std::string>(); });
  ASSERT_TRUE(rows);
  EXPECT_EQ(rows->size(), 2u);
  // The statement can run again after it finished.
  EXPECT_EQ(all->fetch_all([](const Row& row) { return row.get<std::int64_t>(0); })->size(), 2u);

  auto duplicate = connection.execute("INSERT INTO t VALUES (?, ?)", 1, "again");
  ASSERT_FALSE(duplicate);
  EXPECT_EQ(duplicate.error().message, "UNIQUE constraint failed: t.id");

  auto too_many = connection.execute("INSERT INTO t VALUES (?, ?)", 3, "c", "extra");
  ASSERT_FALSE(too_many);
  EXPECT_EQ(too_many.error().message,
            "parameter index 3 is out of range (the statement has 2 parameters): INSERT INTO t VALUES (?, ?)");
  EXPECT_EQ(query_int(connection, "SELECT COUNT(*) FROM t"), 2);

  auto two = connection.prepare("SELECT 1; SELECT 2");
  ASSERT_FALSE(two);
  auto bad = connection.prepare("SELEC 1");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message, "near \"SELEC\": syntax error");
}

TEST(SqliteStatement, CachedStatementsAreReusedAndNestedUseGetsItsOwn) {
  Connection connection = open_or_die(":memory:", {});
  run_script(connection, "CREATE TABLE t (x INTEGER); INSERT INTO t VALUES (1),(2),(3);");
  constexpr std::string_view sql = "SELECT x FROM t WHERE x >= ? ORDER BY x";
  std::vector<std::int64_t> pairs;
  {
    auto outer = connection.prepare(sql);
    ASSERT_TRUE(outer);
    outer->bind(1, 2);
    auto visited = outer->for_each([&](const Row& row) -> Result<void> {
      // The same SQL while the cached statement is running: an independent statement.
      auto inner = connection.prepare(sql);
      if (!inner) return std::unexpected(inner.error());
      auto count = inner->bind(1, 1).fetch_all([](const Row& r) { return r.get<std::int64_t>(0); });
      if (!count) return std::unexpected(count.error());
      pairs.push_back(*row.get<std::int64_t>(0) * 10 + static_cast<std::int64_t>(count->size()));
      return {};
    });
    ASSERT_TRUE(visited) << visited.error().message;
  }
  EXPECT_EQ(pairs, (std::vector<std::int64_t>{23, 33}));
  // A statement handed back to the cache has lost its bindings.
  auto again = connection.prepare("SELECT ?");
  ASSERT_TRUE(again);
  again->bind(1, 5);
  ASSERT_TRUE(*again->step());
  again = std::move(*connection.prepare("SELECT 1"));
  auto unbound = connection.prepare("SELECT ?");
  ASSERT_TRUE(unbound);
  ASSERT_TRUE(*unbound->step());
  EXPECT_TRUE(unbound->row().is_null(0));
}

TEST(SqliteTransaction, RollsBackUnlessCommitted) {
  TempDirectory dir;
  Connection connection = open_or_die(dir / "db.sqlite");
  run_script(connection, "CREATE TABLE t (x INTEGER);");
  {
    auto transaction = connection.begin();
    ASSERT_TRUE(transaction);
    ASSERT_TRUE(connection.execute("INSERT INTO t VALUES (1)"));
  }
  EXPECT_EQ(query_int(connection, "SELECT COUNT(*) FROM t"), 0);
  {
    auto transaction = connection.begin(TransactionKind::immediate);
    ASSERT_TRUE(transaction);
    ASSERT_TRUE(connection.execute("INSERT INTO t VALUES (2)"));
    ASSERT_TRUE(transaction->commit());
    EXPECT_FALSE(transaction->commit());
  }
  Connection other = open_or_die(dir / "db.sqlite", {});
  EXPECT_EQ(query_int(other, "SELECT x FROM t"), 2);
}

TEST(SqliteTransaction, ImmediateTransactionsExcludeEachOther) {
  TempDirectory dir;
  Connection first = open_or_die(dir / "db.sqlite");
  run_script(first, "CREATE TABLE t (x INTEGER);");
  Connection second = open_or_die(dir / "db.sqlite", {.busy_timeout = std::chrono::milliseconds(50)});
  auto holding = first.begin(TransactionKind::immediate);
  ASSERT_TRUE(holding);
  auto waiting = second.begin(TransactionKind::immediate);
  ASSERT_FALSE(waiting);
  EXPECT_EQ(waiting.error().message, "database is locked");
  // WAL lets the other connection read meanwhile.
  EXPECT_EQ(query_int(second, "SELECT COUNT(*) FROM t"), 0);
  ASSERT_TRUE(holding->commit());
  EXPECT_TRUE(second.begin(TransactionKind::immediate));
}

TEST(SqliteConnection, ClosingWhileStatementsOrTransactionsLiveFailsAndKeepsThemUsable) {
  TempDirectory dir;
  Connection connection = open_or_die(dir / "db.sqlite");
  run_script(connection, "CREATE TABLE t (x INTEGER); INSERT INTO t VALUES (1), (2);");
  const std::string path = (dir / "db.sqlite").string();
  {
    auto cached = connection.prepare("SELECT x FROM t ORDER BY x");  // borrowed from the cache
    auto owned = connection.prepare("SELECT x FROM t ORDER BY x");   // the cached one is busy: its own
    ASSERT_TRUE(cached && owned);
    ASSERT_EQ(cached->step(), Result<bool>(true));
    auto refused = connection.close();
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message,
              "cannot close the database connection to " + path + ": 2 statements are still in use");
    // Both statements still work on the open connection.
    EXPECT_EQ(cached->row().get<int>(0), Result<int>(1));
    ASSERT_EQ(owned->step(), Result<bool>(true));
    EXPECT_EQ(owned->row().get<int>(0), Result<int>(1));
  }
  {
    auto transaction = connection.begin();
    ASSERT_TRUE(transaction);
    auto refused = connection.close();
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message,
              "cannot close the database connection to " + path + ": a transaction is still open");
  }
  EXPECT_TRUE(connection.close());
  // The accessors of a closed connection answer without touching the handle.
  EXPECT_EQ(connection.last_insert_rowid(), 0);
  EXPECT_EQ(connection.changes(), 0);
  EXPECT_TRUE(connection.path().empty());
  EXPECT_FALSE(connection.prepare("SELECT 1"));
  EXPECT_TRUE(connection.close());
}

TEST(SqliteConnection, StatementsAndTransactionsOutliveTheirDroppedConnection) {
  TempDirectory dir;
  std::optional<Statement> statement;
  std::optional<Transaction> transaction;
  {
    Connection connection = open_or_die(dir / "db.sqlite");
    run_script(connection, "CREATE TABLE t (x INTEGER); INSERT INTO t VALUES (5);");
    statement = *connection.prepare("SELECT x FROM t");
    auto begun = connection.begin(TransactionKind::immediate);
    ASSERT_TRUE(begun);
    transaction.emplace(std::move(*begun));
    ASSERT_TRUE(connection.execute("INSERT INTO t VALUES (6)"));
  }
  ASSERT_EQ(statement->step(), Result<bool>(true));
  EXPECT_EQ(statement->row().get<int>(0), Result<int>(5));
  statement.reset();
  transaction.reset();  // rolls back, then the file is closed
  Connection again = open_or_die(dir / "db.sqlite", {});
  EXPECT_EQ(query_int(again, "SELECT count(*) FROM t"), 1);
}

TEST(SqliteConnection, RecreatedFileIgnoresStaleSidecarsOfADeletedOne) {
  TempDirectory dir;
  std::filesystem::path path = dir / "db.sqlite";
  {
    // A database whose last writes are still in its WAL when the files are copied.
    Connection writer = open_or_die(dir / "old.sqlite");
    run_script(writer,
               "PRAGMA wal_autocheckpoint = 0;"
               "CREATE TABLE stale_marker (x INTEGER);"
               "INSERT INTO stale_marker VALUES (1);");
    std::filesystem::copy_file(dir / "old.sqlite-wal", dir / "db.sqlite-wal");
    std::filesystem::copy_file(dir / "old.sqlite-shm", dir / "db.sqlite-shm");
  }
  std::ofstream(dir / "db.sqlite-journal") << "stale hot journal";
  ASSERT_FALSE(std::filesystem::exists(path));

  Connection fresh = open_or_die(path);
  EXPECT_EQ(query_int(fresh, "SELECT COUNT(*) FROM sqlite_master"), 0);
  EXPECT_FALSE(std::filesystem::exists(dir / "db.sqlite-journal"));
  run_script(fresh, "CREATE TABLE fresh (x INTEGER); INSERT INTO fresh VALUES (5);");
  Connection reader = open_or_die(path, {});
  EXPECT_EQ(query_strings(reader, "SELECT name FROM sqlite_master"), std::vector<std::string>{"fresh"});
  auto check = query_strings(reader, "PRAGMA integrity_check");
  EXPECT_EQ(check, std::vector<std::string>{"ok"});
}

TEST(SqliteConnection, AnExistingFileKeepsItsWal) {
  TempDirectory dir;
  std::filesystem::path path = dir / "db.sqlite";
  Connection writer = open_or_die(path);
  run_script(writer, "PRAGMA wal_autocheckpoint = 0; CREATE TABLE t (x INTEGER); INSERT INTO t VALUES (9);");
  ASSERT_TRUE(std::filesystem::exists(dir / "db.sqlite-wal"));
  // Opening with create_if_missing while the file exists must not touch the live WAL.
  Connection reader = open_or_die(path);
  EXPECT_EQ(query_int(reader, "SELECT x FROM t"), 9);
}

TEST(SqliteText, QuotesIdentifiers) {
  EXPECT_EQ(quote_sql_identifier("plain"), "\"plain\"");
  EXPECT_EQ(quote_sql_identifier("we\"ird"), "\"we\"\"ird\"");
  EXPECT_EQ(quote_sql_identifier(""), "\"\"");
}

}  // namespace
}  // namespace veltra::base
