#pragma once
// E-mail delivery over SMTP with libcurl: one message with text and attachments.
#include <string>
#include <vector>

namespace pelgo::service {

struct MailAttachment {
  std::string file_name;
  std::string content_type;
  std::string content;  // bytes
};

struct SmtpSettings {
  std::string url;   // smtp://host:port or smtps://…; credentials may sit in the URL
  std::string from;  // envelope and header sender
};

struct Mail {
  std::vector<std::string> to;
  std::string subject;
  std::string text;
  std::vector<MailAttachment> attachments;
};

// The server's refusal or the transfer's failure as text; empty when the server accepted it.
std::string deliver_mail(const SmtpSettings& smtp, const Mail& mail);

}  // namespace pelgo::service
