/*
 * Two parts of sending mail are tested: the syntax check for single addresses and comma-separated
 * lists, and the conversion of a text body into SMTP lines. The address tests are plain tables.
 * For the body, Wire sends it through a socket pair and returns the bytes the peer received, so
 * the tests compare exactly what goes over the connection.
 */
#include <gtest/gtest.h>

#include "foundation/threads/LTaskResult.h"
#include "foundation/threads/LWaitHandler.h"
#include "net/mail/LEmailAddress.h"
#include "net/mail/LSmtpClient.h"
#include "tests/support/ResultPrinting.h"
#include "tests/support/net/SocketPair.h"

namespace {

TEST(IsValidEmailAddress, LocalPartAndDomainRules) {
    struct Case {
        std::string text;
        bool valid;
    };
    // The part before the @ may have 64 characters but not 65. The domain needs a dot inside it,
    // no empty label and no hyphen at either end. The last row is 3 + 317 + 4 = 324 characters
    // long.
    const Case cases[] = {
        {"me@example.org", true},
        {"first.last+tag@sub.example.org", true},
        {"a!#$%&'*+-/=?^_`{|}~@x.io", true},
        {"no-at-sign.example.org", false},
        {"@example.org", false},
        {".me@example.org", false},
        {"me.@example.org", false},
        {"m..e@example.org", false},
        {"me@localhost", false},
        {"me@-example.org", false},
        {"me@example.org-", false},
        {"me@exa..mple.org", false},
        {"me@exa_mple.org", false},
        {"m\xc3\xa9@example.org", false},
        {std::string(64, 'a') + "@example.org", true},
        {std::string(65, 'a') + "@example.org", false},
        {"me@" + std::string(317, 'a') + ".org", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsValidEmailAddress(c.text.c_str()), c.valid) << c.text;

    // Blanks and tabs around a comma are allowed, but each comma must be followed by another
    // address, and an empty list is not valid.
    EXPECT_TRUE(IsValidEmailAddressList("a@x.org, b@y.org ,\tc@z.org"));
    EXPECT_FALSE(IsValidEmailAddressList("a@x.org; b@y.org"));
    EXPECT_FALSE(IsValidEmailAddressList("a@x.org b@y.org"));
    EXPECT_FALSE(IsValidEmailAddressList("a@x.org, nonsense"));
    EXPECT_FALSE(IsValidEmailAddressList(""));
    EXPECT_FALSE(IsValidEmailAddressList("a@x.org,"));
    EXPECT_FALSE(IsValidEmailAddressList("a@x.org, b@y.org , "));
}

// What SendTextBody puts on the wire for a body.
std::string Wire(const std::string& body) {
    tessary::test::SocketPair pair;
    LNetConnection connection;
    connection.socket = pair.TakeOurs();
    LWaitHandler wait;
    EXPECT_EQ(SendTextBody(wait, connection, body), LTaskResult::Done);
    // The peer reads until the end of the stream, so our side must be closed first. Nothing is
    // read while sending, so bodies must stay small enough for the socket's buffers.
    connection.Close();
    return pair.ReadAllAtPeer();
}

TEST(SendTextBody, LineEndsLongLinesAndDots) {
    struct Case {
        const char* name;
        std::string body;
        std::string wire;
    };
    const std::string a650(650, 'a');
    // A dot at the start of a line is doubled, since a lone dot would end the message in SMTP.
    // Long lines are cut after at most 700 bytes: after a blank if there is one (650 + 1 = 651),
    // and before a two-byte character that would reach 701. A cut begins a new line, so ".z" after
    // 700 letters becomes "..z". No line end is added to the last line.
    const Case cases[] = {
        {"empty", "", ""},
        {"last line without an end", "one\r\ntwo", "one\r\ntwo"},
        {"bare LF and bare CR", "one\ntwo\rthree\r\n", "one\r\ntwo\r\nthree\r\n"},
        {"dots", ".a\r\n..b\r\n.\r\n", "..a\r\n...b\r\n..\r\n"},
        {"dot after a bare LF", "x\n.\nrest", "x\r\n..\r\nrest"},
        {"1000 characters without blanks", std::string(1000, 'x'),
         std::string(700, 'x') + "\r\n" + std::string(300, 'x')},
        {"cut after the last blank", a650 + " " + std::string(100, 'b'), a650 + " \r\n" + std::string(100, 'b')},
        {"a piece that begins with a dot", std::string(700, 'y') + ".z", std::string(700, 'y') + "\r\n..z"},
        {"never inside a character", std::string(699, 'c') + "\xc3\xa9" + "d",
         std::string(699, 'c') + "\r\n\xc3\xa9" + "d"},
    };
    for (const Case& c : cases) EXPECT_EQ(Wire(c.body), c.wire) << c.name;
}

}  // namespace
