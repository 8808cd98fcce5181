#pragma once
// The outbox: every e-mail, WhatsApp and SMS message the service sends on a studio's behalf,
// recorded before anything else happens, in SQLite and as files under `<data>/outbox/<id>/`
// (message.json and the attachments). E-mails are then delivered over SMTP when a server is
// configured; without one a message stays recorded only. A message is reported "sent" only
// after the SMTP server accepted it.
#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "messages/smtp.hpp"

namespace pelgo::service {

class Database;
class Clock;

struct OutgoingMessage {
  std::string owner_id;
  std::string channel;  // "email", "whatsapp" or "sms"
  std::vector<std::string> recipients;
  std::string subject;
  std::string body;
  std::vector<MailAttachment> attachments;
};

class Outbox {
 public:
  Outbox(Database& db, const Clock& clock, std::filesystem::path folder, std::optional<SmtpSettings> smtp);

  // Records the message, then delivers it. Answers the record ({id, channel, recipients,
  // subject, body, attachments, status, error?, created_at}); status is "recorded" (no SMTP
  // server, or not an e-mail), "sent" or "failed" (with the server's `error`).
  nlohmann::json send(const OutgoingMessage& message);
  // Oldest first; one studio's messages, or all when `owner_id` is empty.
  nlohmann::json list(const std::string& owner_id) const;

 private:
  Database& db_;
  const Clock& clock_;
  std::filesystem::path folder_;
  std::optional<SmtpSettings> smtp_;
};

}  // namespace pelgo::service
