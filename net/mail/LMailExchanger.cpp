/*
 * Turns a mail domain into the addresses to try, in order of preference. LookupMailExchanger
 * either takes an explicit "host:port" as it stands or asks DNS through QueryMx, whose raw reply
 * LReadMxAnswer parses and sorts; AddHost then resolves each name into one entry per address. A
 * domain without usable MX records stands as its own mail host.
 */
#include "net/mail/LMailExchanger.h"

#include <algorithm>
#include <arpa/inet.h>
#include <arpa/nameser.h>
#include <cstring>
#include <netinet/in.h>
#include <resolv.h>

#include "net/connection/LHostAddress.h"
#include "net/endpoints/LNetTestMode.h"

namespace {

// The MX records of the domain in answer order; empty when there are none or
// the lookup fails.
std::vector<LMxRecord> QueryMx(const char* domain) {
    std::vector<LMxRecord> records;
    struct __res_state state;
    std::memset(&state, 0, sizeof state);
    // A test without its own DNS server asks none: it must not reach the network.
    if (LNetIsTestMode() && *LNetTestResolver() == 0) return records;
    if (res_ninit(&state) != 0) return records;
    LShortString resolverHost;
    // The test resolver, when it is an IPv4 address, replaces the system's name servers. This must
    // follow res_ninit, which fills in the same fields. A host name here does not parse, and the
    // system's servers stay.
    int resolverPort = SplitHostPort(LNetTestResolver(), resolverHost, 53);
    in_addr resolverAddress {};
    if (!resolverHost.IsEmpty() && resolverPort > 0 &&
        inet_pton(AF_INET, resolverHost.c_str(), &resolverAddress) == 1) {
        state.nscount = 1;
        state.nsaddr_list[0].sin_family = AF_INET;
        state.nsaddr_list[0].sin_addr = resolverAddress;
        state.nsaddr_list[0].sin_port = htons(static_cast<std::uint16_t>(resolverPort));
        // One try with a two-second wait, so a silent test server does not hold the lookup for
        // long.
        state.retry = 1;
        state.retrans = 2;
    }
    unsigned char answer[4096];
    int length = res_nquery(&state, domain, ns_c_in, ns_t_mx, answer, sizeof answer);
    // A reply larger than the buffer answers its full length while only the
    // buffer's worth was kept: read no further than what is there.
    if (length > 0) records = LReadMxAnswer(answer, std::min<std::size_t>(static_cast<std::size_t>(length), sizeof answer));
    res_nclose(&state);
    return records;
}

// A host with two addresses adds two entries with the same name and port; one that does not
// resolve adds none.
void AddHost(std::vector<LMailExchanger>& out, const std::string& host, std::uint16_t port) {
    LHostAddresses addresses;
    ResolveHost(addresses, host.c_str());
    for (int i = 0; i < addresses.count; ++i) out.push_back({host, addresses.addresses[i], port});
}

}  // namespace

std::vector<LMailExchanger> LookupMailExchanger(const char* domain) {
    std::vector<LMailExchanger> exchangers;
    if (domain == nullptr || *domain == 0) return exchangers;
    // A colon means the host was named outright, so no MX lookup is made and the test port is not
    // used: "mail.x.org:2525" gives port 2525.
    if (std::strchr(domain, ':') != nullptr) {
        LShortString host;
        int port = SplitHostPort(domain, host, 25);
        if (port > 0) AddHost(exchangers, host.c_str(), static_cast<std::uint16_t>(port));
        return exchangers;
    }
    std::uint16_t port = LNetTestMailExchangerPort() != 0 ? LNetTestMailExchangerPort() : 25;
    std::vector<LMxRecord> records = QueryMx(domain);
    if (records.empty()) {
        AddHost(exchangers, domain, port);
        return exchangers;
    }
    // The fallback above depends on the records, not on their addresses: if no listed host
    // resolves, the list stays empty and the domain itself is not tried.
    for (const LMxRecord& record : records) AddHost(exchangers, record.name, port);
    return exchangers;
}

// Returns the records with the lowest preference first; the stable sort keeps equal ones in answer
// order. Preferences 20, 10, 10 come out as 10, 10, 20 with the two tens in their old order. A
// reply that does not parse gives an empty list.
std::vector<LMxRecord> LReadMxAnswer(const unsigned char* answer, std::size_t length) {
    std::vector<LMxRecord> records;
    ns_msg message;
    if (answer == nullptr || length == 0 || length > 65535 || ns_initparse(answer, static_cast<int>(length), &message) != 0)
        return records;
    int count = ns_msg_count(message, ns_s_an);
    for (int i = 0; i < count; ++i) {
        ns_rr record;
        // A broken record ends the reading, but the records before it are kept.
        if (ns_parserr(&message, ns_s_an, i, &record) != 0) break;
        // The answer can hold other types, such as a CNAME. MX data is a two-byte preference and a
        // name of at least one byte, hence the minimum of 3.
        if (ns_rr_type(record) != ns_t_mx || ns_rr_rdlen(record) < 3) continue;
        const unsigned char* data = ns_rr_rdata(record);
        char name[NS_MAXDNAME] = {};
        // The name may point back into earlier parts of the message, so the whole message is
        // passed along with it; it starts after the two preference bytes.
        if (ns_name_uncompress(ns_msg_base(message), ns_msg_end(message), data + 2, name, sizeof name) < 0) continue;
        records.push_back({static_cast<int>(ns_get16(data)), name});
    }
    std::stable_sort(records.begin(), records.end(),
                     [](const LMxRecord& a, const LMxRecord& b) { return a.preference < b.preference; });
    return records;
}
