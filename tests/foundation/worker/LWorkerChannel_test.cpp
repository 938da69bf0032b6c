/*
 * Checks both sides of the pipe protocol between a worker process and its parent. LWorkerChannel
 * writes typed messages and watches its input for stop, and LWorkerMessageReader turns the byte
 * stream back into messages. ChannelOnPipes joins the channel to two pipes and a ManualClock, so
 * limits on rate and sleeping are tested without delay. A channel test calls the channel, moves
 * the clock or the input, and then looks at the bytes from Written.
 */
#include "foundation/worker/LWorkerChannel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "foundation/worker/LWorkerMessageReader.h"

namespace {

// A clock the test moves by hand; sleeping moves it and is recorded.
class ManualClock final : public LWorkerClock {
public:
    std::uint32_t NowMs() override { return now; }
    // Moves the clock by the time asked for, so a wait that measures elapsed time comes to its
    // end.
    void SleepMs(int ms) override {
        sleeps.push_back(ms);
        now += static_cast<std::uint32_t>(ms);
    }
    std::uint32_t now = 5000;
    std::vector<int> sleeps;
};

// A channel whose output and input are pipes of the test.
struct ChannelOnPipes {
    ChannelOnPipes() {
        // Non-blocking lets Written read until the pipe is empty instead of hanging on the last
        // read. The flag holds for the write end too, where a full pipe refuses bytes rather than
        // waiting, hence the larger size below.
        EXPECT_EQ(pipe2(output, O_CLOEXEC | O_NONBLOCK), 0);
        // Room for the longest message, which the test reads only afterwards.
        EXPECT_GE(fcntl(output[1], F_SETPIPE_SZ, 1 << 18), 1 << 18);
        EXPECT_EQ(pipe2(input, O_CLOEXEC), 0);
        owned = std::make_unique<LWorkerChannel>(output[1], input[0], &clock);
    }
    ~ChannelOnPipes() {
        for (int fd : {output[0], output[1], input[0], input[1]}) {
            if (fd >= 0) close(fd);
        }
    }
    // Everything the channel wrote since the last call.
    std::string Written() {
        std::string bytes;
        char buffer[65536];
        ssize_t n;
        while ((n = read(output[0], buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<std::size_t>(n));
        return bytes;
    }
    void CloseInput() {
        close(input[1]);
        // Marks the end as closed, so the destructor does not close that number a second time when
        // it may already belong to another file.
        input[1] = -1;
    }

    int output[2] = {-1, -1};
    int input[2] = {-1, -1};
    ManualClock clock;
    // Declared after clock and so destroyed before it, since the channel works with a pointer to
    // that clock.
    std::unique_ptr<LWorkerChannel> owned;
    LWorkerChannel& channel() { return *owned; }
};

// Builds the expected text frame: a type byte, a two-byte length in the machine's byte order, then
// the text without a terminator. On a little-endian machine type 0x80 with "bad" is 80 03 00 62 61
// 64. The length has 16 bits, so text must not be longer than 65,535 bytes.
std::string Text(unsigned char type, const std::string& text) {
    std::string frame(1, static_cast<char>(type));
    const std::uint16_t length = static_cast<std::uint16_t>(text.size());
    frame.append(reinterpret_cast<const char*>(&length), 2);
    return frame + text;
}

// Nine bytes: the type 0x10, then the double exactly as it lies in memory.
std::string Progress(double fraction) {
    std::string frame(1, '\x10');
    frame.append(reinterpret_cast<const char*>(&fraction), 8);
    return frame;
}

}  // namespace

TEST(WorkerChannel, WritesEachOperationAsItsFrame) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas in the table cannot capture anything.
        void (*call)(LWorkerChannel&);
        std::string frame;
    };
    // Results carry no length: the data simply follows the type byte, which is 0x01 for kind 0,
    // 0x02 for kind 1 and 0x00 for kind 7. In the last row the text has 65,536 bytes and the limit
    // falls inside the two-byte character, so the cut moves back to 65,534.
    const std::vector<Case> cases = {
        {"error", [](LWorkerChannel& c) { c.ReportError("disk full"); }, Text(0x80, "disk full")},
        {"line 0", [](LWorkerChannel& c) { c.SetStatusText("Copying", 0); }, Text(0x81, "Copying")},
        {"line 1", [](LWorkerChannel& c) { c.SetStatusText("a.txt", 1); }, Text(0x82, "a.txt")},
        {"line 2", [](LWorkerChannel& c) { c.SetStatusText("", 2); }, Text(0x83, "")},
        {"line 3 sends nothing", [](LWorkerChannel& c) { c.SetStatusText("x", 3); }, ""},
        {"null text", [](LWorkerChannel& c) { c.ReportError(nullptr); }, Text(0x80, "")},
        {"progress", [](LWorkerChannel& c) { c.SetProgress(0.25); }, Progress(0.25)},
        {"indeterminate", [](LWorkerChannel& c) { c.SetIndeterminate(); }, "\x11"},
        {"determinate", [](LWorkerChannel& c) { c.SetDeterminate(); }, "\x12"},
        {"success", [](LWorkerChannel& c) { c.SendResult(0, "ok", 2); }, "\x01ok"},
        {"kind 1 carries no data", [](LWorkerChannel& c) { c.SendResult(1, "ok", 2); }, "\x02"},
        {"failure", [](LWorkerChannel& c) { c.SendResult(7, "no", 2); }, std::string("\0no", 3)},
        {"70,000 bytes cut to 65,535", [](LWorkerChannel& c) { c.SetStatusText(std::string(70000, 'x').c_str(), 0); },
         Text(0x81, std::string(65535, 'x'))},
        {"never inside a character",
         [](LWorkerChannel& c) { c.ReportError((std::string(65534, 'x') + "\xC3\xA9").c_str()); },
         Text(0x80, std::string(65534, 'x'))},
    };
    for (const Case& c : cases) {
        ChannelOnPipes pipes;
        c.call(pipes.channel());
        EXPECT_EQ(pipes.Written(), c.frame) << c.what;
    }
}

