/*
 * Sends one e-mail over SMTP, either through the configured server or directly to an exchanger of
 * the recipient's domain. SmtpSendMail builds an SmtpConversation whose Run does the whole job: it
 * checks the message, connects and then calls Talk, which goes through TLS, greeting, login,
 * envelope and data in the order the protocol demands. These steps share one connection and the
 * fields that describe it, and within Talk the first result other than Done ends the conversation.
 * The reply readers and body writers after the class are plain functions that keep no state
 * between calls.
 */
#include "net/mail/LSmtpClient.h"

#include <cstring>
#include <strings.h>
#include <vector>

#include "foundation/codecs/LBase64.h"
#include "foundation/mail/LEmailDispatch.h"
#include "foundation/mail/LMimeText.h"
#include "foundation/threads/LTaskResult.h"
#include "net/connection/LHostAddress.h"
#include "net/endpoints/LEndpointTable.h"
#include "net/endpoints/LNetTestMode.h"
#include "net/http/LNetLineReader.h"
#include "net/mail/LEmailAddress.h"
#include "net/mail/LMailExchanger.h"
#include "net/mail/LMailOAuth.h"

namespace {

constexpr std::int64_t kCommandTimeoutMs = 20000;
constexpr std::int64_t kConnectTimeoutMs = 60000;
constexpr std::int64_t kReplyTimeoutMs = 60000;
constexpr std::int64_t kEhloTimeoutMs = 40000;
// Bounds a reply whose lines keep announcing another one; without it such a server could hold the
// send for ever.
constexpr std::size_t kMaxReplyLines = 1000;

LTaskResult Send(LWaitable& observer, LNetConnection& connection, const std::string& text,
                 std::int64_t timeoutMs = kCommandTimeoutMs) {
    return SocketSendAll(observer, connection, text.data(), text.size(), timeoutMs);
}

// Reads a reply: lines up to the first whose fourth character is not '-'.
LTaskResult ReadReplyLines(LWaitable& observer, LNetConnection& connection, std::int64_t timeoutMs,
                           std::vector<std::string>& lines) {
    LNetStream stream(connection);
    for (std::size_t count = 0; count < kMaxReplyLines; ++count) {
        std::string line;
        LTaskResult result = LNetReadLine(observer, stream, line, 1000, LNetLineOverflow::Cut, timeoutMs);
        if (result != LTaskResult::Done) return result;
        lines.push_back(line);
        // "250-SIZE" announces another line and "250 OK" is the last. A line shorter than four
        // characters cannot announce one and ends the reply as well.
        if (line.size() < 4 || line[3] != '-') return LTaskResult::Done;
    }
    return LTaskResult::Failed;
}

// A send or receive that failed in the middle of the conversation.
LTaskResult ReportLost(LWaitable& observer, const LNetConnection& connection, LTaskResult result) {
    // Only a failure gets a message; Done and Cancelled pass through untouched, so callers may
    // hand over any result.
    if (result == LTaskResult::Failed) {
        ReportErrorFormatted(observer, "The connection to mail server \"%s\" was lost.", connection.hostName.c_str());
    }
    return result;
}

// Reads at most three leading digits: "250-SIZE" gives 250, and a line that starts with no digit
// gives 0, which matches none of the codes the callers expect.
int LeadingNumber(const std::string& line) {
    int code = 0;
    for (std::size_t i = 0; i < line.size() && i < 3 && line[i] >= '0' && line[i] <= '9'; ++i) {
        code = code * 10 + (line[i] - '0');
    }
    return code;
}

// The send of one message, step by step; every way out closes the connection.
class SmtpConversation {
public:
    SmtpConversation(LWaitable& observer, const LEmailMessage& message) : observer_(observer), message_(message) {}

    LTaskResult Run();

private:
    // Done does not mean connected: the flag tells that, so that Run can still fall back to direct
    // delivery.
    LTaskResult ConnectToServer(bool& connected);
    LTaskResult ConnectDirectly();
    LTaskResult Talk();
    LTaskResult Greet(bool readExtensions, bool& offersStartTls);
    LTaskResult StartTlsIfAsked(bool offersStartTls);
    // finished: the send was handed to another sender whose result is returned.
    LTaskResult Authenticate(bool& finished);
    LTaskResult AuthenticateLogin();
    LTaskResult RefusePlainPassword();
    LTaskResult AuthenticateOAuth(bool& handedOver);
    LTaskResult SendEnvelope();
    LTaskResult SendData();
    LTaskResult Lost(LTaskResult result) { return ReportLost(observer_, connection_, result); }
    // In direct delivery the recipient's domain is named, since message_.server may be empty or
    // may be the server that could not be reached.
    const char* PeerName() const { return viaServer_ ? message_.server.c_str() : domain_.c_str(); }
    std::string Recipients() const { return message_.to; }

