// Seeds of the network targets: replies of python3's HTTP server (a file,
// a missing one, a chunked body from a handler of ours), SMTP conversations
// as servers hold them, and DNS answers to an MX query built on the query
// glibc's res_mkquery makes.

#include <arpa/nameser.h>
#include <netinet/in.h>
#include <resolv.h>
#include <string>
#include <vector>

#include "tests/fuzz/seeds/Seeds.h"
#include "tests/support/TestEnvironment.h"

namespace tessary::fuzz {

namespace {

const char* const kHttpProgram = R"(
import http.server, os, socket, sys, threading
os.chdir(sys.argv[1])
class Handler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args): pass
    def do_GET(self):
        if self.path == '/chunked':
            self.protocol_version = 'HTTP/1.1'
            self.send_response(200)
            self.send_header('Transfer-Encoding', 'chunked')
            self.send_header('ETag', '"abc"')
            self.end_headers()
            for piece in [b'hello ', b'chunked ', b'world' * 100]:
                self.wfile.write(b'%x;ext=1\r\n' % len(piece) + piece + b'\r\n')
            self.wfile.write(b'0\r\nX-Trailer: yes\r\n\r\n')
        elif self.path == '/moved':
            self.send_response(302)
            self.send_header('Location', 'https://example.invalid/elsewhere?q=1')
            self.send_header('Content-Length', '0')
            self.end_headers()
        else:
            super().do_GET()
server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
threading.Thread(target=server.serve_forever, daemon=True).start()
for i, path in enumerate(['/file.txt', '/missing', '/chunked', '/moved', '/']):
    s = socket.create_connection(server.server_address)
    s.sendall(b'GET ' + path.encode() + b' HTTP/1.0\r\nHost: localhost\r\n\r\n')
    reply = b''
    while True:
        data = s.recv(65536)
        if not data: break
        reply += data
    s.close()
    if i: sys.stdout.buffer.write(b'\n\f\n')
    sys.stdout.buffer.write(reply)
server.shutdown()
)";

// An MX answer: the query glibc makes, its header turned into a reply with
// `records` answers, each pointing back at the question's name.
std::string MxAnswer(SeedFolder& seeds, const std::vector<std::pair<int, std::string>>& records) {
    unsigned char query[512];
    const int length = res_mkquery(ns_o_query, "example.org", ns_c_in, ns_t_mx, nullptr, 0, nullptr, query,
                                   sizeof query);
    if (length <= 12) {
        seeds.Fail("res_mkquery made no query");
        return std::string();
    }
    std::string message(reinterpret_cast<const char*>(query), static_cast<std::size_t>(length));
    message[2] = static_cast<char>(message[2] | 0x80);  // a response
    message[7] = static_cast<char>(records.size());    // answers
    for (const auto& [preference, name] : records) {
        message += std::string("\xC0\x0C", 2);           // the question's name
        message += std::string("\x00\x0F\x00\x01", 4);   // MX, IN
        message += std::string("\x00\x00\x0E\x10", 4);   // TTL 3600
        std::string data;
        data += static_cast<char>(preference >> 8);
        data += static_cast<char>(preference & 0xFF);
        std::size_t start = 0;
        while (start <= name.size()) {
            std::size_t dot = name.find('.', start);
            if (dot == std::string::npos) dot = name.size();
            if (dot > start) {
                data += static_cast<char>(dot - start);
                data += name.substr(start, dot - start);
            }
            start = dot + 1;
        }
        data += std::string("\xC0\x0C", 2);  // ends in the question's name
        message += static_cast<char>(data.size() >> 8);
        message += static_cast<char>(data.size() & 0xFF);
        message += data;
    }
    return message;
}

}  // namespace

void MakeNetSeeds(SeedFolder& seeds) {
    const std::string site = seeds.Work("http-site");
    test::WriteFile(site + "/file.txt", "a file served by python3\n");
    const std::string replies = seeds.Run({"python3", "-c", kHttpProgram, site});
    std::size_t start = 0;
    int index = 0;
    while (start < replies.size()) {
        std::size_t end = replies.find("\n\f\n", start);
        if (end == std::string::npos) end = replies.size();
        // The first byte picks the size of the pieces the body is read in.
        // Built by appending: GCC 12 warns wrongly on a sum of two temporaries.
        std::string seed(1, static_cast<char>(index));
        seed.append(replies, start, end - start);
        seeds.Add("http_reply", "python-" + std::to_string(index), seed);
        ++index;
        start = end + 3;
    }
    if (index < 5) seeds.Fail("python3's server gave " + std::to_string(index) + " replies");

    const std::vector<std::pair<const char*, std::string>> smtp = {
        {"conversation",
         "220 mail.example.org ESMTP Postfix (Debian/GNU)\r\n"
         "250-mail.example.org\r\n250-PIPELINING\r\n250-SIZE 10240000\r\n250-STARTTLS\r\n250-AUTH PLAIN LOGIN\r\n"
         "250-ENHANCEDSTATUSCODES\r\n250-8BITMIME\r\n250 SMTPUTF8\r\n"
         "250 2.1.0 Ok\r\n250 2.1.5 Ok\r\n354 End data with <CR><LF>.<CR><LF>\r\n250 2.0.0 Ok: queued as 4F1\r\n"
         "221 2.0.0 Bye\r\n"},
        {"refusals",
         "220-first line of a long greeting\r\n220 second\r\n250 ok\r\n"
         "334 VXNlcm5hbWU6\r\n334 UGFzc3dvcmQ6\r\n535 5.7.8 Error: authentication failed\r\n"
         "550 5.1.1 <nobody@example.org>: Recipient address rejected\r\n421 4.7.0 closing\r\n"},
        {"bare line feeds", "220 lf only\n250-x\n250 STARTTLS\n250 ok\n"},
    };
    for (const auto& [name, text] : smtp) seeds.Add("smtp_reply", name, text);

    seeds.Add("dns_answer", "none", MxAnswer(seeds, {}));
    seeds.Add("dns_answer", "one", MxAnswer(seeds, {{10, "mx1"}}));
    seeds.Add("dns_answer", "three", MxAnswer(seeds, {{20, "backup.mail"}, {10, "mx1"}, {10, "mx2.other.net"}}));
}

}  // namespace tessary::fuzz
