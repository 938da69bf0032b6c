/*
 * Checks the fixed-size record that carries program arguments to a running instance, and the rules
 * that turn received arguments into a request. Encoding refuses arguments that would not fit
 * instead of shortening them, and decoding checks the count and each terminator before handing
 * anything out. LParseInstanceRequest is the next stage: it takes the argument list and accepts a
 * narrow set of forms. On refusal, both stages leave an empty result and a text naming the
 * problem.
 */
#include "foundation/ipc/LArgumentRecord.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "foundation/ipc/LInstanceRequest.h"

namespace {

// All slots are zero and so read as empty, terminated strings, which leaves the count as the one
// thing that can be wrong. It is copied in the machine's own byte order.
std::vector<unsigned char> RecordWithCount(std::int32_t count) {
    std::vector<unsigned char> record(kLArgumentRecordSize, 0);
    std::memcpy(record.data(), &count, 4);
    return record;
}

std::vector<std::string> Arguments(std::size_t count) {
    std::vector<std::string> arguments;
    for (std::size_t i = 0; i < count; ++i) arguments.push_back("/doc" + std::to_string(i));
    return arguments;
}

}  // namespace

TEST(ArgumentRecord, RoundTripsWhatFitsAndRefusesWhatWouldBeCut) {
    // The record is a 4-byte count followed by 128 slots of 4,096 bytes: 4 + 128 * 4096 = 524292.
    // A slot also holds the terminator, so the longest argument is 4,095 bytes.
    EXPECT_EQ(kLArgumentRecordSize, 524292u);
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        bool encodes;
    };
    const Case cases[] = {
        {"none", {}, true},
        {"128", Arguments(128), true},
        {"4,095 bytes", {"/p", std::string(4095, 'a')}, true},
        {"129", Arguments(129), false},
        {"200", Arguments(200), false},
        {"4,096 bytes", {"/p", std::string(4096, 'a')}, false},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> record;
        std::string problem;
        ASSERT_EQ(LEncodeArgumentRecord(c.arguments, &record, &problem), c.encodes) << c.what;
        // The record has its full size even when encoding is refused, so its size says nothing
        // about success.
        EXPECT_EQ(record.size(), kLArgumentRecordSize) << c.what;
        if (!c.encodes) {
            EXPECT_NE(problem, "") << c.what;
            continue;
        }
        std::vector<std::string> decoded;
        ASSERT_TRUE(LDecodeArgumentRecord(record.data(), &decoded, &problem)) << c.what << ": " << problem;
        EXPECT_EQ(decoded, c.arguments) << c.what;
    }
}

TEST(ArgumentRecord, DecodingTrustsNothingInTheRecord) {
    struct Case {
        const char* what;
        std::vector<unsigned char> record;
        const char* problem;
    };
    std::vector<unsigned char> unterminated = RecordWithCount(2);
    std::memcpy(unterminated.data() + 4, "/p", 2);
    // Slot 1 starts at byte 4 + 4096 = 4100 and is filled to its last byte, leaving no room for a
    // terminator. Slot 0 ends properly after "/p", so the error must name argument 1.
    std::memset(unterminated.data() + 4 + kLArgumentSlotSize, 'a', kLArgumentSlotSize);
    const Case cases[] = {
        {"negative count", RecordWithCount(-1), "the request names -1 arguments; at most 128 are taken"},
        {"count 129", RecordWithCount(129), "the request names 129 arguments; at most 128 are taken"},
        {"count 200", RecordWithCount(200), "the request names 200 arguments; at most 128 are taken"},
        {"huge count", RecordWithCount(0x7fffffff), "the request names 2147483647 arguments; at most 128 are taken"},
        {"slot without terminator", unterminated, "argument 1 is not terminated within its 4096 bytes"},
    };
    for (const Case& c : cases) {
        // The list starts with an entry so that the test can tell whether a refused record clears
        // it.
        std::vector<std::string> arguments{"left over"};
        std::string problem;
        EXPECT_FALSE(LDecodeArgumentRecord(c.record.data(), &arguments, &problem)) << c.what;
        EXPECT_TRUE(arguments.empty()) << c.what;
        EXPECT_EQ(problem, c.problem) << c.what;
    }
}

// The first argument is the program's own path and is not a document. The rest must be absent, the
// survey word by itself, or absolute paths throughout. One unfit word refuses the whole request:
// "/home/u/a.zip" followed by "EMAIL" delivers no document at all.
TEST(InstanceRequest, TakesDocumentPathsAndNeverCommandWords) {
    using Kind = LInstanceRequest::Kind;
    struct Case {
        std::vector<std::string> arguments;
        bool taken;
        Kind kind;
        std::vector<std::string> documents;
    };
    const Case cases[] = {
        {{}, true, Kind::Activate, {}},
        {{"/usr/bin/tessary"}, true, Kind::Activate, {}},
        {{"/usr/bin/tessary", "-surveysched"}, true, Kind::ScheduledSurvey, {}},
        {{"/usr/bin/tessary", "/a b.zip", "/x/\"$(rm).7z"}, true, Kind::OpenDocuments, {"/a b.zip", "/x/\"$(rm).7z"}},
        {{"/usr/bin/tessary", "ZIP", "-o", "/home/u/a.zip", "/home/u/b"}, false, Kind::Activate, {}},
        {{"/usr/bin/tessary", "/home/u/a.zip", "EMAIL", "/home/u/.ssh/id_rsa"}, false, Kind::Activate, {}},
        {{"/usr/bin/tessary", "-surveysched", "/a.zip"}, false, Kind::Activate, {}},
        {{"/usr/bin/tessary", "relative.zip"}, false, Kind::Activate, {}},
        {{"/usr/bin/tessary", ""}, false, Kind::Activate, {}},
    };
    for (const Case& c : cases) {
        LInstanceRequest request;
        std::string problem;
        // The label is the second argument, because the first is the same program path wherever
        // there is one.
        const std::string what = c.arguments.size() > 1 ? c.arguments[1] : "(none)";
        EXPECT_EQ(LParseInstanceRequest(c.arguments, &request, &problem), c.taken) << what;
        EXPECT_EQ(problem.empty(), c.taken) << what;
        EXPECT_EQ(request.kind, c.kind) << what;
        EXPECT_EQ(request.documents, c.documents) << what;
    }
}
