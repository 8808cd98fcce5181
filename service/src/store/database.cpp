/*
 * Runs SQL on one SQLite connection and returns results as values that no longer depend on it.
 * `query` and `exec` take the lock, get a cached statement with its parameters bound from
 * `prepared`, step it to the end and reset it on the way out. `transaction` keeps the same
 * recursive lock while its body calls them, and `migrate` builds on that to bring the schema up to
 * date. A failed prepare, bind or step throws, and a throw is what makes a transaction undo its
 * work.
 */
#include "store/database.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace pelgo::service {
namespace {

[[noreturn]] void fail(sqlite3* db, const std::string& what) {
  throw std::runtime_error(what + ": " + sqlite3_errmsg(db));
}

void bind(sqlite3* db, sqlite3_stmt* stmt, const std::vector<Value>& args) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    int idx = static_cast<int>(i + 1);
    const Value& v = args[i];
    int rc = SQLITE_OK;
    if (std::holds_alternative<std::nullptr_t>(v))
      rc = sqlite3_bind_null(stmt, idx);
    else if (auto* n = std::get_if<std::int64_t>(&v))
      rc = sqlite3_bind_int64(stmt, idx, *n);
    else if (auto* d = std::get_if<double>(&v))
      rc = sqlite3_bind_double(stmt, idx, *d);
    else {
      const auto& s = std::get<std::string>(v);
      // SQLITE_TRANSIENT makes SQLite copy the text, so `args` may be a temporary.
      rc = sqlite3_bind_text(stmt, idx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK) fail(db, "cannot bind parameter");
  }
}

// Leaves a reused statement ready for the next call however this one ends.
struct ResetOnExit {
  sqlite3_stmt* stmt;
  ~ResetOnExit() {
    // Without the reset a half-read statement would keep its transaction open. Resetting leaves
    // the bindings in place, so they are cleared separately, or a later call with fewer arguments
    // would run with old values.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
  }
};

Value column(sqlite3_stmt* s, int i) {
  switch (sqlite3_column_type(s, i)) {
    case SQLITE_INTEGER:
      return static_cast<std::int64_t>(sqlite3_column_int64(s, i));
    case SQLITE_FLOAT:
      return sqlite3_column_double(s, i);
    case SQLITE_NULL:
      return nullptr;
    default: {
      // Text and blobs both end here. The text call comes first because it may convert the value;
      // the byte count then fits the converted form.
      const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
      return std::string(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(s, i)));
    }
  }
}

}  // namespace

std::string Row::text(std::size_t i) const {
  // An index past the last column throws. Integer 42 reads as "42", but NULL and floating-point
  // values read as an empty string.
  const Value& v = values_.at(i);
  if (auto* s = std::get_if<std::string>(&v)) return *s;
  if (auto* n = std::get_if<std::int64_t>(&v)) return std::to_string(*n);
  return {};
}

std::int64_t Row::integer(std::size_t i) const {
  const Value& v = values_.at(i);
  if (auto* n = std::get_if<std::int64_t>(&v)) return *n;
  // The fraction is cut off, so 3.9 reads as 3; NULL and text, even "12", read as 0.
  if (auto* d = std::get_if<double>(&v)) return static_cast<std::int64_t>(*d);
  return 0;
}

std::optional<std::string> Row::optional_text(std::size_t i) const {
  if (is_null(i)) return std::nullopt;
  return text(i);
}

double Row::number(std::size_t i) const {
  const Value& v = values_.at(i);
  if (auto* d = std::get_if<double>(&v)) return *d;
  if (auto* n = std::get_if<std::int64_t>(&v)) return static_cast<double>(*n);
  return 0;
}

std::optional<double> Row::optional_number(std::size_t i) const {
  if (is_null(i)) return std::nullopt;
  return number(i);
}

namespace {

// SQLite creates its files under the process umask, and gives the -wal and -shm files the
// mode of the database file. Making that file owner-only first keeps all three private.
void create_private(const std::filesystem::path& file) {
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0)
    throw std::runtime_error("cannot create the database " + file.string() + ": " + std::strerror(errno));
  // The mode passed to open counts only for a new file, so an existing one is narrowed here.
  int rc = ::fchmod(fd, 0600);
  ::close(fd);
  if (rc != 0)
    throw std::runtime_error("cannot restrict the database " + file.string() + ": " + std::strerror(errno));
}

}  // namespace