    LWaitable& observer_;
    const LEmailMessage& message_;
    LNetConnection connection_;
    // Set once the configured server has been reached. It also decides about the login: an
    // exchanger reached directly is never sent the user's credentials.
    bool viaServer_ = false;
    // TLS starts right after connecting, before the server's greeting, instead of through
    // STARTTLS.
    bool directTls_ = false;
    // Filled only for direct delivery: the part of the address after the last '@'.
    std::string domain_;
    // The whole EHLO or HELO line, kept because it is sent again after STARTTLS and after a 503 to
    // AUTH LOGIN.
    std::string greeting_;
    // The server's answer when it offered STARTTLS and then refused it (0: it did not).
    int startTlsRefused_ = 0;
};

LTaskResult SmtpConversation::ConnectToServer(bool& connected) {
    connected = false;
    LShortString host;
    int port = SplitHostPort(message_.server.c_str(), host, 587);
    if (port <= 0) return LTaskResult::Done;  // a server text that names no port: not connected
    LHostAddresses addresses;
    ResolveHost(addresses, host.c_str());
    addresses.port = static_cast<std::uint16_t>(port);
    // Port 465 and the port set for tests start with TLS; on 587 encryption comes through
    // STARTTLS.
    directTls_ = port == 465 || (port != 0 && port == LNetTestImplicitTlsPort());
    LTaskResult result =
        ConnectWithTimeout(observer_, connection_, message_.server.c_str(), addresses, kConnectTimeoutMs);
    // The second try is tied to 587, so a failure on another port, such as 2525, is final.
    if (result == LTaskResult::Failed && port == 587) {
        // Port 587 refused: a server text without a port now means 25.
        port = SplitHostPort(message_.server.c_str(), host, 25);
        addresses.port = static_cast<std::uint16_t>(port);
        directTls_ = false;
        result = ConnectWithTimeout(observer_, connection_, message_.server.c_str(), addresses, kConnectTimeoutMs);
    }
    if (result == LTaskResult::Cancelled) return result;
    connected = result == LTaskResult::Done;
    viaServer_ = connected;
    return LTaskResult::Done;
}

LTaskResult SmtpConversation::ConnectDirectly() {
    std::size_t at = message_.to.rfind('@');
    domain_ = at == std::string::npos ? std::string() : message_.to.substr(at + 1);
    if (domain_.size() > 259) domain_.resize(259);
    if (domain_.empty()) {
        ReportErrorFormatted(observer_, "Invalid email address to send to: %s", message_.to);
        return LTaskResult::Failed;
    }
    directTls_ = false;
    std::vector<LMailExchanger> exchangers = LookupMailExchanger(domain_.c_str());
    // Two rounds over all exchangers, five seconds apart. The names are looked up once, so the
    // second round retries the same addresses in the same order, and an empty list fails after the
    // pause.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // A wait answers 1 when the user stopped it, like a cancelled task.
        if (attempt == 1 && static_cast<LTaskResult>(observer_.WaitForStop(5000)) == LTaskResult::Cancelled) {
            return LTaskResult::Cancelled;
        }
        for (const LMailExchanger& exchanger : exchangers) {
            // The exchanger's own name is what its certificate must carry.
            LTaskResult result = ConnectAddress(observer_, connection_, exchanger.host.c_str(), exchanger.address,
                                                exchanger.port, kConnectTimeoutMs);
            if (result != LTaskResult::Failed) return result;
        }
    }
    if (observer_.IsSignalled()) return LTaskResult::Cancelled;
    if (!message_.server.empty()) {
        ReportErrorFormatted(observer_, "Unable to connect to either mail server \"%s\" or the mail server at \"%s\".",
                             message_.server, domain_);
    } else {
        ReportErrorFormatted(observer_, "Unable to connect to mail server \"%s\".", domain_);
    }
    return LTaskResult::Failed;
}

