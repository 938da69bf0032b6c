/*
 * Checks the text pieces of a mail message: encoded header words, attachment names and types, the
 * boundary between parts, and the date line. Each test compares exact strings, and the date test
 * switches the process time zone for every case.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "foundation/mail/LMimeText.h"
#include "tests/support/TestEnvironment.h"

namespace {

using namespace tessary::test;

TEST(EncodeMimeWordQ, EncodedOnlyWhenNeeded) {
    struct Case {
        const char* text;
        std::size_t size;
        const char* expected;
    };
    // The size includes the terminator. With 22 the frame =?utf-8?q? and ?= takes 12 characters
    // and the zero 1, leaving 9: three encoded bytes of three characters each, even if that splits
    // a character.
    const Case cases[] = {
        {"Plain subject", 780, "Plain subject"},
        {"Caf\xc3\xa9 menu", 780, "=?utf-8?q?Caf=C3=A9=20menu?="},
        {"\xc3\xa9=?_\"", 780, "=?utf-8?q?=C3=A9=3D=3F=5F=22?="},
        // Out of room: whole bytes are dropped, the word stays closed.
        {"\xc3\xa9\xc3\xa9\xc3\xa9", 22, "=?utf-8?q?=C3=A9=C3?="},
        {"ascii text that is long", 6, "ascii"},
    };
    for (const Case& c : cases) {
        char out[800];
        EncodeMimeWordQ(out, c.text, c.size);
        EXPECT_STREQ(out, c.expected) << c.text;
    }
}

TEST(MimeAttachment, NamesTypesAndBoundary) {
    EXPECT_EQ(LMimeAttachmentName("/home/u/Report.zip"), "Report.zip");
    EXPECT_EQ(LMimeAttachmentName("C:\\Users\\u\\Song.MP3"), "Song.MP3");
    EXPECT_EQ(LMimeAttachmentName("/tmp/say \"hi\".bin"), "=?utf-8?q?say=20=22hi=22.bin?=");
    EXPECT_EQ(LMimeAttachmentName("/tmp/r\xc3\xa9sum\xc3\xa9.pdf"), "=?utf-8?q?r=C3=A9sum=C3=A9.pdf?=");
    EXPECT_STREQ(LMimeAttachmentType("a.WAV"), "audio/wav");
    EXPECT_STREQ(LMimeAttachmentType("Song.MP3"), "audio/mpeg");
    EXPECT_STREQ(LMimeAttachmentType("archive.zip"), "application/octet-stream");
    EXPECT_EQ(LMimeBoundary("plain body"), "gc0p4Jq0M2Yt08jU534c0");
    EXPECT_EQ(LMimeBoundary("quoting gc0p4Jq0M2Yt08jU534c0 here"), "gc0p4Jq0M2Yt08jU534c1");
}

TEST(MimeDate, LocalTimeWithItsOffset) {
    struct Case {
        const char* zone;
        const char* expected;
    };
    const Case cases[] = {
        {"UTC0", "Tue, 14 Nov 2023 22:13:20 +0000"},
        {"<-0330>3:30", "Tue, 14 Nov 2023 18:43:20 -0330"},
        {"<+0545>-5:45", "Wed, 15 Nov 2023 03:58:20 +0545"},
    };
    for (const Case& c : cases) {
        // In TZ the sign is reversed: 3:30 means west of UTC, so 22:13:20 becomes 18:43:20 with
        // offset -0330.
        ScopedEnv zone("TZ", c.zone);
        tzset();
        EXPECT_EQ(LMimeDate(1700000000), c.expected) << c.zone;
    }
    // The last ScopedEnv has ended, and the C library has to read TZ again.
    tzset();
}

}  // namespace
