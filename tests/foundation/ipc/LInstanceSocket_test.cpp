// The single-instance socket end to end: a listener in this process, later
// starts of the program as real processes (the probe), raw senders.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "foundation/ipc/LArgumentRecord.h"
#include "foundation/ipc/LArgumentSender.h"
#include "foundation/ipc/LIpcSocket.h"
#include "foundation/ipc/LMainWindowPipeListenerThread.h"
#include "foundation/threads/LMainQueue.h"
#include "foundation/threads/LPollWait.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ToolRunner.h"

using namespace tessary::test;

namespace {

const char kProbe[] = TESSARY_PROBE;

// The requests a listener handed to the main queue, as the main thread ran them.
struct RequestLog {
    std::shared_ptr<std::vector<LInstanceRequest>> requests = std::make_shared<std::vector<LInstanceRequest>>();

    LMainWindowPipeListenerThread::Context Context() const {
        auto log = requests;
        return {std::make_shared<const LInstanceRequestHandler>(
            [log](const LInstanceRequest& request) { log->push_back(request); })};
    }
    // Runs the main queue until count requests have come, ten seconds at most.
    bool WaitFor(std::size_t count) const {
        const std::int64_t deadline = LMonotonicMs() + 10000;
        while (requests->size() < count && LMonotonicMs() < deadline) LRunMainQueue(100);
        return requests->size() >= count;
    }
};

// Sends bytes over a fresh connection to the socket and closes it.
bool SendBytes(const std::string& path, const void* data, std::size_t size) {
    int fd = IpcConnectPath(path.c_str());
    if (fd < 0) return false;
    const char* at = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = send(fd, at, size, MSG_NOSIGNAL);
        if (n > 0) {
            at += n;
            size -= static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EAGAIN) {
            pollfd entry{fd, POLLOUT, 0};
            poll(&entry, 1, 1000);
        } else {
            break;
        }
    }
    close(fd);
    return size == 0;
}

std::string SocketPath(const char* channel) {
    LShortString path;
    EXPECT_TRUE(IpcSocketPath(path, channel));
    return path.c_str();
}

}  // namespace

TEST(InstanceSocket, ALaterStartHandsItsDocumentsToTheRunningInstanceAndEnds) {
    RequestLog log;
    const std::string path = SocketPath(kLApplicationChannel);
    ScopedTempDir work;
    {
        LMainWindowPipeListener listener(log.Context());
        ASSERT_TRUE(listener.SetChannel(kLApplicationChannel));
        EXPECT_EQ(listener.socketPath.c_str(), path);
        ASSERT_TRUE(listener.StartListening(20));
        EXPECT_EQ(ModeOf(path), 0600u);
        EXPECT_EQ(ModeOf(path.substr(0, path.rfind('/'))), 0700u);

        // A relative path is made absolute by the later start, whose working
        // folder the running instance does not know.
        ToolRun run = RunTool({kProbe, "doc.zip", "/abs/b c.zip"}, work.path());
        EXPECT_EQ(run.exitCode, 0) << run.errorOutput;
        ASSERT_TRUE(log.WaitFor(1));
        EXPECT_EQ((*log.requests)[0].kind, LInstanceRequest::Kind::OpenDocuments);
        EXPECT_EQ((*log.requests)[0].documents, (std::vector<std::string>{work / "doc.zip", "/abs/b c.zip"}));

        EXPECT_EQ(RunTool({kProbe}).exitCode, 0);
        ASSERT_TRUE(log.WaitFor(2));
        EXPECT_EQ((*log.requests)[1].kind, LInstanceRequest::Kind::Activate);

        // More than fits the record is refused before anything is sent.
        std::vector<std::string> many{kProbe};
        for (int i = 0; i < 200; ++i) many.push_back("/doc" + std::to_string(i));
        run = RunTool(many);
        EXPECT_EQ(run.exitCode, 4);
        EXPECT_NE(run.errorOutput.find("Too many arguments (201)"), std::string::npos) << run.errorOutput;
        // Options are not handed over either: the later start runs them itself.
        run = RunTool({kProbe, "-o", "a.zip"}, work.path());
        EXPECT_EQ(run.exitCode, 4);
        EXPECT_NE(run.errorOutput.find("\"-o\" is not a document path"), std::string::npos) << run.errorOutput;
    }
    // Stopping the listener removed its socket: a later start finds nobody.
    EXPECT_FALSE(PathExists(path));
    EXPECT_EQ(RunTool({kProbe, "/x.zip"}).exitCode, 3);
    LRunMainQueue(0);
    EXPECT_EQ(log.requests->size(), 2u);
}

