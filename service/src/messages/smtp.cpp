/*
 * Sends one mail through libcurl's blocking easy interface and reports the outcome as a string.
 * The recipient list, header list and MIME parts are built first, then a curl handle is pointed at
 * them and the transfer runs. libcurl does not copy the two lists or the MIME tree, so they must
 * stay alive until curl_easy_perform returns.
 */
#include "messages/smtp.hpp"

#include <curl/curl.h>

#include <memory>
#include <new>

namespace pelgo::service {

namespace {

struct CurlDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
  void operator()(curl_mime* m) const { curl_mime_free(m); }
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// Header values must not carry line breaks: a subject could otherwise add headers.
std::string header_value(const std::string& v) {
  // Each break character becomes one space, so "Hi\r\nBcc: x" stays a single line with two spaces
  // before "Bcc".
  std::string out;
  for (char c : v) out += (c == '\r' || c == '\n') ? ' ' : c;
  return out;
}

// A null `list` starts a new one. Callers must go on with the returned head; a null result from
// libcurl means memory ran out.
curl_slist* append(curl_slist* list, const std::string& line) {
  curl_slist* next = curl_slist_append(list, line.c_str());
  if (!next) throw std::bad_alloc();
  return next;
}

}  // namespace

std::string deliver_mail(const SmtpSettings& smtp, const Mail& mail) {
  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) return "could not start the mail transfer";
  CURL* c = curl.get();

  std::unique_ptr<curl_slist, CurlDeleter> rcpt;
  std::string to_header;
  for (const auto& r : mail.to) {
    rcpt.reset(append(rcpt.release(), "<" + header_value(r) + ">"));
    to_header += (to_header.empty() ? "" : ", ") + header_value(r);
  }
  std::unique_ptr<curl_slist, CurlDeleter> headers;
  headers.reset(append(headers.release(), "From: " + header_value(smtp.from)));
  headers.reset(append(headers.release(), "To: " + to_header));
  headers.reset(append(headers.release(), "Subject: " + header_value(mail.subject)));

  // Declared after the curl handle and therefore destroyed before it, the order libcurl asks for.
  std::unique_ptr<curl_mime, CurlDeleter> mime(curl_mime_init(c));
  curl_mimepart* text = curl_mime_addpart(mime.get());
  curl_mime_data(text, mail.text.data(), mail.text.size());
  curl_mime_type(text, "text/plain; charset=utf-8");
  for (const auto& a : mail.attachments) {
    curl_mimepart* part = curl_mime_addpart(mime.get());
    curl_mime_data(part, a.content.data(), a.content.size());
    curl_mime_type(part, a.content_type.c_str());
    curl_mime_filename(part, a.file_name.c_str());
    curl_mime_encoder(part, "base64");
  }

  const std::string from = "<" + header_value(smtp.from) + ">";
  curl_easy_setopt(c, CURLOPT_URL, smtp.url.c_str());
  curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.c_str());
  curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt.get());
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());
  // Stops libcurl from using signals for timeouts, which matters in a process with several
  // threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 10L);
  // Limits the whole transfer in seconds, the connecting phase included.
  curl_easy_setopt(c, CURLOPT_TIMEOUT, 60L);
  CURLcode rc = curl_easy_perform(c);
  return rc == CURLE_OK ? std::string() : curl_easy_strerror(rc);
}

}  // namespace pelgo::service