// Sends greeting_ and accepts nothing but 250. Only the EHLO reader can set offersStartTls; after
// HELO it keeps the false that Talk gave it, so no STARTTLS follows.
LTaskResult SmtpConversation::Greet(bool readExtensions, bool& offersStartTls) {
    LTaskResult result = Send(observer_, connection_, greeting_);
    if (result != LTaskResult::Done) return Lost(result);
    int code = 0;
    result = readExtensions ? SmtpReadEhloReply(observer_, connection_, offersStartTls, code)
                            : SmtpReadReply(observer_, connection_, code, nullptr);
    if (result != LTaskResult::Done) return Lost(result);
    if (code == 504) {
        ReportErrorFormatted(observer_,
                             "Mail host server error (HELO not accepted, error code 504) for destination email %s - "
                             "usually this means the email address is not valid.",
                             Recipients());
        return LTaskResult::Failed;
    }
    if (code != 250) {
        ReportErrorFormatted(observer_, "Mail host server error (HELO not accepted): %d emailto: %s", code,
                             Recipients());
        return LTaskResult::Failed;
    }
    return LTaskResult::Done;
}

LTaskResult SmtpConversation::StartTlsIfAsked(bool offersStartTls) {
    // Whenever the server offers it, not only when TLS was asked for: a login
    // must never go out in clear, and with TLS off it otherwise always would.
    if (directTls_ || !offersStartTls) return LTaskResult::Done;
    LTaskResult result = Send(observer_, connection_, "STARTTLS\r\n");
    if (result != LTaskResult::Done) return Lost(result);
    int code = 0;
    result = SmtpReadReply(observer_, connection_, code, nullptr);
    if (result != LTaskResult::Done) return Lost(result);
    if (code != 220) {
        startTlsRefused_ = code;  // refused: the conversation stays plain
        return LTaskResult::Done;
    }
    result = StartTls(observer_, connection_, kConnectTimeoutMs);
    if (result == LTaskResult::Cancelled) return result;
    if (result != LTaskResult::Done) {
        ReportErrorFormatted(observer_, "Unable to make a secure connection to mail server \"%s\".", PeerName());
        return LTaskResult::Failed;
    }
    bool unused = false;
    // SMTP starts afresh once TLS is on, so the server expects a new EHLO before the login. Its
    // word on STARTTLS is ignored, as the connection is encrypted already.
    result = Send(observer_, connection_, greeting_);
    if (result == LTaskResult::Done) result = SmtpReadEhloReply(observer_, connection_, unused, code);
    return result == LTaskResult::Done ? LTaskResult::Done : Lost(result);
}

LTaskResult SmtpConversation::AuthenticateOAuth(bool& handedOver) {
    handedOver = false;
    const LMailOAuthOperations* oauth = LMailOAuth();
    if (oauth == nullptr || oauth->ensureAccessToken == nullptr || oauth->accessToken == nullptr) {
        ReportErrorFormatted(observer_, "Signing in to mail server \"%s\" is not available in this program.",
                             message_.server);
        return LTaskResult::Failed;
    }
    LTaskResult result = oauth->ensureAccessToken(observer_, message_.server.c_str(), message_.userName.c_str());
    if (result != LTaskResult::Done) return result;
    std::string token = oauth->accessToken(message_.server.c_str(), message_.userName.c_str());
    if (token.empty()) return LTaskResult::Failed;
    // Gmail is left before the TLS test below because the message does not travel over this
    // connection: it is closed, and gmailSend does the sending. handedOver tells Talk to return
    // that result instead of going on with a closed connection.
    if (IsGmailHost(message_.server.c_str()) && oauth->gmailSend != nullptr) {
        handedOver = true;
        connection_.Close();
        return oauth->gmailSend(observer_, message_);
    }
    // A bearer token is as good as a password to whoever reads it, so it falls under the same
    // rule.
    if (!connection_.IsTls()) return RefusePlainPassword();
    // The XOAUTH2 form: two fields, each closed by a byte 1, and one more byte 1 at the end. The
    // first separator is a character of its own because in "\x01auth" the 'a' would be read as a
    // further hex digit.
    std::string raw = "user=" + message_.userName + '\x01' + "auth=Bearer " + token + "\x01\x01";
    LString encoded;
    Base64EncodeToString(raw.data(), raw.size(), &encoded, kBase64NoLineBreaks);
    result = Send(observer_, connection_, std::string("AUTH XOAUTH2 ") + encoded.c_str() + "\r\n");
    if (result != LTaskResult::Done) return Lost(result);
    int code = 0;
    result = SmtpReadReply(observer_, connection_, code, nullptr);
    if (result != LTaskResult::Done) return Lost(result);
    if (code != 235) {
        ReportErrorFormatted(observer_, "Email authentication username or password not accepted (%d): %s", code,
                             Recipients());
        return LTaskResult::Failed;
    }
    return LTaskResult::Done;
}

