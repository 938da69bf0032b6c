/*
 * Plays the server side of an SMTP conversation and keeps what was said for the test to inspect.
 * Serve reads a command at a time, answers with a scripted reply if one matches and with a
 * standard one otherwise, and sends through Say, which also records each reply line. Transcript,
 * messages, scripts and credentials are shared with the test's thread under mutex_. That mutex is
 * not recursive, so it must be released before Say or Note is called, as both lock it. The records
 * accumulate over all connections of one server.
 */
#include "tests/support/net/FakeSmtpServer.h"

#include <openssl/ssl.h>
#include <strings.h>

#include "foundation/codecs/LBase64.h"

namespace tessary::test {

namespace {

std::string Decode(const std::string& text) {
    LByteBuffer bytes;
    std::size_t n = Base64Decode(text.c_str(), text.size(), &bytes);
    return std::string(reinterpret_cast<const char*>(bytes.data), n);
}

// Ignores case, so "quit" matches "QUIT". A line shorter than the prefix does not match, because
// the comparison meets the line's terminating zero.
bool StartsWith(const std::string& line, const std::string& prefix) {
    return strncasecmp(line.c_str(), prefix.c_str(), prefix.size()) == 0;
}

}  // namespace

// Both TLS modes need the context, and it must exist before Start lets the thread serve a
// connection.
FakeSmtpServer::FakeSmtpServer(Security security, ServerCertificate certificate) : security_(security) {
    if (security_ != Security::Plain) context_ = TestCa::Get().NewServerContext(certificate);
    Start();
}

FakeSmtpServer::~FakeSmtpServer() {
    Stop();
    if (context_ != nullptr) SSL_CTX_free(context_);
}

// Entries are appended, not replaced. Serve takes the last one that matches, so a later script
// overrides an earlier one with the same prefix.
void FakeSmtpServer::SetReply(const std::string& commandPrefix, const std::string& reply) {
    std::lock_guard<std::mutex> lock(mutex_);
    replies_.emplace_back(commandPrefix, reply);
}

void FakeSmtpServer::SetCredentials(const std::string& user, const std::string& password) {
    std::lock_guard<std::mutex> lock(mutex_);
    user_ = user;
    password_ = password;
}

std::vector<std::string> FakeSmtpServer::Transcript() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return transcript_;
}

std::vector<std::string> FakeSmtpServer::Messages() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return messages_;
}

std::vector<std::string> FakeSmtpServer::LinesUnderTls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return underTls_;
}

void FakeSmtpServer::Note(const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex_);
    transcript_.push_back(line);
    // Only received lines count here; replies sent under TLS appear in the transcript alone.
    if (tls_ && line.rfind("C: ", 0) == 0) underTls_.push_back(line);
}

// Records each line of the reply, then sends it all with the final CR LF. "250-a\r\n250 b" gives
// two transcript lines. A reply that already ended in CR LF would add an empty third one and send
// a blank line. Recording first means that a client holding the reply can already find it in the
// transcript.
bool FakeSmtpServer::Say(ServerConnection& connection, const std::string& reply) {
    std::size_t start = 0;
    while (start <= reply.size()) {
        std::size_t end = reply.find("\r\n", start);
        if (end == std::string::npos) end = reply.size();
        Note("S: " + reply.substr(start, end - start));
        start = end + 2;
    }
    return connection.Write(reply + "\r\n");
}

