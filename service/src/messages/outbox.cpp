/*
 * Keeps each outgoing message as a folder of files plus one row in SQLite, and hands e-mails to
 * deliver_mail when SMTP settings were given. Outbox::send writes the attachments and
 * message.json, inserts the row and only then tries delivery, whose outcome goes back into both
 * the row and the file. Outbox::list reads the rows through row_json into the same JSON shape that
 * send answers. The constructor passes the table's schema to the database before either method can
 * run.
 */
#include "messages/outbox.hpp"

#include <fstream>

#include "core/clock.hpp"
#include "core/ids.hpp"
#include "store/database.hpp"

namespace pelgo::service {

namespace {

using Json = nlohmann::json;

void write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failed open also leaves the stream in a failed state, so this one test covers both opening
  // and writing.
  if (!out) throw std::runtime_error("could not write " + path.string());
}

// A stored attachment name: the given name's last path part, without control characters.
std::string safe_name(const std::string& name, std::size_t index) {
  std::string base = std::filesystem::path(name).filename().string();
  std::string out;
  for (char c : base) out += (static_cast<unsigned char>(c) < 0x20 || c == '/' || c == '\\') ? '_' : c;
  if (out.empty() || out == "." || out == "..") out = "attachment";
  // The position keeps equal names apart: two files called scan.pdf become 1-scan.pdf and
  // 2-scan.pdf. The prefix also stops an attachment from taking the name message.json.
  return std::to_string(index + 1) + "-" + out;
}

Json row_json(const Row& r) {
  // The indexes follow the column order of the SELECT in Outbox::list, where error is 8 and
  // created_at is 9; change both together.
  Json j = {{"id", r.text(0)},
            {"owner_id", r.text(1)},
            {"channel", r.text(2)},
            {"recipients", Json::parse(r.text(3))},
            {"subject", r.text(4)},
            {"body", r.text(5)},
            {"attachments", Json::parse(r.text(6))},
            {"status", r.text(7)},
            {"created_at", iso8601_utc(r.integer(9))}};
  if (auto e = r.optional_text(8)) j["error"] = *e;
  return j;
}

}  // namespace

Outbox::Outbox(Database& db, const Clock& clock, std::filesystem::path folder,
               std::optional<SmtpSettings> smtp)
    : db_(db), clock_(clock), folder_(std::move(folder)), smtp_(std::move(smtp)) {
  db_.migrate(
      {"outbox",
       {"CREATE TABLE outbox_messages (id TEXT PRIMARY KEY, owner_id TEXT NOT NULL, channel TEXT NOT NULL, "
        "recipients TEXT NOT NULL, subject TEXT NOT NULL, body TEXT NOT NULL, attachments TEXT NOT NULL, "
        "status TEXT NOT NULL, error TEXT, created_at INTEGER NOT NULL)",
        "CREATE INDEX outbox_messages_owner ON outbox_messages(owner_id, created_at)"}});
}

Json Outbox::send(const OutgoingMessage& m) {
  const std::string id = new_id();
  const std::filesystem::path dir = folder_ / id;
  std::filesystem::create_directories(dir);
  Json attachments = Json::array();
  for (std::size_t i = 0; i < m.attachments.size(); ++i) {
    const auto& a = m.attachments[i];
    const std::string stored = safe_name(a.file_name, i);
    write_file(dir / stored, a.content);
    attachments.push_back({{"file_name", a.file_name},
                           {"content_type", a.content_type},
                           {"size", a.content.size()},
                           {"path", (dir / stored).string()}});
  }
  const std::int64_t now = clock_.now_ms();
  Json record = {{"id", id},
                 {"owner_id", m.owner_id},
                 {"channel", m.channel},
                 {"recipients", m.recipients},
                 {"subject", m.subject},
                 {"body", m.body},
                 {"attachments", attachments},
                 {"status", "recorded"},
                 {"created_at", iso8601_utc(now)}};
  write_file(dir / "message.json", record.dump(2));
  // The row goes in after the files, so an exception while writing them leaves no row behind.
  db_.exec(
      "INSERT INTO outbox_messages (id, owner_id, channel, recipients, subject, body, attachments, status, "
      "created_at) VALUES (?, ?, ?, ?, ?, ?, ?, 'recorded', ?)",
      {id, m.owner_id, m.channel, Json(m.recipients).dump(), m.subject, m.body, attachments.dump(), now});

  // Other channels, and e-mail without SMTP settings, end here and keep the status "recorded".
  if (m.channel != "email" || !smtp_) return record;
  std::string error = deliver_mail(*smtp_, {m.recipients, m.subject, m.body, m.attachments});
  record["status"] = error.empty() ? "sent" : "failed";
  if (!error.empty()) record["error"] = error;
  // On success the error column is set to NULL, which makes row_json leave the key out.
  db_.exec("UPDATE outbox_messages SET status = ?, error = ? WHERE id = ?",
           {record["status"].get<std::string>(), error.empty() ? Value(nullptr) : Value(error), id});
  // Opening the file again replaces its content, so it shows the same status as the row.
  write_file(dir / "message.json", record.dump(2));
  return record;
}

// The id is bound twice: once for the test that lets an empty id match every row, once for the
// owner match. rowid settles the order of messages created in the same millisecond.
Json Outbox::list(const std::string& owner_id) const {
  Json out = Json::array();
  for (const Row& r :
       db_.query("SELECT id, owner_id, channel, recipients, subject, body, attachments, status, error, "
                 "created_at FROM outbox_messages WHERE ? = '' OR owner_id = ? ORDER BY created_at, rowid",
                 {owner_id, owner_id}))
    out.push_back(row_json(r));
  return out;
}

}  // namespace pelgo::service
