/*
 * The line readers are tested on a socket pair whose peer has already written its bytes, so no
 * server or second thread is needed. The tests cover what counts as the end of a line, what
 * happens when a line outgrows its target, and how a cancel ends the wait. Reading a second time
 * from the same socket shows exactly how much the first read consumed.
 */
#include <gtest/gtest.h>

#include "foundation/threads/LHeadlessProgress.h"
#include "foundation/threads/LTaskResult.h"
#include "foundation/threads/LWaitHandler.h"
#include "net/http/LNetLineReader.h"
#include "tests/support/ResultPrinting.h"
#include "tests/support/net/SocketPair.h"

namespace {

// A socket whose peer has said the bytes (and, unless told, ended).
struct Peer : tessary::test::SocketPair {
    // EXPECT is used because the fatal ASSERT macros cannot be used in a constructor.
    explicit Peer(const std::string& bytes, bool end = true) {
        EXPECT_TRUE(Say(bytes));
        if (end) EndPeerWrites();
    }
};

TEST(LineReaders, LineEndsAndEndsOfStream) {
    struct Case {
        const char* name;
        std::string input;
        LTaskResult result;
        std::string line;
        std::string next;  // what the following read gives ("" when it fails)
    };
    // The trailing X must still be there for the next read, so a reader may not swallow bytes
    // beyond the line end. With 47 letters the CR is byte 48 and its LF arrives in the following
    // chunk; the CR must still be removed. A stream that ends after some characters gives a last
    // line, but one that ends at once is a failure.
    const Case cases[] = {
        {"CR LF", "HTTP/1.0 200 OK\r\nX", LTaskResult::Done, "HTTP/1.0 200 OK", "X"},
        {"bare LF", "\nX", LTaskResult::Done, "", "X"},
        {"closed before any byte", "", LTaskResult::Failed, "", ""},
        {"closed after three characters", "abc", LTaskResult::Done, "abc", ""},
        {"CR that ends a 48-byte chunk", std::string(47, 'a') + "\r\nX", LTaskResult::Done, std::string(47, 'a'), "X"},
        {"CR inside the line", "a\rb\r\nX", LTaskResult::Done, "a\rb", "X"},
        {"long line", std::string(1000, 'z') + "\r\nX", LTaskResult::Done, std::string(1000, 'z'), "X"},
    };
    for (const Case& c : cases) {
        Peer peer(c.input);
        int socket = peer.Ours();
        LWaitHandler wait;
        LString line;
        EXPECT_EQ(LSocketReadLine(wait, socket, line, 1000), c.result) << c.name;
        EXPECT_EQ(std::string(line.view()), c.line) << c.name;
        LString next;
        // The result is ignored on purpose: at the end of the stream this read fails and leaves
        // the text empty, as the table expects.
        LSocketReadLine(wait, socket, next, 1000);
        EXPECT_EQ(std::string(next.view()), c.next) << c.name;
    }
}

TEST(LineReaders, BoundedTargetsKeepWhatFitsAndConsumeTheLine) {
    Peer peer(std::string(100, 'q') + "\r\nnext\r\n");
    int socket = peer.Ours();
    LWaitHandler wait;
    char storage[60];
    LBoundedBuffer target {storage, 0, sizeof storage};
    ASSERT_EQ(LSocketReadLineToBuffer(wait, socket, target, 1000), LTaskResult::Done);
    // 60 of the 100 characters are kept. The other 40 and the line end are read and dropped, or
    // the next read would return them instead of "next". The storage has no room for a terminator,
    // so the length marks the end.
    EXPECT_EQ(std::string(storage, target.length), std::string(60, 'q'));
    LNetConnection connection;
    // The same socket moves on to a connection, which works only because the first reader left all
    // later bytes in the socket.
    connection.socket = peer.TakeOurs();
    char second[16];
    LBoundedBuffer next {second, 0, sizeof second};
    ASSERT_EQ(LConnReadLineToBuffer(wait, connection, next, 1000), LTaskResult::Done);
    EXPECT_EQ(std::string(second, next.length), "next");
}

TEST(LineReaders, GrowableTargetsRefuseLinesOver64KiB) {
    // 70000 characters exceed the limit of 65536, so the line is refused, not shortened.
    Peer peer(std::string(70000, 'h') + "\r\n");
    LWaitHandler wait;
    LNetConnection connection;
    connection.socket = peer.TakeOurs();
    LString line;
    EXPECT_EQ(LConnReadLine(wait, connection, line, 1000), LTaskResult::Failed);
}

TEST(LineReaders, ACancelEndsTheWait) {
    // With neither a line end nor an end of stream, only the cancel or the 60-second timeout could
    // finish the read.
    Peer peer("no line end yet", false);
    int socket = peer.Ours();
    LHeadlessProgress progress;
    progress.Cancel();
    LString line;
    EXPECT_EQ(LSocketReadLine(progress, socket, line, 60000), LTaskResult::Cancelled);
}

}  // namespace
