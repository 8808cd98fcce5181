/*
 * Builds the money report by walking the ledger once per chosen section and filling two outputs
 * side by side: a list of document blocks for the PDF and a table for that section's CSV. Row
 * figures come from the ledger, while the totals come from money::report_sums, called with the
 * same range and filter. The sections keep the order of the code, whatever the order in the
 * filter's include list. The PDF is rendered last, once the blocks of every chosen section are
 * collected.
 */
#include "money/documents/money_report.hpp"

#include <cstdio>

#include "money/payments_schedule.hpp"
#include "money/documents/money_text.hpp"
#include "money/documents/pdf_document.hpp"
#include "money/documents/receipt.hpp"

namespace pelgo::service {

namespace {

using Json = nlohmann::json;

// Plain digits for the CSV, without symbol or grouping: 1234.5 becomes 1234.50, where format_money
// would group the thousands.
std::string number_text(double x) {
  char text[48];
  std::snprintf(text, sizeof text, "%.2f", x);
  return text;
}

std::string label_of(const Json& labels, const char* kind, const std::optional<std::string>& id,
                     const char* fallback) {
  // Both contains tests must come before the lookups, because operator[] on a const Json requires
  // the key to exist. A missing id, kind or entry gives the fallback.
  if (id && labels.contains(kind) && labels[kind].contains(*id)) return labels[kind][*id].get<std::string>();
  return fallback;
}

bool chosen(const ReportRequest& r, const char* section) {
  for (const auto& s : r.filter.include)
    if (s == section) return true;
  return false;
}

struct Csv {
  std::string text;
  // Fields go through csv_field here, so callers pass raw text and must not quote it themselves.
  void row(std::initializer_list<std::string> fields) {
    bool first = true;
    for (const auto& f : fields) {
      text += (first ? "" : ",") + csv_field(f);
      first = false;
    }
    text += "\r\n";
  }
};

}  // namespace

std::string csv_field(const std::string& text) {
  std::string t = text;
  // The prefix is added before the quoting test, so both can apply: =1,2 first becomes '=1,2 and
  // is then wrapped in quotes for its comma.
  if (!t.empty() && (t[0] == '=' || t[0] == '+' || t[0] == '-' || t[0] == '@')) t = "'" + t;
  if (t.find_first_of(",\"\r\n") == std::string::npos) return t;
  std::string quoted = "\"";
  // A quote inside a quoted field is doubled, so a"b is written as "a""b".
  for (char c : t) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

std::vector<ReportFile> money_report_files(const money::Ledger& l, const ReportRequest& r,
                                           const Json& labels) {
  using K = DocumentBlock::Kind;
  const Json sums = money::report_sums(l, r.range, r.filter);
  auto money_text = [&](double x) { return format_money(x, r.currency); };
  const std::string span = r.range.from + "-to-" + r.range.to;
  std::vector<ReportFile> files;
  std::vector<DocumentBlock> doc = {
      {K::Title, "Money report"},
      {K::Text, r.studio_name},
      {K::Text, r.range.from + " to " + r.range.to + " · cash basis · " + r.currency}};
  // Does nothing when CSV files were not asked for; the sections still run, since their blocks
  // feed the PDF.
  auto add_csv = [&](const char* name, const Csv& csv) {
    if (r.csv) files.push_back({std::string(name) + "-" + span + ".csv", "text/csv", csv.text});
  };

  if (chosen(r, "income")) {
    Csv csv;
    csv.row({"date", "client", "booking", "method", "amount"});
    doc.push_back({K::Heading, "Money in"});
    for (const auto& p : money::report_payments(l, r.range, r.filter)) {
      const std::string client = label_of(labels, "clients", p.client_id, "");
      const std::string booking = label_of(labels, "bookings", p.booking_id, "");
      csv.row({p.paid_on, client, booking, p.method, number_text(p.amount)});
      doc.push_back({K::Row,
                     p.paid_on + "  " + booking + (client.empty() ? "" : " · " + client) + " · " +
                         method_label(p.method),
                     money_text(p.amount)});
    }
    doc.push_back({K::Total, "Total money in", money_text(sums["income"]["total"])});
    add_csv("money-in", csv);
  }
  if (chosen(r, "expenses")) {
    Csv csv;
    csv.row({"date", "category", "scope", "amount"});
    doc.push_back({K::Heading, "Money out"});
    for (const auto& e : money::report_expenses(l, r.range, r.filter)) {
      const std::string category = label_of(labels, "categories", e.category_id, "Uncategorized");
      csv.row({e.occurred_on, category, e.scope, number_text(e.amount)});
      doc.push_back({K::Row, e.occurred_on + "  " + category, money_text(e.amount)});
    }
    doc.push_back({K::Total, "Total money out", money_text(sums["expenses"]["total"])});
    add_csv("money-out", csv);
  }
  if (chosen(r, "outstanding")) {
    Csv csv;
    csv.row({"booking", "client", "due_date", "overdue", "amount_due"});
    doc.push_back({K::Heading, "Still owed"});
    // Receivables are judged as of l.today, not by the report's range. Bookings with nothing to
    // report are skipped, and a client filter also drops those whose client differs.
    for (const Json& b : l.bookings) {
      auto owed = money::receivable_of(b, l.today);
      if (!owed || (r.filter.client_id && owed->client_id != r.filter.client_id)) continue;
      csv.row({owed->booking_label, owed->client_name.value_or(""), owed->due_date.value_or(""),
               owed->is_overdue ? "yes" : "no", number_text(owed->amount_due)});
      doc.push_back({K::Row, owed->booking_label + (owed->is_overdue ? " · overdue" : ""),
                     money_text(owed->amount_due)});
    }
    doc.push_back({K::Total, "Total still owed", money_text(sums["outstanding"]["total"])});
    add_csv("still-owed", csv);
  }
  if (chosen(r, "buckets")) {
    Csv csv;
    csv.row({"bucket", "balance"});
    doc.push_back({K::Heading, "Set-aside buckets"});
    // Balances are listed as the ledger holds them; the range reaches this section only through
    // the sums below. A bucket lacking a name or balance shows as "Bucket" or 0.
    for (const Json& b : l.buckets) {
      csv.row({b.value("name", "Bucket"), number_text(b.value("balance", 0.0))});
      doc.push_back({K::Row, b.value("name", "Bucket"), money_text(b.value("balance", 0.0))});
    }
    doc.push_back({K::Row, "Added in the period", money_text(sums["buckets"]["credited"])});
    doc.push_back({K::Row, "Withdrawn in the period", money_text(sums["buckets"]["withdrawn"])});
    doc.push_back({K::Total, "Total set aside", money_text(sums["buckets"]["balance"])});
    add_csv("buckets", csv);
  }
  // Inserted at the front, so the PDF comes before the CSV files when both are asked for.
  if (r.pdf)
    files.insert(files.begin(),
                 ReportFile{"money-report-" + span + ".pdf", "application/pdf", render_pdf(doc)});
  return files;
}

}  // namespace pelgo::service