Database::Database(const std::filesystem::path& file) {
  create_private(file);
  if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                      nullptr) != SQLITE_OK) {
    // SQLite can hand out a connection even when opening fails. The message belongs to it and is
    // copied before the close, and a throwing constructor gets no destructor call to close it
    // later.
    std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    throw std::runtime_error("cannot open the database " + file.string() + ": " + msg);
  }
  sqlite3_busy_timeout(db_, 5000);
  exec("PRAGMA journal_mode=WAL");
  // With WAL this cannot corrupt the database; only the last moments before a power cut may be lost.
  exec("PRAGMA synchronous=NORMAL");
  exec("PRAGMA foreign_keys=ON");
  exec(
      "CREATE TABLE IF NOT EXISTS schema_migrations (module TEXT NOT NULL, step INTEGER NOT NULL, "
      "PRIMARY KEY (module, step))");
}

Database::~Database() {
  // sqlite3_close refuses while prepared statements exist, and members are destroyed only after
  // this body, so they are finalized first.
  statements_.clear();
  sqlite3_close(db_);
}

sqlite3_stmt* Database::prepared(const std::string& sql, const std::vector<Value>& args) {
  // Entries are keyed by the exact SQL text and stay until the destructor, so changing values
  // belong in `args`, not in the text.
  auto& slot = statements_[sql];
  if (!slot) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &raw,
                           nullptr) != SQLITE_OK) {
      statements_.erase(sql);
      fail(db_, "cannot prepare statement");
    }
    slot.reset(raw);
  }
  bind(db_, slot.get(), args);
  return slot.get();
}

std::vector<Row> Database::query(const std::string& sql, const std::vector<Value>& args) {
  std::lock_guard lock(mutex_);
  sqlite3_stmt* stmt = prepared(sql, args);
  ResetOnExit reset{stmt};
  std::vector<Row> rows;
  for (;;) {
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) fail(db_, "query failed");
    int n = sqlite3_column_count(stmt);
    std::vector<Value> values;
    values.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) values.push_back(column(stmt, i));
    rows.emplace_back(std::move(values));
  }
  return rows;
}

std::optional<Row> Database::query_one(const std::string& sql, const std::vector<Value>& args) {
  auto rows = query(sql, args);
  if (rows.empty()) return std::nullopt;
  return std::move(rows.front());
}

ExecResult Database::exec(const std::string& sql, const std::vector<Value>& args) {
  std::lock_guard lock(mutex_);
  sqlite3_stmt* stmt = prepared(sql, args);
  ResetOnExit reset{stmt};
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
  }
  if (rc != SQLITE_DONE) fail(db_, "statement failed");
  return {sqlite3_changes(db_), sqlite3_last_insert_rowid(db_)};
}

void Database::transaction(const std::function<void()>& body) {
  std::lock_guard lock(mutex_);
  // A transaction inside another is a savepoint: it undoes only its own part on failure.
  const bool outer = depth_ == 0;
  // IMMEDIATE takes the write lock at the start, so a body that reads and then writes cannot be
  // overtaken by another writer in between. Savepoints can share one name because SQLite picks the
  // innermost.
  exec(outer ? "BEGIN IMMEDIATE" : "SAVEPOINT nested");
  auto undo = [&] {
    if (outer) {
      exec("ROLLBACK");
    } else {
      exec("ROLLBACK TO nested");
      // ROLLBACK TO leaves the savepoint itself open, so it still has to be released.
      exec("RELEASE nested");
    }
  };
  ++depth_;
  try {
    body();
  } catch (...) {
    --depth_;
    undo();
    throw;
  }
  --depth_;
  try {
    exec(outer ? "COMMIT" : "RELEASE nested");
  } catch (...) {
    undo();
    throw;
  }
}

void Database::migrate(const Migration& m) {
  transaction([&] {
    auto done =
        query_one("SELECT COALESCE(MAX(step), 0) FROM schema_migrations WHERE module = ?", {m.module});
    // Recorded steps count from 1 and the vector from 0: with 2 of 4 steps recorded, the loop
    // starts at index 2, which is step 3. New steps must therefore be added at the end.
    for (std::size_t step = static_cast<std::size_t>(done->integer(0)); step < m.steps.size(); ++step) {
      // A step may hold several statements; `prepared` would compile only the first.
      if (sqlite3_exec(db_, m.steps[step].c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(db_, "migration " + m.module + " step " + std::to_string(step + 1) + " failed");
      exec("INSERT INTO schema_migrations (module, step) VALUES (?, ?)",
           {m.module, static_cast<std::int64_t>(step + 1)});
    }
  });
}

}  // namespace pelgo::service
