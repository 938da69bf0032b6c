/*
 * Checks that text and file lists go onto the clipboard in the right flavors and read back
 * correctly. The fixture swaps a fake pasteboard in before each test and puts the former one back
 * afterwards. Tests either write through the clipboard functions and inspect the fake's items, or
 * fill the items by hand and read them through the functions. The fake also counts clears and can
 * be made unreadable.
 */
#include "ui/framework/LClipboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/FakePasteboard.h"
#include "ui/framework/LPasteboard.h"

using tessary::test::FakePasteboard;

namespace {

// Installs a fake clipboard for the test's lifetime.
class Clipboard : public ::testing::Test {
protected:
    void SetUp() override { previous_ = LSetClipboardPasteboard(&board); }
    void TearDown() override { LSetClipboardPasteboard(previous_); }

    std::vector<std::string> Files() {
        LStringList list;
        LClipboardGetFiles(&list);
        std::vector<std::string> files;
        // Copied into strings of their own, because the list ends with this function.
        for (std::uint64_t i = 0; i < list.count; ++i) files.emplace_back(list[i]);
        return files;
    }

    FakePasteboard board;

private:
    LPasteboard* previous_ = nullptr;
};

// The units as they lie in memory, two bytes each in the machine's byte order, with no byte order
// mark and no terminator.
std::string Utf16Bytes(const std::u16string& units) {
    return std::string(reinterpret_cast<const char*>(units.data()), units.size() * 2);
}

}  // namespace

TEST_F(Clipboard, ACopyClearsOnceAndPutsTextInEveryTextFlavor) {
    LClipboardScope scope;
    LClipboard::Clear(&scope);
    // The scope remembers that it has cleared, so the second call does nothing; a new scope, as
    // further down, clears again.
    LClipboard::Clear(&scope);
    EXPECT_EQ(board.clears, 1);
    // The literal is split before the e, which is a hex digit and would otherwise be read as part
    // of the escape \x9F.
    LClipboard::SetText("Gr\xC3\xBC\xC3\x9F" "e");
    ASSERT_EQ(board.items.size(), 1u);
    EXPECT_EQ(board.items[0], (FakePasteboard::Item{{kLUtf8TextType, "Gr\xC3\xBC\xC3\x9F" "e"},
                                                     {kLClassicTextType, "Gr\xC3\xBC\xC3\x9F" "e"}}));
    EXPECT_TRUE(LClipboardHasText());
    EXPECT_FALSE(LClipboardHasFiles());

    LClipboardScope next;
    LClipboard::Clear(&next);
    EXPECT_EQ(board.clears, 2);
    EXPECT_FALSE(LClipboardHasText());
}

TEST_F(Clipboard, TextReadsBackFromWhicheverFlavorIsThere) {
    struct Case {
        FakePasteboard::Item item;
        std::string text;
        std::u16string wide;
    } cases[] = {
        {{{kLUtf8TextType, std::string("caf\xC3\xA9\0tail", 9)}}, "caf\xC3\xA9", u"caf\u00E9"},
        {{{kLClassicTextType, "plain"}}, "plain", u"plain"},
        {{{kLUtf16TextType, Utf16Bytes(u"\u00E4\U0001F600")}}, "\xC3\xA4\xF0\x9F\x98\x80", u"\u00E4\U0001F600"},
        {{{"image/png", "..."}}, "", u""},
    };
    // The first case holds 9 bytes with a zero after the fifth, and the text ends at that zero.
    // The emoji is one character but two UTF-16 units, so the wide text of its case has length 3.
    for (const Case& c : cases) {
        board.items = {c.item};
        LString text;
        LClipboard::GetText(&text);
        EXPECT_EQ(std::string(text.view()), c.text);
        LWideString wide;
        LClipboard::GetWideText(&wide);
        // An empty wide text may have null data, which must not be passed to the string's
        // constructor.
        EXPECT_EQ(std::u16string(wide.data ? wide.data : u"", wide.length), c.wide);
    }
}

TEST_F(Clipboard, FilesTravelAsEncodedFileUrlsAndReadBackInOrder) {
    LStringList paths;
    paths.Add("/home/u/My Archive.zip");
    paths.Add("/home/u/a+b.zip");
    paths.Add("/home/u/\xC3\xA4rger.rar");
    // Needs no scope: setting files clears the clipboard itself, and each path becomes an item of
    // its own.
    LClipboardSetFiles(paths);
    EXPECT_EQ(board.clears, 1);
    ASSERT_EQ(board.items.size(), 3u);
    EXPECT_EQ(board.items[0], (FakePasteboard::Item{{kLFileUrlType, "file:///home/u/My%20Archive.zip"}}));
    EXPECT_EQ(board.items[2], (FakePasteboard::Item{{kLFileUrlType, "file:///home/u/%C3%A4rger.rar"}}));
    EXPECT_TRUE(LClipboardHasFiles());
    EXPECT_EQ(Files(),
              (std::vector<std::string>{"/home/u/My Archive.zip", "/home/u/a+b.zip", "/home/u/\xC3\xA4rger.rar"}));
}

TEST_F(Clipboard, FileUrlsFromOtherProgramsAreDecodedStrictly) {
    board.items = {
        {{"text/plain", "x"}, {kLFileUrlType, "file://localhost/tmp/a%20b"}},
        {{kLFileUrlType, "file:///tmp/50%"}},
        {{kLFileUrlType, "file:///tmp/evil%00.txt"}},          // would cut the path: left out
        {{kLFileUrlType, "file://server/share/x"}},            // not on this machine: left out
        {{kLFileUrlType, "file:///" + std::string(4200, 'l')}}, // does not fit: left out
        {{kLFileUrlType, "file:///tmp/c+d"}},
        {{"text/plain", "no URL"}},                             // the list ends here
        {{kLFileUrlType, "file:///tmp/after"}},
    };
    // The first URL is found although its item offers text first, and localhost counts as this
    // machine. A percent sign without two hex digits stays as it is, and a plus is not turned into
    // a blank.
    EXPECT_EQ(Files(), (std::vector<std::string>{"/tmp/a b", "/tmp/50%", "/tmp/c+d"}));

    // The items are still there, but a board that cannot be read counts as having no files.
    board.unreadable = true;
    EXPECT_TRUE(Files().empty());
    EXPECT_FALSE(LClipboardHasFiles());
}

TEST_F(Clipboard, WithoutAClipboardEverythingIsEmpty) {
    LPasteboard* mine = LSetClipboardPasteboard(nullptr);
    LClipboardScope scope;
    LClipboard::Clear(&scope);
    LClipboard::SetText("x");
    // Starts with text in it, to show that a read without a clipboard empties the string and does
    // not just leave it alone.
    LString text("stale");
    LClipboard::GetText(&text);
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_FALSE(LClipboardHasText());
    EXPECT_TRUE(Files().empty());
    EXPECT_FALSE(scope.cleared);
    LSetClipboardPasteboard(mine);
}