// Answers Failed in both cases; the two texts tell a server that refused STARTTLS from one that
// did not offer it, going by the code StartTlsIfAsked kept.
LTaskResult SmtpConversation::RefusePlainPassword() {
    if (startTlsRefused_ != 0) {
        ReportErrorFormatted(observer_,
                             "The mail server \"%s\" offers STARTTLS but refused to start an encrypted connection "
                             "(it answered %d), so the password was not sent: anyone on the way could read it. Please "
                             "check your Email Settings.",
                             message_.server, startTlsRefused_);
        return LTaskResult::Failed;
    }
    ReportErrorFormatted(observer_,
                         "The mail server \"%s\" offers no encrypted connection (neither STARTTLS nor TLS on port "
                         "465), so the password was not sent: anyone on the way could read it. Please check your "
                         "Email Settings.",
                         message_.server);
    return LTaskResult::Failed;
}

// The expected exchange is AUTH LOGIN, 334, user name, 334, password, 235. Apart from 503 and 530,
// another answer in place of a 334 leaves the login without an error, and the server's replies to
// the envelope then decide whether the message is taken.
LTaskResult SmtpConversation::AuthenticateLogin() {
    if (!connection_.IsTls()) return RefusePlainPassword();
    int code = 0;
    LTaskResult result = Send(observer_, connection_, "AUTH LOGIN\r\n");
    if (result == LTaskResult::Done) result = SmtpReadReply(observer_, connection_, code, nullptr);
    if (result != LTaskResult::Done) return Lost(result);
    // 503 means commands out of order. The greeting is repeated and AUTH LOGIN tried once more; if
    // the greeting is not answered with 250, code stays 503 and the login is left out below.
    if (code == 503) {
        int greetingCode = 0;
        result = Send(observer_, connection_, greeting_);
        if (result == LTaskResult::Done) result = SmtpReadReply(observer_, connection_, greetingCode, nullptr);
        if (result != LTaskResult::Done) return Lost(result);
        if (greetingCode == 250) {
            result = Send(observer_, connection_, "AUTH LOGIN\r\n");
            if (result == LTaskResult::Done) result = SmtpReadReply(observer_, connection_, code, nullptr);
            if (result != LTaskResult::Done) return Lost(result);
        }
    }
    if (code == 530) {
        observer_.ReportError("Encryption required for requested Email server. Please check your Email Settings.");
        return LTaskResult::Failed;
    }
    if (code != 334) return LTaskResult::Done;  // the server wants no login this way
    result = SendBase64Lines(observer_, connection_, message_.userName.data(), message_.userName.size());
    if (result == LTaskResult::Done) result = SmtpReadReply(observer_, connection_, code, nullptr);
    if (result != LTaskResult::Done) return Lost(result);
    if (code != 334) return LTaskResult::Done;
    result = SendBase64Lines(observer_, connection_, message_.password.data(), message_.password.size());
    if (result == LTaskResult::Done) result = SmtpReadReply(observer_, connection_, code, nullptr);
    if (result != LTaskResult::Done) return Lost(result);
    if (code != 235) {
        ReportErrorFormatted(observer_, "Email authentication username or password not accepted (%d): %s", code,
                             Recipients());
        return LTaskResult::Failed;
    }
    return LTaskResult::Done;
}

// Direct delivery needs no login, and an empty user name means that none is wanted. The OAuth test
// comes before the user name test because those servers sign in by token and not by the password
// in the message.
LTaskResult SmtpConversation::Authenticate(bool& finished) {
    finished = false;
    if (!viaServer_) return LTaskResult::Done;
    if (IsOAuthMailHost(message_.server.c_str())) return AuthenticateOAuth(finished);
    if (message_.userName.empty()) return LTaskResult::Done;
    return AuthenticateLogin();
}

