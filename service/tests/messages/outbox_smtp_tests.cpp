// The outbox on a real database and folder: delivery over SMTP to a small SMTP listener on
// 127.0.0.1 run by the test, and the record kept when the server cannot be reached.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>
#include <thread>

#include <fstream>

#include "core/clock.hpp"
#include "money/documents/base64.hpp"
#include "messages/outbox.hpp"
#include "store/database.hpp"
#include "support/test_service.hpp"

namespace pelgo::service::testing {
namespace {

// Accepts one SMTP session and answers every command with success; keeps what it was sent.
class SmtpListener {
 public:
  // The socket listens before the constructor returns, so a client may connect at once and wait in
  // the backlog until serve() accepts it. The port is left at zero, which lets the system choose a
  // free one; getsockname then reads back which it was.
  SmtpListener() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    listen(fd_, 1);
    socklen_t len = sizeof addr;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // Runs on its own thread because the test's thread is busy inside Outbox::send while the
    // conversation takes place.
    session_ = std::async(std::launch::async, [this] { return serve(); });
  }
  ~SmtpListener() {
    // Wakes an accept() that no client ever reached, so serve() returns an empty string. The
    // future from std::async waits for its thread when destroyed, and without this a listener
    // nobody connects to would hang there.
    shutdown(fd_, SHUT_RDWR);
    close(fd_);
  }
  int port() const { return port_; }
  // The whole conversation as the client sent it.
  std::string transcript() { return session_.get(); }

 private:
  // Keeps two buffers: all is the full record that is returned, pending only the bytes not yet
  // handled.
  std::string serve() {
    int c = accept(fd_, nullptr, nullptr);
    if (c < 0) return {};
    auto say = [c](const std::string& line) { (void)!write(c, line.data(), line.size()); };
    say("220 localhost ESMTP test\r\n");
    std::string all, pending;
    bool in_data = false;
    char buf[4096];
    for (ssize_t n; (n = read(c, buf, sizeof buf)) > 0;) {
      all.append(buf, static_cast<std::size_t>(n));
      pending.append(buf, static_cast<std::size_t>(n));
      // One read can bring several commands or only part of one. Complete pieces are handled in
      // turn, and a break leaves the remainder for the next read.
      for (std::size_t end; !pending.empty();) {
        if (in_data) {
          // The mail text ends at a line holding a single dot. For "abc\r\n.\r\n" the match is at
          // 3, and 3 + 5 bytes are removed, marker included.
          if ((end = pending.find("\r\n.\r\n")) == std::string::npos) break;
          pending.erase(0, end + 5);
          in_data = false;
          say("250 queued\r\n");
          continue;
        }
        if ((end = pending.find("\r\n")) == std::string::npos) break;
        std::string line = pending.substr(0, end);
        pending.erase(0, end + 2);
        // A dash after the code says more lines follow, a space marks the last. No extensions are
        // offered, so the client stays with plain SMTP.
        if (line.rfind("EHLO", 0) == 0)
          say("250-localhost\r\n250 OK\r\n");
        else if (line.rfind("DATA", 0) == 0)
          in_data = true, say("354 go on\r\n");
        else if (line.rfind("QUIT", 0) == 0) {
          say("221 bye\r\n");
          close(c);
          return all;
        } else
          say("250 OK\r\n");
      }
    }
    close(c);
    return all;
  }

  int fd_ = -1;
  int port_ = 0;
  // get() can be used once on a future, so transcript() may be called only once per listener. It
  // blocks until the client quits or disconnects.
  std::future<std::string> session_;
};

// Member order matters: outbox is built from the directory, clock and database above it, and is
// destroyed before them.
struct OutboxOn {
  TempDir dir;
  Clock clock;
  Database db{dir.path() / "service.db"};
  Outbox outbox;
  explicit OutboxOn(std::optional<SmtpSettings> smtp)
      : outbox(db, clock, dir.path() / "outbox", std::move(smtp)) {}
};

const std::string kPdf = "%PDF-1.4\n% receipt\n%%EOF\n";

// The subject carries a line break followed by a header name, which the delivery test expects to
// find flattened to two spaces.
OutgoingMessage receipt_mail() {
  return {"owner-1",
          "email",
          {"ada.client@example.com"},
          "Receipt from Owner\r\nBcc: x@evil.example",
          "Thank you for your payment.",
          {{"receipt.pdf", "application/pdf", kPdf}}};
}

TEST(OutboxSmtpTest, AnEmailReachesTheSmtpServerWithItsPdfAndIsRecordedAsSent) {
  SmtpListener smtp;
  OutboxOn box(SmtpSettings{"smtp://127.0.0.1:" + std::to_string(smtp.port()), "studio@example.com"});
  Json record = box.outbox.send(receipt_mail());
  EXPECT_EQ(record["status"], "sent") << record.dump();

  const std::string talk = smtp.transcript();
  EXPECT_NE(talk.find("MAIL FROM:<studio@example.com>"), std::string::npos) << talk;
  EXPECT_NE(talk.find("RCPT TO:<ada.client@example.com>"), std::string::npos) << talk;
  // A line break in the subject cannot add a header.
  EXPECT_NE(talk.find("Subject: Receipt from Owner  Bcc: x@evil.example"), std::string::npos) << talk;
  EXPECT_EQ(talk.find("\r\nBcc:"), std::string::npos) << talk;
  EXPECT_NE(talk.find("application/pdf"), std::string::npos) << talk;
  // Only the first 20 characters, 15 bytes of the PDF, are compared, because a mail may break the
  // encoded text into lines further on.
  EXPECT_NE(talk.find(base64_encode(kPdf).substr(0, 20)), std::string::npos) << talk;

  Json listed = box.outbox.list("owner-1");
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0]["status"], "sent");
  EXPECT_TRUE(box.outbox.list("someone-else").empty());
}

TEST(OutboxSmtpTest, AnUnreachableServerLeavesTheMessageRecordedAsFailed) {
  // The probe's destructor closes the socket at the end of the block, so nothing listens on the
  // port when the outbox connects.
  int closed_port;
  {
    SmtpListener probe;  // a port that was free a moment ago
    closed_port = probe.port();
  }
  OutboxOn box(SmtpSettings{"smtp://127.0.0.1:" + std::to_string(closed_port), "studio@example.com"});
  // The failure comes back as a status in the record and not as an exception, so a caller has to
  // look at it.
  Json record = box.outbox.send(receipt_mail());
  EXPECT_EQ(record["status"], "failed");
  Json listed = box.outbox.list("");
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0]["status"], "failed");
  EXPECT_FALSE(listed[0]["error"].get<std::string>().empty());
  // The message and its attachment are on disk all the same.
  std::ifstream in(listed[0]["attachments"][0]["path"].get<std::string>(), std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), kPdf);
}

TEST(OutboxSmtpTest, WithoutAServerMessagesAreOnlyRecorded) {
  OutboxOn box(std::nullopt);
  EXPECT_EQ(box.outbox.send(receipt_mail())["status"], "recorded");
  // A text message has neither subject nor attachments, yet is listed under its owner beside the
  // email, which makes two.
  OutgoingMessage sms{"owner-1", "sms", {"+2348000000"}, "", "Your booking is confirmed.", {}};
  EXPECT_EQ(box.outbox.send(sms)["status"], "recorded");
  EXPECT_EQ(box.outbox.list("owner-1").size(), 2u);
}

}  // namespace
}  // namespace pelgo::service::testing
