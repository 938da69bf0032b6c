/*
 * Answers DNS queries on a loopback UDP socket from a table that tests may change while it runs. A
 * background thread waits on the socket and on a stop pipe, hands each datagram to Answer and
 * sends back what that returns. The table is shared with the test's thread and read or written
 * under the mutex.
 */
#include "tests/support/net/FakeDnsServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include "foundation/threads/LPollWait.h"

namespace tessary::test {

namespace {

// Appends the high byte first, as DNS wants: 0x8180 becomes 0x81, 0x80.
void Put16(std::string& out, int value) {
    out += static_cast<char>((value >> 8) & 0xff);
    out += static_cast<char>(value & 0xff);
}

// Writes each label after its length and ends with a zero byte: "mx.a.org" becomes 2 mx 1 a 3 org
// 0, ten bytes. An empty name gives the zero byte alone.
std::string EncodeName(const std::string& name) {
    std::string out;
    std::size_t start = 0;
    while (start < name.size()) {
        std::size_t dot = name.find('.', start);
        if (dot == std::string::npos) dot = name.size();
        out += static_cast<char>(dot - start);
        out += name.substr(start, dot - start);
        start = dot + 1;
    }
    return out + '\0';
}

}  // namespace

FakeDnsServer::FakeDnsServer() {
    socket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // The port was left at zero, so bind picks a free one and getsockname reads it back into
    // address.
    if (socket_ < 0 || bind(socket_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size) != 0 || pipe2(stopPipe_, O_CLOEXEC) != 0) {
        throw std::runtime_error("fake DNS server");
    }
    port_ = ntohs(address.sin_port);
    // Started last, because Run uses the socket and the pipe at once.
    thread_ = std::thread([this] { Run(); });
}

FakeDnsServer::~FakeDnsServer() {
    char byte = 1;
    [[maybe_unused]] ssize_t written = write(stopPipe_[1], &byte, 1);
    // The byte in the pipe wakes the poll in Run. The descriptors are closed only after the join,
    // so the thread never polls a closed one.
    thread_.join();
    close(socket_);
    close(stopPipe_[0]);
    close(stopPipe_[1]);
}

void FakeDnsServer::SetMx(const std::string& domain, const std::vector<std::pair<int, std::string>>& records) {
    std::lock_guard<std::mutex> lock(mutex_);
    records_[domain] = records;
}

std::string FakeDnsServer::Answer(const std::string& query) {
    // The shortest question is a 12-byte header, a zero byte for an empty name, and four bytes of
    // type and class. An empty answer tells Run to send nothing.
    if (query.size() < 17) return std::string();
    // The question's name, label by label.
    std::string name;
    std::size_t at = 12;
    while (at < query.size() && query[at] != 0) {
        std::size_t length = static_cast<unsigned char>(query[at]);
        if (at + 1 + length > query.size()) return std::string();
        if (!name.empty()) name += '.';
        name += query.substr(at + 1, length);
        at += 1 + length;
    }
    // For "a.org" the labels fill bytes 12 to 17, at stops on the zero at 18, the type is in 19
    // and 20, and the question ends before 23.
    std::size_t questionEnd = at + 5;  // the zero byte, type and class
    if (questionEnd > query.size()) return std::string();
    int type = (static_cast<unsigned char>(query[at + 1]) << 8) | static_cast<unsigned char>(query[at + 2]);
    std::vector<std::pair<int, std::string>> records;
    bool known;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto found = records_.find(name);
        known = found != records_.end();
        // A known name asked for another type than MX (15) gets a successful reply with no
        // records. The lookup is case-sensitive.
        if (known && type == 15) records = found->second;
    }
    // The client matches a reply to its query by these two ID bytes.
    std::string reply = query.substr(0, 2);
    Put16(reply, known ? 0x8180 : 0x8183);  // a response; "no such name" for unknown names
    Put16(reply, 1);
    Put16(reply, static_cast<int>(records.size()));
    Put16(reply, 0);
    Put16(reply, 0);
    reply += query.substr(12, questionEnd - 12);
    for (const auto& [preference, exchanger] : records) {
        std::string data;
        Put16(data, preference);
        data += EncodeName(exchanger);
        Put16(reply, 0xC00C);  // the question's name
        Put16(reply, 15);
        Put16(reply, 1);
        Put16(reply, 0);
        Put16(reply, 60);
        // The length covers the two preference bytes and the encoded name, 12 for "mx.a.org", so
        // data is built before it is written.
        Put16(reply, static_cast<int>(data.size()));
        reply += data;
    }
    return reply;
}

void FakeDnsServer::Run() {
    for (;;) {
        pollfd entries[2] = {{socket_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
        if (LPollRetrying(entries, 2, -1) < 0 || entries[1].revents != 0) return;
        char buffer[512];
        sockaddr_in from {};
        socklen_t size = sizeof from;
        ssize_t got = recvfrom(socket_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &size);
        if (got <= 0) continue;
        // Counted before parsing, so malformed queries that get no reply count too.
        ++queries_;
        std::string reply = Answer(std::string(buffer, static_cast<std::size_t>(got)));
        if (!reply.empty()) sendto(socket_, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from), size);
    }
}

}  // namespace tessary::test