TEST(WorkerChannel, HeartbeatsAtOnceAndThenEverySecondWhileStopIsPolled) {
    ChannelOnPipes pipes;
    EXPECT_FALSE(pipes.channel().IsSignalled());
    EXPECT_EQ(pipes.Written(), "\x13");
    // The first heartbeat went out at 5000, so 5999 is still too early and 6000 is the first
    // moment for the next.
    pipes.clock.now += 999;
    EXPECT_FALSE(pipes.channel().IsSignalled());
    EXPECT_EQ(pipes.Written(), "");
    pipes.clock.now += 1;
    EXPECT_FALSE(pipes.channel().IsSignalled());
    EXPECT_EQ(pipes.Written(), "\x13");
    // The 32-bit clock wraps: the difference still counts.
    pipes.clock.now = 0xFFFFFF00u;
    EXPECT_FALSE(pipes.channel().IsSignalled());
    // Throws away the heartbeat of the poll above, which only sets the time that the next
    // difference is counted from.
    pipes.Written();
    // In unsigned 32-bit arithmetic 0x2F0 - 0xFFFFFF00 is 0x3F0, or 1008 ms, so a heartbeat is
    // due. A signed or wider difference would be negative.
    pipes.clock.now = 0x2F0u;
    EXPECT_FALSE(pipes.channel().IsSignalled());
    EXPECT_EQ(pipes.Written(), "\x13");
}

TEST(WorkerChannel, SendsProgressAtMostEveryQuarterSecondExceptTheEnd) {
    ChannelOnPipes pipes;
    pipes.channel().SetProgress(0.5);
    pipes.clock.now += 100;
    pipes.channel().SetProgress(0.5);
    EXPECT_EQ(pipes.Written(), Progress(0.5));
    // 1.0 goes out at once, although only 100 ms have passed since the last progress message.
    pipes.channel().SetProgress(1.0);
    EXPECT_EQ(pipes.Written(), Progress(1.0));
    // The quarter second restarts with the 1.0 sent at 5100. At 5349 the first message is already
    // 349 ms old, yet nothing is sent; 5350 is the first moment that counts.
    pipes.clock.now += 249;
    pipes.channel().SetProgress(0.7);
    EXPECT_EQ(pipes.Written(), "");
    pipes.clock.now += 1;
    pipes.channel().SetProgress(0.7);
    EXPECT_EQ(pipes.Written(), Progress(0.7));
}

TEST(WorkerChannel, WaitForStopSleepsInSlicesAndEndsAtOnceOnInput) {
    ChannelOnPipes pipes;
    EXPECT_EQ(pipes.channel().WaitForStop(1000), 0);
    // The wait is cut into slices of at most 300 ms so that stop can be noticed in between; the
    // last slice is the remaining 100.
    EXPECT_EQ(pipes.clock.sleeps, (std::vector<int>{300, 300, 300, 100}));

    pipes.clock.sleeps.clear();
    // The byte is there before the wait begins, so the answer comes without a single sleep.
    ASSERT_EQ(write(pipes.input[1], "x", 1), 1);
    EXPECT_EQ(pipes.channel().WaitForStop(1000), 1);
    EXPECT_TRUE(pipes.clock.sleeps.empty());
}

