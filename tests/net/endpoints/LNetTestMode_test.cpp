/*
 * Checks that connections stay on loopback addresses, and how a service endpoint is looked up and
 * made into a URL. The lookup prefers an environment variable, then the user's settings, then a
 * built-in default, and it fails if it finds no plain host with an optional port. Test mode is
 * switched on once for the whole program before the tests run. Variables are changed through
 * ScopedEnv, while settings values have to be deleted by the test that wrote them.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <optional>
#include <string>

#include "foundation/settings/Settings.h"
#include "foundation/threads/LTaskResult.h"
#include "foundation/threads/LWaitHandler.h"
#include "net/connection/LRawSocket.h"
#include "net/endpoints/LEndpointTable.h"
#include "net/endpoints/LNetTestMode.h"
#include "tests/support/ResultPrinting.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/net/TestCa.h"

namespace {

using namespace tessary::test;

// Every network test runs in test mode: loopback only, the test CA trusted.
class NetTestModeEnvironment : public testing::Environment {
public:
    void SetUp() override { EnableNetTestMode(); }
};
// The initializer of this constant registers the environment before main starts the tests.
// GoogleTest takes ownership and deletes the object, so it is made with new and must not be
// deleted here.
const testing::Environment* const kEnvironment = testing::AddGlobalTestEnvironment(new NetTestModeEnvironment);

TEST(NetTestMode, AddressesOutsideLoopbackAreNeverConnected) {
    LWaitHandler wait;
    in_addr address {};
    ASSERT_EQ(inet_pton(AF_INET, "192.0.2.1", &address), 1);  // TEST-NET-1
    int socket = -1;
    EXPECT_EQ(RawConnectAddress(wait, socket, address.s_addr, 80, 20000), LTaskResult::Failed);
    // The socket keeps its start value, so a refused address leaves the caller with nothing to
    // close.
    EXPECT_EQ(socket, -1);
    EXPECT_FALSE(LNetAddressAllowed(address.s_addr));
    ASSERT_EQ(inet_pton(AF_INET, "127.0.0.2", &address), 1);
    EXPECT_TRUE(LNetAddressAllowed(address.s_addr));
}

TEST(EndpointTable, EnvironmentThenSettingsThenDefault) {
    LShortString host;
    // Null removes the variable, so a value from the surrounding environment cannot win over the
    // sources tested first.
    ScopedEnv environment("TESSARY_ENDPOINT_SMTP_GMAIL", nullptr);
    ASSERT_TRUE(LEndpointTable::Get(kEndpointSmtpGmail, host));
    EXPECT_STREQ(host.c_str(), LEndpointTable::Default(kEndpointSmtpGmail));

    // The sources are added from the weakest to the strongest, and the earlier ones stay in place.
    // Each new result therefore shows that the later source has precedence.
    ASSERT_TRUE(SettingsWriteStringCurrentUser(kEndpointSettingsSection, kEndpointSmtpGmail, "mail.example.org:2525"));
    ASSERT_TRUE(LEndpointTable::Get(kEndpointSmtpGmail, host));
    EXPECT_STREQ(host.c_str(), "mail.example.org:2525");

    environment.Set("TESSARY_ENDPOINT_SMTP_GMAIL", "localhost:1025");
    ASSERT_TRUE(LEndpointTable::Get(kEndpointSmtpGmail, host));
    EXPECT_STREQ(host.c_str(), "localhost:1025");
    // This value is not bound to a scope as the variable is, so it has to be removed by hand.
    SettingsDeleteValue(kSettingsCurrentUser, kEndpointSettingsSection, kEndpointSmtpGmail);
}

TEST(EndpointTable, NoComponentServerUnlessConfiguredAndOnlyPlainHostPorts) {
    LShortString host;
    ScopedEnv environment("TESSARY_ENDPOINT_COMPONENTS", nullptr);
    EXPECT_FALSE(LEndpointTable::Get(kEndpointComponents, host));
    EXPECT_FALSE(LEndpointTable::Get("no-such-endpoint", host));
    struct Case {
        const char* text;
        bool valid;
    };
    // A colon must be followed by a port from 1 to 65535, so 0, 65536 and an empty port are
    // refused. The host may not be empty, and a space, a slash or an @ makes the text invalid.
    const Case cases[] = {{"example.org", true},
                          {"example.org:443", true},
                          {"127.0.0.1:8443", true},
                          {"example.org:", false},
                          {"example.org:0", false},
                          {"example.org:65536", false},
                          {"exa mple.org", false},
                          {"host/path", false},
                          {"user@host", false},
                          {"http://example.org", false},
                          {"", false},
                          {":443", false}};
    for (const Case& c : cases) EXPECT_EQ(LEndpointTable::IsValidHostPort(c.text), c.valid) << c.text;
    // A malformed value makes the lookup itself fail; it is not handed on to the caller.
    environment.Set("TESSARY_ENDPOINT_COMPONENTS", "evil.example/../x");
    EXPECT_FALSE(LEndpointTable::Get(kEndpointComponents, host));
}

// The one builder of service addresses: the URL, or none for an endpoint
// that is missing or not a plain host[:port].
TEST(EndpointTable, ServiceUrlsOrNone) {
    ScopedEnv environment;
    // Set returns the object, so calls can be chained. Both variables hold for all the cases
    // below.
    environment.Set("TESSARY_ENDPOINT_DROPBOX_WEB", "localhost:8443").Set("TESSARY_ENDPOINT_COMPONENTS", nullptr);
    struct Case {
        const char* endpoint;
        const char* configured;  // the settings value (null: none)
        const char* path;
        const char* query;
        const char* scheme;
        std::optional<std::string> url;
    };
    // A question mark is added only for a query with text in it: null and the empty string both
    // give a URL without one. The scheme is used as the case gives it.
    const Case cases[] = {
        {kEndpointDropboxWeb, nullptr, "/oauth2/authorize", "a=1&b=2", "https",
         "https://localhost:8443/oauth2/authorize?a=1&b=2"},
        {kEndpointDropboxWeb, nullptr, "/oauth2/authorize", "", "https", "https://localhost:8443/oauth2/authorize"},
        {kEndpointDropboxWeb, nullptr, "", nullptr, "http", "http://localhost:8443"},
        {kEndpointWeb, "www.example.org", "/kb/10018.html", nullptr, "https", "https://www.example.org/kb/10018.html"},
        {kEndpointWeb, "", "/kb/10018.html", nullptr, "https", std::nullopt},
        {kEndpointWeb, "example.org/evil", "/kb/10018.html", nullptr, "https", std::nullopt},
        {kEndpointComponents, nullptr, "/versions/x.txt", nullptr, "https", std::nullopt},
        // The crash-report server's own port for a host given without one.
        {kEndpointDump, "dumps.example.org", "/minidumpupload", nullptr, "http",
         "http://dumps.example.org:120/minidumpupload"},
        {kEndpointDump, "dumps.example.org:8080", "/minidumpupload", nullptr, "http",
         "http://dumps.example.org:8080/minidumpupload"},
        {kEndpointDump, nullptr, "/minidumpupload", nullptr, "http", std::nullopt},
        {"no-such-endpoint", nullptr, "/", nullptr, "https", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.endpoint) + " " + (c.configured ? c.configured : "-"));
        if (c.configured) SettingsWriteStringCurrentUser(kEndpointSettingsSection, c.endpoint, c.configured);
        EXPECT_EQ(LEndpointUrl(c.endpoint, c.path, c.query, c.scheme), c.url);
        // Removed after each case, because a later one may use the same endpoint without a value.
        // The last kEndpointDump case expects no URL, which would fail if dumps.example.org:8080
        // were still stored.
        SettingsDeleteValue(kSettingsCurrentUser, kEndpointSettingsSection, c.endpoint);
    }
}

}  // namespace
