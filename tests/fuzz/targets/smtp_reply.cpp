// SMTP replies as a server sends them (the input), read one after another
// the way the client reads them: greeting, the EHLO reply with its
// extensions, and command replies with their continuation lines.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/threads/LWaitHandler.h"
#include "net/connection/LNetConnection.h"
#include "net/mail/LSmtpClient.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tessary::fuzz::SocketPeer peer(data, size);
    LNetConnection connection;
    connection.socket = peer.TakeOurs();
    LWaitHandler wait;
    int code = 0;
    std::string text;
    LTaskResult result = SmtpReadReply(wait, connection, code, &text);
    if (result == LTaskResult::Done && text.size() > 259) std::abort();  // the kept text is bounded
    bool startTls = false;
    for (int reply = 0; result == LTaskResult::Done && reply < 64; ++reply) {
        result = (reply % 2) ? SmtpReadReply(wait, connection, code, &text)
                             : SmtpReadEhloReply(wait, connection, startTls, code);
    }
    connection.Close();
    return 0;
}