TEST(WorkerChannel, ReadsExactlyWhatTheTaskAsksAndTakesTheRestAsStop) {
    ChannelOnPipes pipes;
    ASSERT_EQ(write(pipes.input[1], "ab", 2), 2);
    char c = 0;
    ASSERT_TRUE(pipes.channel().ReadInput(&c, 1));
    EXPECT_EQ(c, 'a');
    EXPECT_TRUE(pipes.channel().IsSignalled()) << "the second byte is a stop request";
    // Succeeds because the stop check only looked at the input and left "b" in the pipe. Once it
    // is read, stop is no longer set.
    ASSERT_TRUE(pipes.channel().ReadInput(&c, 1));
    EXPECT_FALSE(pipes.channel().IsSignalled());
    // The parent closing its end is a stop too, and ends a read.
    pipes.CloseInput();
    // End of file makes the descriptor readable or hung up, and no later read can clear that.
    EXPECT_TRUE(pipes.channel().IsSignalled());
    EXPECT_FALSE(pipes.channel().ReadInput(&c, 1));
}

TEST(WorkerChannel, WaitsOnTheCallersDescriptorsAndStop) {
    ChannelOnPipes pipes;
    LPollSet empty;
    EXPECT_EQ(pipes.channel().WaitForStopOrFds(&empty, 1000), 2) << "an empty set is not polled";
    int ready[2];
    ASSERT_EQ(pipe2(ready, O_CLOEXEC), 0);
    ASSERT_EQ(write(ready[1], "r", 1), 1);
    LPollSet set;
    set.Add(ready[0], POLLIN);
    EXPECT_EQ(pipes.channel().WaitForStopOrFds(&set, 1000), 0);
    ASSERT_EQ(write(pipes.input[1], "s", 1), 1);
    // The byte in ready was never read, so both descriptors are ready and stop wins.
    EXPECT_EQ(pipes.channel().WaitForStopOrFds(&set, 1000), 1);
    close(ready[0]);
    close(ready[1]);
}

TEST(WorkerMessageReader, ChecksEveryLengthAndFollowsMessagesAcrossReads) {
    // Five complete messages followed by a result. The result has no length, so it must come last
    // and runs to the end of the stream.
    const std::string stream = Text(0x81, "Copying") + "\x13" + Progress(0.5) + Text(0x80, "bad") + "\x11" + "\x01result";
    // Fed one byte at a time, the messages still come whole.
    LWorkerMessageReader reader;
    std::vector<LWorkerMessage> messages;
    for (char byte : stream) ASSERT_TRUE(reader.Feed(std::string_view(&byte, 1), [&](const LWorkerMessage& m) {
        messages.push_back(m);
    }));
    EXPECT_TRUE(reader.Finish());
    // The result is not handed to the callback; it is kept in the reader and asked for after
    // Finish.
    ASSERT_EQ(messages.size(), 5u);
    EXPECT_EQ(messages[0].text, "Copying");
    EXPECT_EQ(messages[2].fraction, 0.5);
    EXPECT_EQ(messages[3].text, "bad");
    ASSERT_TRUE(reader.HasResult());
    EXPECT_EQ(reader.ResultType(), 0x01);
    EXPECT_EQ(reader.ResultData(), "result");

    struct Broken {
        std::string bytes;
        const char* problem;
    };
    // The streams break off inside the text (6 bytes announced, 2 present), inside the two-byte
    // length, and after 3 of the 8 bytes of a fraction. In the last one the valid byte after 0x55
    // does not hide the unknown type.
    const std::vector<Broken> broken = {
        {Text(0x82, "abcdef").substr(0, 5), "The worker process ended in the middle of a message."},
        {"\x82\x05", "The worker process ended in the middle of a message."},
        {Progress(0.5).substr(0, 4), "The worker process ended in the middle of a message."},
        {"\x13\x55\x13", "The worker process sent a message of unknown type 0x55."},
    };
    for (const Broken& b : broken) {
        LWorkerMessageReader cut;
        cut.Feed(b.bytes, nullptr);
        // Feed cannot know whether more bytes will follow, so a message that was cut short shows
        // only here.
        EXPECT_FALSE(cut.Finish());
        EXPECT_EQ(cut.Problem(), b.problem);
    }
}
