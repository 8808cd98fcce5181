// The service's payments and money arithmetic against the cases the interface is tested
// with (ui/tests/fixtures/booking-arithmetic.json): schedule rows and their walk, allocation
// into buckets, dashboard figures and report sums.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "money/money_figures.hpp"
#include "money/payments_schedule.hpp"
#include "http/http_error.hpp"

namespace pelgo::service::money {
namespace {

using Json = nlohmann::json;

// The case file is parsed on the first call and the one const document is shared by the tests from
// then on. Parsing throws if the file can't be opened, so a wrong path fails the tests instead of
// leaving them with no cases to run.
const Json& cases() {
  static const Json all = [] {
    std::ifstream in(PELGO_ARITHMETIC_CASES);
    return Json::parse(in);
  }();
  return all;
}

// Every key of `expected` is in `actual` with the same value (numbers to the cent); arrays
// have the same length.
void expect_subset(const Json& expected, const Json& actual, const std::string& where) {
  // The check is one-way: a key that is in `actual` but not in `expected` passes, so callers test
  // for unwanted keys themselves. A failed ASSERT leaves just the current call, and the outer
  // loops go on to the other keys.
  if (expected.is_object()) {
    ASSERT_TRUE(actual.is_object()) << where;
    for (auto it = expected.begin(); it != expected.end(); ++it) {
      ASSERT_TRUE(actual.contains(it.key())) << where << "." << it.key() << " missing in " << actual.dump();
      expect_subset(it.value(), actual[it.key()], where + "." + it.key());
    }
  } else if (expected.is_array()) {
    ASSERT_TRUE(actual.is_array()) << where;
    ASSERT_EQ(expected.size(), actual.size()) << where << ": " << actual.dump();
    for (std::size_t i = 0; i < expected.size(); ++i)
      expect_subset(expected[i], actual[i], where + "[" + std::to_string(i) + "]");
  } else if (expected.is_number()) {
    ASSERT_TRUE(actual.is_number()) << where << ": " << actual.dump();
    // The tolerance is half a cent: for an expected 12.34, a result of 12.344 passes and 12.35
    // fails.
    EXPECT_NEAR(expected.get<double>(), actual.get<double>(), 0.005) << where;
  } else {
    EXPECT_EQ(expected, actual) << where;
  }
}

// Runs a call that should be refused and returns its message for comparison. A call that succeeds
// gives "(no error)", which then differs from the expected text. Exceptions other than HttpError
// pass through and fail the test.
std::string error_of(const std::function<void()>& run) {
  try {
    run();
  } catch (const HttpError& e) {
    EXPECT_EQ(e.status, 400);
    return e.what();
  }
  return "(no error)";
}

// Payments, expenses and movements go through the service's own record readers, while bookings,
// categories and buckets are taken over as JSON. `l` is const, so operator[] can't add a missing
// key: each key read here must be in the fixture.
Ledger fixture_ledger(const Json& l) {
  Ledger ledger;
  ledger.today = l["today"];
  for (const Json& p : l["payments"]) ledger.payments.push_back(ledger_payment(p));
  for (const Json& e : l["expenses"]) ledger.expenses.push_back(ledger_expense(e));
  ledger.categories = l["categories"];
  ledger.buckets = l["buckets"];
  for (const Json& m : l["movements"]) ledger.movements.push_back(ledger_movement(m));
  for (const Json& b : l["bookings"]) ledger.bookings.push_back(b);
  return ledger;
}

// An absent key means an empty list, so a case needs to name just the filters it uses.
template <class T>
std::vector<T> strings(const Json& c, const char* key) {
  return c.contains(key) ? c[key].get<std::vector<T>>() : std::vector<T>{};
}

TEST(MoneyArithmetic, ScheduleRowsAndWalkMatchTheSharedCases) {
  for (const Json& c : cases()["schedule"]) {
    SCOPED_TRACE(c["name"].get<std::string>());
    ScheduleWalk walk = booking_schedule(c["booking"], c["today"]);
    Json rows = Json::array();
    for (const auto& r : walk.rows) {
      Json row = {{"label", r.label},
                  {"amount", r.amount},
                  {"settled", r.settled},
                  {"outstanding", r.outstanding},
                  {"overdue", r.overdue}};
      // The key is left out when the row has no due date, so its absence can be compared below.
      if (r.due_date) row["dueDate"] = *r.due_date;
      rows.push_back(row);
    }
    const Json& want = c["expected"];
    expect_subset(want["rows"], rows, "rows");
    // expect_subset ignores extra keys, so a due date on a row that should have none is caught
    // here.
    for (std::size_t i = 0; i < rows.size(); ++i)
      EXPECT_EQ(want["rows"][i].contains("dueDate"), rows[i].contains("dueDate")) << "row " << i;
    EXPECT_EQ(want["anyOverdue"].get<bool>(), walk.any_overdue);
    // A case without nextIndex states that the walk must find no next row.
    if (want.contains("nextIndex")) {
      ASSERT_TRUE(walk.next_index.has_value());
      EXPECT_EQ(want["nextIndex"].get<std::size_t>(), *walk.next_index);
    } else {
      EXPECT_FALSE(walk.next_index.has_value());
    }
  }
}

TEST(MoneyArithmetic, AllocationMatchesTheSharedCases) {
  for (const Json& c : cases()["allocation"]) {
    SCOPED_TRACE(c["name"].get<std::string>());
    if (c.contains("error")) {
      EXPECT_EQ(c["error"], error_of([&] { allocate_payment(c["amount"], c["rules"], c["firstPayment"]); }));
      continue;
    }
    // Arrays are compared by position, so the order of the allocations is checked as well as their
    // amounts.
    Json got = Json::array();
    for (const auto& a : allocate_payment(c["amount"], c["rules"], c["firstPayment"]))
      got.push_back({{"ruleId", a.rule_id}, {"bucketId", a.bucket_id}, {"amount", a.amount}});
    expect_subset(c["expected"], got, "allocation");
  }
}

TEST(MoneyArithmetic, DashboardFiguresMatchTheSharedLedger) {
  const Json& d = cases()["dashboard"];
  Json got = dashboard_figures(fixture_ledger(cases()["ledger"]), {d["range"]["from"], d["range"]["to"]});
  expect_subset(d["expected"], got, "dashboard");
  // Keys the expected figures leave out (no client, no category) are left out here too.
  EXPECT_FALSE(got["clientReceivables"][2].contains("clientId"));
  EXPECT_FALSE(got["spentByCategory"][2].contains("categoryId"));
}

TEST(MoneyArithmetic, ReportSumsMatchTheSharedCases) {
  // One ledger serves all the cases, which differ in range and filter.
  Ledger ledger = fixture_ledger(cases()["ledger"]);
  for (const Json& c : cases()["report"]) {
    SCOPED_TRACE(c["name"].get<std::string>());
    ReportFilter f;
    f.include = strings<std::string>(c, "include");
    f.methods = strings<std::string>(c, "methods");
    f.categories = strings<std::string>(c, "categories");
    f.scope = c.value("scope", "all");
    if (c.contains("clientId")) f.client_id = c["clientId"].get<std::string>();
    DateRange range{c["range"]["from"], c["range"]["to"]};
    if (c.contains("error")) {
      EXPECT_EQ(c["error"], error_of([&] { report_sums(ledger, range, f); }));
      continue;
    }
    Json got = report_sums(ledger, range, f);
    expect_subset(c["expected"], got, "report");
    // Together with the subset check, equal sizes mean that the report has no top-level key beyond
    // the expected ones.
    EXPECT_EQ(c["expected"].size(), got.size());
  }
}

TEST(MoneyArithmetic, BadLedgerRecordsAreRefusedNotSummed) {
  for (const Json& c : cases()["badLedger"]) {
    SCOPED_TRACE(c["name"].get<std::string>());
    // The first record that throws ends the run, and payments are read before expenses, so the
    // expected message belongs to the first bad record in that order.
    EXPECT_EQ(c["error"], error_of([&] {
                for (const Json& p : c["payments"]) ledger_payment(p);
                for (const Json& e : c["expenses"]) ledger_expense(e);
              }));
  }
}

}  // namespace
}  // namespace pelgo::service::money
