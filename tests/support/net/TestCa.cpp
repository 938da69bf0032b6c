/*
 * Builds two certificate authorities and three server certificates in memory, and writes only the
 * first authority's certificate to a PEM file. EnableNetTestMode passes that file's path to the
 * network layer, while servers take their contexts from NewServerContext. The first call of Get
 * makes everything, so the file is written before its path can be asked for. The object is never
 * deleted, and the certificates and keys stay valid for contexts made at any time in the process.
 */
#include "tests/support/net/TestCa.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <stdexcept>

#include "net/endpoints/LNetTestMode.h"
#include "tests/support/TestEnvironment.h"

namespace tessary::test {

namespace {

EVP_PKEY* NewKey() { return EVP_EC_gen("P-256"); }

void AddExtension(X509* certificate, X509* issuer, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (extension == nullptr) throw std::runtime_error("test certificate extension");
    // The certificate gets a copy of the extension, at the end of its list (-1), so this one is
    // still ours to free.
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

// A certificate for the name; self-signed when issuer is null.
X509* NewCertificate(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey, bool authority,
                     long serial) {
    X509* certificate = X509_new();
    // Versions count from zero: 2 means X.509 v3, which extensions need.
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), serial);
    // Valid from an hour ago, so a small clock difference doesn't make it not yet valid, until 7
    // days from now.
    X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 7L * 24 * 3600);
    X509_set_pubkey(certificate, key);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    X509* signer = issuer ? issuer : certificate;
    // A self-signed certificate copies its own subject here, so the name entry must be added
    // first.
    X509_set_issuer_name(certificate, X509_get_subject_name(signer));
    if (authority) {
        AddExtension(certificate, signer, NID_basic_constraints, "critical,CA:TRUE");
        AddExtension(certificate, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
        // The identifier is a hash of the public key, which therefore has to be set already.
        // Certificates this authority signs copy it as their authority key identifier, and
        // "keyid:always" makes that extension fail when the issuer has none.
        AddExtension(certificate, signer, NID_subject_key_identifier, "hash");
    } else {
        std::string alternative = std::string("DNS:") + commonName;
        AddExtension(certificate, signer, NID_basic_constraints, "critical,CA:FALSE");
        AddExtension(certificate, signer, NID_subject_alt_name, alternative.c_str());
        AddExtension(certificate, signer, NID_ext_key_usage, "serverAuth");
        AddExtension(certificate, signer, NID_authority_key_identifier, "keyid:always");
    }
    // The signature covers all the fields and extensions, so signing comes last. With no issuer
    // key the certificate's own key signs.
    if (X509_sign(certificate, issuerKey ? issuerKey : key, EVP_sha256()) == 0) {
        throw std::runtime_error("signing a test certificate");
    }
    return certificate;
}

}  // namespace

struct TestCa::Material {
    EVP_PKEY* caKey;
    X509* ca;
    EVP_PKEY* otherCaKey;
    X509* otherCa;
    EVP_PKEY* leafKey;
    X509* good;
    X509* wrongName;
    X509* untrusted;
};

TestCa::TestCa() : material_(new Material) {
    Material& m = *material_;
    m.caKey = NewKey();
    m.ca = NewCertificate(m.caKey, "Tessary Test CA", nullptr, nullptr, true, 1);
    m.otherCaKey = NewKey();
    m.otherCa = NewCertificate(m.otherCaKey, "Untrusted Test CA", nullptr, nullptr, true, 2);
    // One key serves all three server certificates, so NewServerContext can pair it with whichever
    // is chosen.
    m.leafKey = NewKey();
    m.good = NewCertificate(m.leafKey, "localhost", m.ca, m.caKey, false, 3);
    m.wrongName = NewCertificate(m.leafKey, "wrong.example", m.ca, m.caKey, false, 4);
    m.untrusted = NewCertificate(m.leafKey, "localhost", m.otherCa, m.otherCaKey, false, 5);
    caFile_ = TestHome() + "/test-ca.pem";
    FILE* file = std::fopen(caFile_.c_str(), "we");
    if (file == nullptr || PEM_write_X509(file, m.ca) != 1) throw std::runtime_error("writing the test CA");
    std::fclose(file);
}

const TestCa& TestCa::Get() {
    // Held by pointer so that no destructor runs at exit.
    static const TestCa* ca = new TestCa;
    return *ca;
}

ssl_ctx_st* TestCa::NewServerContext(ServerCertificate certificate) const {
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    X509* leaf = certificate == ServerCertificate::Good        ? material_->good
                 : certificate == ServerCertificate::WrongName ? material_->wrongName
                                                               : material_->untrusted;
    X509* issuer = certificate == ServerCertificate::Untrusted ? material_->otherCa : material_->ca;
    SSL_CTX_use_certificate(context, leaf);
    SSL_CTX_use_PrivateKey(context, material_->leafKey);
    // SSL_CTX_add_extra_chain_cert takes over the caller's reference without adding one. The extra
    // reference lets each context release the issuer when freed while material_ keeps its own.
    X509_up_ref(issuer);
    SSL_CTX_add_extra_chain_cert(context, issuer);
    return context;
}

void EnableNetTestMode() {
    // The static's initializer runs once, even with concurrent callers, so later calls do nothing.
    static bool done = [] {
        LNetEnableTestMode(TestCa::Get().CaFile().c_str());
        return true;
    }();
    (void)done;
}

}  // namespace tessary::test