LTaskResult SmtpConversation::SendEnvelope() {
    std::string sender = message_.from;
    if (sender.empty()) {
        LShortString host;
        SplitHostPort(message_.server.c_str(), host, 0);
        std::string domain = viaServer_ ? std::string(host.c_str()) : domain_;
        if (domain.empty()) {
            ReportErrorFormatted(observer_, "Invalid email address to send to: %s", message_.to);
            return LTaskResult::Failed;
        }
        sender = "Tessary@" + domain;
    }
    int code = 0;
    std::string text;
    LTaskResult result = Send(observer_, connection_, "MAIL FROM:<" + sender + ">\r\n");
    if (result == LTaskResult::Done) result = SmtpReadReply(observer_, connection_, code, &text);
    if (result != LTaskResult::Done) return Lost(result);
    if (code != 250) {
        ReportErrorFormatted(observer_,
                             "Mail host server error (MAIL FROM not accepted). Please check your Email Settings. %s - "
                             "(%d - %s)",
                             sender, code, text);
        return LTaskResult::Failed;
    }
    int accepted = 0;
    std::string refused;
    for (LRecipientIterator it(message_.to.c_str()); it.HasCurrent(); it.Next()) {
        text.clear();
        result = Send(observer_, connection_, "RCPT TO:<" + it.Current() + ">\r\n");
        if (result == LTaskResult::Done) result = SmtpReadReply(observer_, connection_, code, &text);
        if (result != LTaskResult::Done) return Lost(result);
        // 251 also accepts: the recipient is not local to this server, but it will forward the
        // message.
        if (code == 250 || code == 251) {
            ++accepted;
        } else {
            LString one;
            one.Format("%s%s (%d): %s", refused.empty() ? "" : "; ", it.Current(), code, text);
            refused += one.c_str();
        }
    }
    if (accepted == 0) {
        if (observer_.IsSignalled()) return LTaskResult::Cancelled;
        ReportErrorFormatted(observer_,
                             "Error while trying to send email. Email address may be wrong or your SMTP server may "
                             "require a username or password. Please check address again and see Email Settings. "
                             "(%d): %s",
                             code, Recipients());
        return LTaskResult::Failed;
    }
    if (!refused.empty()) {
        // Nothing is sent to the others either: the user corrects the list and
        // sends once, instead of guessing who got it.
        ReportErrorFormatted(observer_,
                             "The mail server did not accept these recipients, so the email was not sent: %s", refused);
        return LTaskResult::Failed;
    }
    return LTaskResult::Done;
}

LTaskResult SmtpConversation::SendData() {
    observer_.SetDeterminate();
    int code = 0;
    LTaskResult result = Send(observer_, connection_, "DATA\r\n");
    if (result == LTaskResult::Done) result = SmtpReadReply(observer_, connection_, code, nullptr);
    if (result != LTaskResult::Done) return Lost(result);
    // 354 invites the message text. Sending it after another answer would have the server read the
    // lines as commands.
    if (code != 354) {
        observer_.ReportError("Mail host server error (DATA not accepted)");
        return LTaskResult::Failed;
    }
    std::string from = message_.from;
    // It reports its own failures.
    result = BuildMimeMessage(observer_, message_, connection_, from);
    if (result != LTaskResult::Done) return result;
    // Last chance to stop: the server takes the message only at the closing dot, so leaving here
    // without sending it means that nothing is delivered.
    if (observer_.IsSignalled()) return LTaskResult::Cancelled;
    std::string text;
    // The leading line break ends the last text line, which SendTextBody may leave open; the lone
    // dot then ends the message.
    result = Send(observer_, connection_, "\r\n.\r\n");
    if (result == LTaskResult::Done) result = SmtpReadReply(observer_, connection_, code, &text);
    if (result != LTaskResult::Done) return Lost(result);
    if (code == 250) {
        observer_.SetProgress(0.95);
        observer_.SetStatusText("Email sent", 1);
        // The message is accepted: how the goodbye goes changes nothing.
        if (Send(observer_, connection_, "QUIT\r\n") == LTaskResult::Done) {
            int quitCode = 0;
            SmtpReadReply(observer_, connection_, quitCode, nullptr);
        }
        return LTaskResult::Done;
    }
    if (observer_.IsSignalled()) return LTaskResult::Cancelled;
    switch (code) {
        case 554:
            observer_.ReportError(
                "The recipient's email server rejected this email because of an unspecified reason.  Try using an "
                "SMTP account for sending email to this address.");
            break;
        case 552:
            ReportErrorFormatted(observer_, "The email exceeds the size limits set for this account. (Subject %s)",
                                 message_.subject);
            break;
        case 550:
            ReportErrorFormatted(observer_,
                                 "The recipient's email server does not allow email to be received in this manner.  "
                                 "Please use an SMTP account for sending email to this address. emailto: %s "
                                 "mailhost: %s error: %s",
                                 Recipients(), message_.server, text);
            break;
        default:
            ReportErrorFormatted(observer_,
                                 "Mail host server error (data terminator not accepted) emailto: %s mailhost: %s "
                                 "error: %d",
                                 Recipients(), message_.server, code);
            break;
    }
    return LTaskResult::Failed;
}

