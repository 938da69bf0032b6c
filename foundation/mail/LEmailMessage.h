#pragma once
// LEmailMessage: one e-mail as the senders take it (all texts UTF-8).

#include <string>
#include <vector>

struct LEmailMessage {
    std::string to;    // recipients separated by commas (blanks and tabs allowed around them)
    std::string from;  // the sender's address; may be empty
    std::string subject;
    std::string body;                      // lines separated by "\r\n"
    std::vector<std::string> attachments;  // file paths
    // How an SMTP sender delivers it.
    std::string server;    // "host[:port]"; empty when mail is delivered directly
    std::string userName;  // empty when the server needs no login
    std::string password;
    bool sendDirect = false;  // deliver to the recipient's mail exchanger when the server fails
    bool useTls = false;
};
