#pragma once
// One SQLite database shared by every module. Calls are serialised on one connection;
// `transaction` holds the lock across several statements.
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace pelgo::service {

using Value = std::variant<std::nullptr_t, std::int64_t, double, std::string>;

class Row {
 public:
  explicit Row(std::vector<Value> values) : values_(std::move(values)) {}
  std::string text(std::size_t i) const;
  std::int64_t integer(std::size_t i) const;
  bool is_null(std::size_t i) const { return std::holds_alternative<std::nullptr_t>(values_.at(i)); }
  std::optional<std::string> optional_text(std::size_t i) const;
  double number(std::size_t i) const;
  std::optional<double> optional_number(std::size_t i) const;

 private:
  std::vector<Value> values_;
};

struct ExecResult {
  int changes = 0;
  std::int64_t last_id = 0;
};

// A named list of schema steps; each step runs once, in order, and is recorded.
struct Migration {
  std::string module;
  std::vector<std::string> steps;
};

class Database {
 public:
  explicit Database(const std::filesystem::path& file);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  std::vector<Row> query(const std::string& sql, const std::vector<Value>& args = {});
  std::optional<Row> query_one(const std::string& sql, const std::vector<Value>& args = {});
  ExecResult exec(const std::string& sql, const std::vector<Value>& args = {});
  // Transactions nest (inner ones are savepoints).
  void transaction(const std::function<void()>& body);
  // Applies the steps of `m` that this database has not run yet.
  void migrate(const Migration& m);

 private:
  struct StatementDeleter {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
  };
  using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;
  // A prepared statement for `sql` with `args` bound, reused across calls (the lock must be held).
  sqlite3_stmt* prepared(const std::string& sql, const std::vector<Value>& args);

  sqlite3* db_ = nullptr;
  std::recursive_mutex mutex_;
  int depth_ = 0;  // open transactions, guarded by mutex_
  std::map<std::string, Statement> statements_;
};

}  // namespace pelgo::service