LTaskResult SmtpConversation::Talk() {
    observer_.SetProgress(0.1);
    observer_.SetStatusText("Connected to server", 1);
    if (directTls_) {
        LTaskResult result = StartTls(observer_, connection_, kConnectTimeoutMs);
        if (result == LTaskResult::Cancelled) return result;
        if (result != LTaskResult::Done) {
            ReportErrorFormatted(observer_, "Unable to make a secure connection to mail server \"%s\".", PeerName());
            return LTaskResult::Failed;
        }
    }
    int code = 0;
    // The server speaks first, so nothing is sent before its 220. If the read fails, code is still
    // 0 and appears so in the message.
    LTaskResult result = SmtpReadReply(observer_, connection_, code, nullptr);
    if (result == LTaskResult::Cancelled) return result;
    if (result != LTaskResult::Done || code != 220) {
        ReportErrorFormatted(observer_, "Mail server not responding: %s (%d)", Recipients(), code);
        return LTaskResult::Failed;
    }
    // EHLO whenever extensions matter: a login, or TLS (STARTTLS is an extension).
    bool extended = !message_.userName.empty() || message_.useTls || directTls_;
    LShortString localName;
    GetLocalHostName(localName);
    // With no user name, no wish for TLS and no direct TLS this is HELO, so such a send does not
    // learn whether the server offers STARTTLS.
    greeting_ = std::string(extended ? "EHLO " : "HELO ") + localName.c_str() + "\r\n";
    bool offersStartTls = false;
    result = Greet(extended, offersStartTls);
    if (result != LTaskResult::Done) return result;
    result = StartTlsIfAsked(offersStartTls);
    if (result != LTaskResult::Done) return result;
    bool finished = false;
    result = Authenticate(finished);
    // After a hand-over even Done ends here, because the SMTP connection is already closed.
    if (finished || result != LTaskResult::Done) return result;
    // A send that asks for TLS never goes out in clear.
    if (message_.useTls && !connection_.IsTls()) {
        ReportErrorFormatted(observer_,
                             "The mail server \"%s\" offers no encrypted connection, so the email was not sent: "
                             "Email Settings ask for TLS.",
                             PeerName());
        return LTaskResult::Failed;
    }
    result = SendEnvelope();
    if (result != LTaskResult::Done) return result;
    return SendData();
}

LTaskResult SmtpConversation::Run() {
    observer_.SetIndeterminate();
    LRecipientIterator first(message_.to.c_str());
    if (!first.HasCurrent()) {
        observer_.ReportError("No recipients listed to receive email.");
        return LTaskResult::Failed;
    }
    if (!LCheckEmailMessage(observer_, message_)) return LTaskResult::Failed;
    for (LRecipientIterator it(message_.to.c_str()); it.HasCurrent(); it.Next()) {
        // The addresses are put between '<' and '>' in RCPT TO, so a bracket inside one would end
        // it early. The same holds for the sender in MAIL FROM.
        if (it.Current().find_first_of("<>") != std::string::npos) {
            ReportErrorFormatted(observer_, "Invalid email address to send to: %s", it.Current());
            return LTaskResult::Failed;
        }
    }
    if (message_.from.find_first_of("<>") != std::string::npos) {
        ReportErrorFormatted(observer_, "Invalid email address to send from: %s", message_.from);
        return LTaskResult::Failed;
    }
    std::string status = "To: " + message_.to;
    observer_.SetStatusText(status.c_str(), 0);
    observer_.SetStatusText("Connecting to server", 1);
    observer_.SetProgress(0.0);

    bool connected = false;
    if (!message_.server.empty()) {
        LTaskResult result = ConnectToServer(connected);
        if (result != LTaskResult::Done) return result;
        // A server that cannot be reached ends the send unless the message allows direct delivery.
        // With no server given at all, direct delivery is the only way.
        if (!connected && !message_.sendDirect) {
            ReportErrorFormatted(observer_, "Unable to connect to mail server \"%s\" when sending an email to \"%s\".",
                                 message_.server, Recipients());
            return LTaskResult::Failed;
        }
    }
    if (!connected) {
        std::vector<std::string> recipients;
        for (LRecipientIterator it(message_.to.c_str()); it.HasCurrent(); it.Next()) recipients.push_back(it.Current());
        if (recipients.size() > 1) {
            // One conversation per recipient, each with its own exchanger.
            LTaskResult worst = LTaskResult::Done;
            for (const std::string& recipient : recipients) {
                // Each copy holds a single recipient, so the nested call gets past this branch and
                // recurses no further. It keeps the server text, so a configured server is tried
                // again first.
                LEmailMessage one = message_;
                one.to = recipient;
                LTaskResult result = SmtpSendMail(observer_, one);
                if (result == LTaskResult::Cancelled) return result;
                // A failure does not keep the others from being tried, and a later success does
                // not cover it up.
                if (result != LTaskResult::Done) worst = result;
            }
            return worst;
        }
        LTaskResult result = ConnectDirectly();
        if (result != LTaskResult::Done) return result;
    }
    return Talk();
}

}  // namespace