TEST(InstanceSocket, BrokenAndForbiddenRecordsDeliverNothing) {
    RequestLog log;
    const char channel[] = "ProbeBroken";
    const std::string path = SocketPath(channel);
    {
        LMainWindowPipeListener listener(log.Context());
        ASSERT_TRUE(listener.SetChannel(channel));
        ASSERT_TRUE(listener.StartListening(20));

        std::vector<unsigned char> record;
        std::string problem;
        // A connection that closes after 1,000 bytes.
        ASSERT_TRUE(LEncodeArgumentRecord({"/p", "/cut.zip"}, &record, &problem));
        EXPECT_TRUE(SendBytes(path, record.data(), 1000));
        // Counts out of range, and a slot without its terminator.
        for (std::int32_t count : {200, -5}) {
            std::memcpy(record.data(), &count, 4);
            EXPECT_TRUE(SendBytes(path, record.data(), record.size()));
        }
        ASSERT_TRUE(LEncodeArgumentRecord({"/p", "/x.zip"}, &record, &problem));
        std::memset(record.data() + 4 + kLArgumentSlotSize, 'a', kLArgumentSlotSize);
        EXPECT_TRUE(SendBytes(path, record.data(), record.size()));
        // Command words that would delete or mail files.
        for (std::vector<std::string> words : {std::vector<std::string>{"/p", "ZIP", "-o", "/home/u/a.zip", "/home/u"},
                                               std::vector<std::string>{"/p", "EMAIL", "/home/u/.ssh/id_rsa"}}) {
            ASSERT_TRUE(LEncodeArgumentRecord(words, &record, &problem));
            EXPECT_TRUE(SendBytes(path, record.data(), record.size()));
        }
        ASSERT_EQ(LSendArgumentsToRunningInstance(channel, {"/p", "/good.zip"}, &problem), LHandOffResult::Sent);
        ASSERT_TRUE(log.WaitFor(1));
    }
    // Every connection thread has ended with the listener.
    LRunMainQueue(0);
    ASSERT_EQ(log.requests->size(), 1u);
    EXPECT_EQ((*log.requests)[0].documents, (std::vector<std::string>{"/good.zip"}));
}

TEST(InstanceSocket, OneListenerPerSocketAndALeftOverSocketIsReplaced) {
    RequestLog log;
    const char channel[] = "ProbeOne";
    const std::string path = SocketPath(channel);
    // A socket file left by a listener that did not end normally.
    {
        sockaddr_un address{};
        socklen_t length = 0;
        ASSERT_TRUE(LSocketAddress(path.c_str(), &address, &length));
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), length), 0);
        close(fd);
        ASSERT_TRUE(PathExists(path));
        EXPECT_EQ(IpcConnectPath(path.c_str()), -1) << "nobody listens on it";
    }
    LMainWindowPipeListener first(log.Context());
    ASSERT_TRUE(first.SetChannel(channel));
    ASSERT_TRUE(first.StartListening(20));
    struct stat before {};
    ASSERT_EQ(lstat(path.c_str(), &before), 0);

    // A second listener leaves the live socket alone.
    {
        LMainWindowPipeListener second(log.Context());
        ASSERT_TRUE(second.SetChannel(channel));
        EXPECT_FALSE(second.StartListening(20));
    }
    struct stat after {};
    ASSERT_EQ(lstat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    std::string problem;
    EXPECT_EQ(LSendArgumentsToRunningInstance(channel, {"/p", "/still.zip"}, &problem), LHandOffResult::Sent);
    EXPECT_TRUE(log.WaitFor(1));

    // Once the first stops, another may listen.
    first.SignalStopAndWait();
    EXPECT_FALSE(PathExists(path));
    LMainWindowPipeListener third(log.Context());
    ASSERT_TRUE(third.SetChannel(channel));
    EXPECT_TRUE(third.StartListening(20));
}

TEST(InstanceSocket, SocketPathsAreCheckedNeverCut) {
    LShortString path;
    for (const char* channel : {"", "a/b", "../x"}) EXPECT_FALSE(IpcSocketPath(path, channel)) << channel;
    EXPECT_TRUE(path.IsEmpty());

    sockaddr_un address{};
    socklen_t length = 0;
    EXPECT_TRUE(LSocketAddress(("/" + std::string(106, 's')).c_str(), &address, &length));
    EXPECT_FALSE(LSocketAddress(("/" + std::string(107, 's')).c_str(), &address, &length));

    // A runtime folder so deep that the socket would not fit its address.
    ScopedTempDir deep;
    const std::string runtime = deep / std::string(100, 'r');
    MakeFolders(runtime);
    ScopedEnv env("XDG_RUNTIME_DIR", runtime.c_str());
    EXPECT_FALSE(IpcSocketPath(path, kLApplicationChannel));
    int fd = 0;
    EXPECT_FALSE(IpcConnect(&fd, kLApplicationChannel));
    EXPECT_EQ(fd, -1);
}

TEST(InstanceSocket, AConnectionFromAnotherUserIsRefused) {
    if (geteuid() != 0) GTEST_SKIP() << "running the peer under another user id needs root";
    if (access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "setpriv (util-linux) is not installed";
    // A folder the other user can reach, and a socket it may connect to, as if
    // the socket had been left open to everybody.
    std::string folder = "/tmp/tessary-peer-XXXXXX";
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    chmod(folder.c_str(), 0755);
    const std::string path = folder + "/.spipe.Tessary";
    RequestLog log;
    {
        LMainWindowPipeListener listener(log.Context());
        listener.socketPath.Set(path.c_str());
        ASSERT_TRUE(listener.StartListening(20));
        ASSERT_EQ(chmod(path.c_str(), 0666), 0);

        ToolRun stranger = RunTool({"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", kProbe,
                                    "-raw", path, "/stranger.zip"});
        EXPECT_NE(stranger.exitCode, 3) << "the stranger could not connect at all: " << stranger.errorOutput;
        EXPECT_EQ(RunTool({kProbe, "-raw", path, "/mine.zip"}).exitCode, 0);
        ASSERT_TRUE(log.WaitFor(1));
    }
    LRunMainQueue(0);
    ASSERT_EQ(log.requests->size(), 1u);
    EXPECT_EQ((*log.requests)[0].documents, (std::vector<std::string>{"/mine.zip"}));
    unlink((path + ".lock").c_str());
    rmdir(folder.c_str());
}