void FakeSmtpServer::Serve(ServerConnection& connection) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The flag describes the current connection only, so a second client starts as plain
        // again.
        tls_ = false;
    }
    auto startTls = [&] {
        if (!connection.AcceptTls(context_)) return false;
        // The lock is taken after the handshake, so a slow client does not block the test's
        // getters. The marker is pushed directly because Note would lock the same mutex again.
        std::lock_guard<std::mutex> lock(mutex_);
        tls_ = true;
        transcript_.push_back("-- TLS --");
        return true;
    };
    // With implicit TLS the handshake precedes the greeting; with STARTTLS the greeting goes out
    // in plain text.
    if (security_ == Security::ImplicitTls && !startTls()) return;
    if (!Say(connection, "220 fake.test ESMTP")) return;
    std::string line;
    while (connection.ReadLine(line)) {
        Note("C: " + line);
        std::string scripted;
        bool hasScript = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            for (const auto& [prefix, reply] : replies_) {
                if (StartsWith(line, prefix)) {
                    // There is no break here, so that the last matching entry wins. The reply is
                    // copied because Say runs after the lock is released.
                    scripted = reply;
                    hasScript = true;
                }
            }
        }
        if (hasScript) {
            if (scripted.empty()) return;
            if (!Say(connection, scripted)) return;
            // A scripted command skips the standard handling below, except that a STARTTLS
            // answered with 220 still starts the handshake. A script such as "454 no" leaves the
            // connection plain.
            if (StartsWith(line, "STARTTLS") && scripted.rfind("220", 0) == 0 && !startTls()) return;
            continue;
        }
        if (StartsWith(line, "EHLO")) {
            std::string reply = "250-fake.test\r\n250-AUTH LOGIN\r\n";
            // STARTTLS is offered only until TLS is running, so the EHLO repeated after the
            // handshake no longer lists it.
            if (security_ == Security::StartTls && !connection.IsTls()) reply += "250-STARTTLS\r\n";
            if (!Say(connection, reply + "250 8BITMIME")) return;
        } else if (StartsWith(line, "HELO")) {
            if (!Say(connection, "250 fake.test")) return;
        } else if (StartsWith(line, "STARTTLS")) {
            if (!Say(connection, "220 Ready to start TLS") || !startTls()) return;
        } else if (StartsWith(line, "AUTH LOGIN")) {
            std::string user, password;
            if (!Say(connection, "334 VXNlcm5hbWU6") || !connection.ReadLine(user)) return;
            // Both answers enter the transcript as they came, still in base64; they are decoded
            // only for the comparison.
            Note("C: " + user);
            if (!Say(connection, "334 UGFzc3dvcmQ6") || !connection.ReadLine(password)) return;
            Note("C: " + password);
            bool accepted;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                accepted = Decode(user) == user_ && Decode(password) == password_;
            }
            if (!Say(connection, accepted ? "235 Authentication succeeded" : "535 Authentication failed")) return;
        } else if (StartsWith(line, "MAIL FROM:") || StartsWith(line, "RCPT TO:") || StartsWith(line, "RSET")) {
            // No envelope state is kept, so the order of these commands is not checked and DATA is
            // accepted without them.
            if (!Say(connection, "250 OK")) return;
        } else if (StartsWith(line, "DATA")) {
            if (!Say(connection, "354 End data with <CR><LF>.<CR><LF>")) return;
            std::string message, dataLine;
            for (;;) {
                // Line ends are kept so that the message is stored exactly as received. Only
                // ".\r\n" ends it; a line of "..\r\n" is stored with both dots.
                if (!connection.ReadLine(dataLine, true)) return;
                if (dataLine == ".\r\n") break;
                message += dataLine;
            }
            {
                std::lock_guard<std::mutex> lock(mutex_);
                messages_.push_back(message);
            }
            Note("C: <message>");
            std::string reply = "250 Queued";
            {
                std::lock_guard<std::mutex> lock(mutex_);
                for (const auto& [prefix, scriptedReply] : replies_) {
                    // Here the prefix must be exactly ".", and the last such entry wins.
                    if (prefix == ".") reply = scriptedReply;
                }
            }
            // The message is already stored by now, so Messages() lists it even when the
            // connection closes without an answer.
            if (reply.empty()) return;
            if (!Say(connection, reply)) return;
        } else if (StartsWith(line, "QUIT")) {
            Say(connection, "221 Bye");
            return;
        } else {
            if (!Say(connection, "502 Command not implemented")) return;
        }
    }
}

// Walks from marker to marker. A part with the name "a.txt", a blank line, "QUJD" and then
// "\r\n--b" gives the pair "a.txt" and "ABC".
std::vector<std::pair<std::string, std::string>> FakeSmtpServer::Attachments(const std::string& message) {
    std::vector<std::pair<std::string, std::string>> found;
    const std::string marker = "Content-Disposition: attachment; filename=\"";
    for (std::size_t at = message.find(marker); at != std::string::npos; at = message.find(marker, at)) {
        const std::size_t nameStart = at + marker.size();
        const std::size_t nameEnd = message.find('"', nameStart);
        const std::size_t begin = message.find("\r\n\r\n", nameEnd);
        // A part with no closing quote or no blank line after its headers ends the search; the
        // parts found before it are still returned.
        if (nameEnd == std::string::npos || begin == std::string::npos) break;
        // The hyphen is not in the standard base64 alphabet, so the first CR LF followed by two
        // hyphens is the boundary and not content. The search goes on from there.
        std::size_t end = message.find("\r\n--", begin + 4);
        if (end == std::string::npos) end = message.size();
        found.emplace_back(message.substr(nameStart, nameEnd - nameStart), Decode(message.substr(begin + 4, end - begin - 4)));
        at = end;
    }
    return found;
}

}  // namespace tessary::test
