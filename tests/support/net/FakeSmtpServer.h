#pragma once
// FakeSmtpServer: an SMTP server on loopback (plain, with STARTTLS, or TLS
// from the first byte) that records the conversation line by line and the
// message it was given. Replies can be scripted per command.

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/net/LoopbackServer.h"

namespace tessary::test {

class FakeSmtpServer final : public LoopbackServer {
public:
    enum class Security { Plain, StartTls, ImplicitTls };
    explicit FakeSmtpServer(Security security = Security::Plain,
                            ServerCertificate certificate = ServerCertificate::Good);
    ~FakeSmtpServer() override;

    // The reply (one or more lines, without the final CR LF) to commands that
    // begin with the prefix (any case), instead of the standard one; the
    // prefix "." scripts the reply to the message itself. A reply "" closes
    // the connection without answering.
    void SetReply(const std::string& commandPrefix, const std::string& reply);
    // AUTH LOGIN accepts these; any other pair gets 535.
    void SetCredentials(const std::string& user, const std::string& password);

    // "C: <line>" for each line received, "S: <line>" for each line sent,
    // and "-- TLS --" where TLS started; the message's lines are not listed.
    std::vector<std::string> Transcript() const;
    // The messages received after DATA as they came on the wire (line ends
    // and the dots of transparency included, the final "." line not), one per
    // DATA.
    std::vector<std::string> Messages() const;
    // The transcript lines that were received after TLS started.
    std::vector<std::string> LinesUnderTls() const;

    // The attachments of a message as it came on the wire, in their order:
    // the file name each part gives and its decoded bytes.
    static std::vector<std::pair<std::string, std::string>> Attachments(const std::string& message);

private:
    void Serve(ServerConnection& connection) override;
    bool Say(ServerConnection& connection, const std::string& reply);
    void Note(const std::string& line);

    Security security_;
    ssl_ctx_st* context_ = nullptr;
    mutable std::mutex mutex_;
    std::vector<std::pair<std::string, std::string>> replies_;
    std::string user_ = "user", password_ = "secret";
    std::vector<std::string> transcript_;
    std::vector<std::string> underTls_;
    std::vector<std::string> messages_;
    bool tls_ = false;
};

}  // namespace tessary::test
