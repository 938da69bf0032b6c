#pragma once
// A certificate authority made at test start with the OpenSSL API, and the
// server certificates the loopback servers present:
//   Good       "localhost", signed by the test CA (which the client trusts in
//              test mode);
//   WrongName  "wrong.example", signed by the test CA;
//   Untrusted  "localhost", signed by another CA nobody trusts.

#include <string>

struct ssl_ctx_st;

namespace tessary::test {

enum class ServerCertificate { Good, WrongName, Untrusted };

class TestCa {
public:
    // Made once per test program.
    static const TestCa& Get();
    // The PEM file of the test CA's certificate.
    const std::string& CaFile() const { return caFile_; }
    // A new server context presenting the certificate (the caller frees it).
    ssl_ctx_st* NewServerContext(ServerCertificate certificate) const;

private:
    TestCa();
    std::string caFile_;
    struct Material;
    Material* material_;
};

// Switches the network layer into test mode with the test CA trusted (once).
void EnableNetTestMode();

}  // namespace tessary::test
