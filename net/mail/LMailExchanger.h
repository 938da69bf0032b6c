#pragma once
// Finding where a domain's mail is delivered.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct LMailExchanger {
    std::string host;           // the exchanger's name: the TLS peer name after STARTTLS
    std::uint32_t address = 0;  // IPv4, network byte order
    std::uint16_t port = 25;
};

// The exchangers of the domain, to be tried in order. A domain text with
// ":port" is used as the host itself with that port. Otherwise the domain's
// MX records (res_nquery, parsed with ns_initparse/ns_parserr), lowest
// preference first, each with every address of its name; without MX records
// (or when the lookup fails) the domain itself. Names that do not resolve
// are left out. The port is 25 (in test mode, the configured test port).
std::vector<LMailExchanger> LookupMailExchanger(const char* domain);

struct LMxRecord {
    int preference = 0;
    std::string name;  // the exchanger's name, uncompressed
};

// The MX records of a DNS answer message (the bytes the server sent), lowest
// preference first, equal ones in answer order. Records of other types, and
// those whose name does not decompress inside the message, are passed over;
// a record that does not parse ends the list.
std::vector<LMxRecord> LReadMxAnswer(const unsigned char* answer, std::size_t length);