LTaskResult SmtpReadReply(LWaitable& observer, LNetConnection& connection, int& code, std::string* text) {
    std::vector<std::string> lines;
    LTaskResult result = ReadReplyLines(observer, connection, kReplyTimeoutMs, lines);
    if (result != LTaskResult::Done) return result;
    const std::string& last = lines.back();
    code = LeadingNumber(last);
    // "550 No such user" gives "No such user": the code and the blank after it are skipped, and at
    // most 259 characters are kept. When the read fails, neither code nor text is touched.
    if (text != nullptr) *text = last.size() > 4 ? last.substr(4, 259) : std::string();
    return LTaskResult::Done;
}

LTaskResult SmtpReadEhloReply(LWaitable& observer, LNetConnection& connection, bool& startTls, int& code) {
    std::vector<std::string> lines;
    startTls = false;
    LTaskResult result = ReadReplyLines(observer, connection, kEhloTimeoutMs, lines);
    if (result != LTaskResult::Done) return result;
    for (const std::string& line : lines) {
        // The keyword starts after the code and its separator: "250-STARTTLS" is exactly 12
        // characters long. A longer line counts only when a blank follows, so "250-STARTTLSX" does
        // not.
        if (line.size() >= 12 && strncasecmp(line.c_str() + 4, "STARTTLS", 8) == 0 &&
            (line.size() == 12 || line[12] == ' ')) {
            startTls = true;
        }
    }
    code = LeadingNumber(lines.back());
    return LTaskResult::Done;
}

LTaskResult SendBase64Lines(LWaitable& observer, LNetConnection& connection, const void* bytes, std::size_t length) {
    LString encoded;
    Base64EncodeToString(bytes, length, &encoded, kBase64NoLineBreaks);
    std::string_view text = encoded.view();
    std::string lines;
    // Empty input still sends one empty line, because the server waits for an answer to its 334; a
    // plain loop over the text would send nothing.
    for (std::size_t i = 0; i < text.size() || (i == 0 && text.empty()); i += 76) {
        lines.append(text.substr(i, 76));
        lines += "\r\n";
        if (text.empty()) break;
    }
    return Send(observer, connection, lines);
}

// Turns "\r\n", a lone "\r" and a lone "\n" into the line ends SMTP wants, splits long lines and
// doubles leading dots. A text that does not finish with a line end is sent without one.
LTaskResult SendTextBody(LWaitable& observer, LNetConnection& connection, const std::string& text) {
    if (text.empty()) return LTaskResult::Done;
    std::string out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        bool hasEnd = end != std::string::npos;
        std::string line = text.substr(start, hasEnd ? end - start : std::string::npos);
        bool crlf = hasEnd && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
        std::size_t next = !hasEnd ? text.size() : crlf ? end + 2 : end + 1;
        // Long lines go out in pieces of at most 700 bytes.
        for (;;) {
            bool last = line.size() < 701;
            std::string piece = line;
            if (!last) {
                // The cut goes after the last blank within the first 700 bytes, or at 700 when
                // there is none: 1,500 ASCII bytes without a blank go out as 700, 700 and 100. It
                // then moves back to the start of a UTF-8 character, so that none is torn apart.
                std::size_t blank = line.rfind(' ', 699);
                std::size_t cut = blank != std::string::npos ? blank + 1 : 700;
                while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
                // A cut of 0 would never shorten the line and the loop would not end, so text that
                // gives no usable place is cut at 700 bytes.
                if (cut == 0) cut = 700;
                piece = line.substr(0, cut);
                line.erase(0, cut);
            }
            // Applied to each piece, not just to each line of the text, because the server sees
            // every piece as a line: it removes one leading dot, and a lone dot would end the
            // message.
            if (!piece.empty() && piece[0] == '.') out += '.';
            out += piece;
            if (!last || hasEnd) out += "\r\n";
            if (last) break;
        }
        start = next;
        // Sent in blocks of about 64 KiB, so a long text is neither held whole a second time nor
        // sent line by line.
        if (out.size() >= 65536) {
            LTaskResult result = SocketSendAll(observer, connection, out.data(), out.size(), 30000);
            if (result != LTaskResult::Done) return result;
            out.clear();
        }
    }
    return out.empty() ? LTaskResult::Done : SocketSendAll(observer, connection, out.data(), out.size(), 30000);
}

LTaskResult SendFileBase64(LWaitable& observer, LNetConnection& connection, const char* path, double start,
                           double span) {
    std::string pending;
    LTaskResult sendResult = LTaskResult::Done;
    // Returns whether sending may go on. After one failed send it does nothing more, and
    // sendResult keeps the reason.
    auto flush = [&] {
        if (pending.empty() || sendResult != LTaskResult::Done) return sendResult == LTaskResult::Done;
        sendResult = Send(observer, connection, pending);
        pending.clear();
        return sendResult == LTaskResult::Done;
    };
    observer.SetProgress(start);
    LTaskResult result = WriteBase64Attachment(
        observer,
        [&](const std::string& line) {
            pending += line;
            // Short lines are gathered until 65,536 bytes are pending; false tells
            // WriteBase64Attachment that a send did not succeed.
            return pending.size() < 65536 || flush();
        },
        path, start, span);
    // Asked before result, since a writer stopped by the callback may answer Failed as well: a
    // lost connection must not be reported as an unreadable file.
    if (sendResult != LTaskResult::Done) return ReportLost(observer, connection, sendResult);
    if (result == LTaskResult::Failed) {
        LReportUnreadableAttachment(observer, path);
        return LTaskResult::Failed;
    }
    if (!flush()) return ReportLost(observer, connection, sendResult);
    return result;
}

LTaskResult BuildMimeMessage(LWaitable& observer, const LEmailMessage& message, LNetConnection& connection,
                             const std::string& from) {
    observer.SetProgress(0.2);
    observer.SetStatusText("Sending Message Text", 1);
    char subject[780];
    EncodeMimeWordQ(subject, message.subject.c_str(), sizeof subject);
    std::string head = "MIME-Version: 1.0\r\nFrom: " + from + "\r\nTo: " + message.to + "\r\nSubject: " + subject +
                       "\r\nDate: " + LMimeDate(LMimeNow()) + "\r\nX-Mailer: Tessary " +
                       LEndpointTable::Default(kEndpointWeb) + "\r\n";
    std::string boundary = LMimeBoundary(message.body);
    if (!message.attachments.empty()) {
        head += "Content-Type: multipart/mixed; boundary=" + boundary + "\r\n\r\n--" + boundary + "\r\n";
    }
    // With attachments the first boundary has just been written, which makes this the header of
    // the first part. Without them the same line belongs to the message's own header.
    head += "Content-Type: text/plain; charset=\"utf-8\"\r\n\r\n";
    LTaskResult result = Send(observer, connection, head);
    if (result == LTaskResult::Done) result = SendTextBody(observer, connection, message.body);
    if (result != LTaskResult::Done) return ReportLost(observer, connection, result);
    if (message.attachments.empty()) return LTaskResult::Done;

    observer.SetProgress(0.3);
    observer.SetStatusText("Sending Message Attachment(s)", 1);
    std::size_t count = message.attachments.size();
    // The attachments share the progress from 0.3 to 0.9: three files get 0.2 each and start at
    // 0.3, 0.5 and 0.7. The count is not 0 here, as a message without attachments has already
    // returned.
    double span = 0.6 / static_cast<double>(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& path = message.attachments[i];
        std::string name = LMimeAttachmentName(path);
        std::string part = "\r\n--" + boundary + "\r\nContent-Type: " + LMimeAttachmentType(path) + "; name=\"" + name +
                           "\"\r\nContent-Transfer-Encoding: base64\r\nContent-Disposition: attachment; filename=\"" +
                           name + "\"\r\n\r\n";
        result = Send(observer, connection, part);
        if (result != LTaskResult::Done) return ReportLost(observer, connection, result);
        result = SendFileBase64(observer, connection, path.c_str(), 0.3 + static_cast<double>(i) * span, span);
        if (result != LTaskResult::Done) return result;
    }
    // The boundary with two more dashes closes the multipart; ReportLost passes a Done on
    // unchanged.
    return ReportLost(observer, connection, Send(observer, connection, "\r\n--" + boundary + "--\r\n"));
}

LTaskResult SmtpSendMail(LWaitable& observer, const LEmailMessage& message) {
    SmtpConversation conversation(observer, message);
    return conversation.Run();
}

void LInstallSmtpMailSender() { LSetSmtpMailSender(&SmtpSendMail); }
