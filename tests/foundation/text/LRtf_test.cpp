/*
 * Checks RTF writing and reading from both ends: a document built in memory has to survive
 * LRtfWrite and LRtfRead unchanged, and hand-written RTF has to give the expected paragraphs, runs
 * and styles. Successful reads go through Read, which reports a refusal as a test failure and
 * hands back the document. The refusal cases call LRtfRead directly, because they also look at
 * what happened to the target.
 */
#include "foundation/text/LRtf.h"

#include <gtest/gtest.h>

#include <string>

namespace {

LRichCharStyle Style(const char* family, double size) {
    LRichCharStyle style;
    style.family = family;
    style.size = size;
    return style;
}

LRichDocument Read(const std::string& rtf) {
    LRichDocument document;
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot be
    // used in a function that returns one.
    EXPECT_TRUE(LRtfRead(rtf.data(), rtf.size(), &document)) << rtf;
    return document;
}

}  // namespace

TEST(Rtf, WrittenDocumentsReadBackWithTheSameRunsAndParagraphs) {
    LRichDocument document;
    document.paragraphs.clear();

    LRichParagraph first;
    first.style.alignment = LRichAlignment::kCentre;
    first.style.firstLineIndent = 12.5;
    first.style.spaceBefore = 3;
    first.style.spaceAfter = 6;
    LRichCharStyle bold = Style("DejaVu Sans", 13);
    bold.bold = true;
    LRichCharStyle fancy = Style("DejaVu Serif", 18.5);
    fancy.italic = fancy.underline = fancy.strikeOut = true;
    fancy.color = LRichColor{200, 10, 20};
    fancy.background = LRichColor{255, 255, 0};
    // The runs mix what RTF must escape (braces, backslash), a tab, characters of two, three and
    // four UTF-8 bytes, and U+2028, a line break that must not start a new paragraph.
    first.runs = {{"Plain {braces} \\ back", Style("DejaVu Sans", 13)},
                  {"bold\ttab", bold},
                  {"\xC3\xA4\xE2\x82\xAC \xF0\x9F\x98\x80 line\xE2\x80\xA8" "break", fancy}};

    LRichParagraph second;
    second.style.alignment = LRichAlignment::kRight;
    LRichCharStyle red = Style("DejaVu Sans", 13);
    red.color = LRichColor{200, 10, 20};  // shares the colour table entry
    second.runs = {{"second", red}};

    LRichParagraph emptyLast;  // the text ends with a paragraph break
    document.paragraphs = {first, second, emptyLast};

    const std::string rtf = LRtfWrite(document);
    // The emoji and U+2028 both contain the byte 0x80 in UTF-8, so text written out unescaped is
    // caught here.
    EXPECT_EQ(rtf.find_first_of("\x80\xff"), std::string::npos) << "RTF is 7-bit text";
    EXPECT_EQ(Read(rtf), document);
    EXPECT_EQ(Read(rtf).PlainText(),
              "Plain {braces} \\ backbold\ttab\xC3\xA4\xE2\x82\xAC \xF0\x9F\x98\x80 line\xE2\x80\xA8"
              "break\nsecond\n");
}

TEST(Rtf, ReadsADocumentAsWordProcessorsSaveIt) {
    const std::string rtf =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat\\deflang1033"
        "{\\fonttbl{\\f0\\fnil\\fcharset0 Calibri;}{\\f1\\froman\\fprq2\\fcharset0 Times New Roman{\\*\\falt "
        "Tms};}}\r\n"
        "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\r\n"
        "{\\*\\generator Riched20 10.0.19041}{\\info{\\title Secret}{\\author Someone}}\r\n"
        "{\\stylesheet{\\s0 Normal;}}{\\*\\themedata 0123abcd}\r\n"
        "\\viewkind4\\uc1 \r\n"
        "\\pard\\sa200\\sl276\\slmult1\\qc\\f0\\fs22\\lang9 Caf\\'e9 \\b bold\\b0  and {\\i it\\'e4lic}\\par\r\n"
        "\\pard\\fi-360\\li720\\ul under\\ulnone  \\ulw words\\ulnone  \\strike gone\\strike0  "
        "\\cf1 red\\cf0  {\\highlight2 marked} \\f1\\fs28 Times\\par\r\n"
        "\\pard\\plain \\u8364?\\u-10179?\\u-8704? \\emdash  {\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt link}}"
        "{\\pict\\wmetafile8 0102ff}\\bin3 {}}tail\\~end\r\n}";
    const LRichDocument document = Read(rtf);
    // Two \par give three paragraphs, since the text after the last one forms its own. Fatal,
    // because the indexing below needs all three.
    ASSERT_EQ(document.paragraphs.size(), 3u);
    EXPECT_EQ(document.PlainText(),
              "Caf\xC3\xA9 bold and it\xC3\xA4lic\n"
              "under words gone red marked Times\n"
              "\xE2\x82\xAC\xF0\x9F\x98\x80 \xE2\x80\x94 linktail\xC2\xA0" "end");

    const LRichParagraph& first = document.paragraphs[0];
    EXPECT_EQ(first.style.alignment, LRichAlignment::kCentre);
    // Spacing and indents are in twentieths of a point, so \sa200 is 10 points and \fi-360 below
    // is -18.
    EXPECT_DOUBLE_EQ(first.style.spaceAfter, 10);
    ASSERT_EQ(first.runs.size(), 4u);
    // \fs counts half points: 22 is 11 points. The \'e9 inside "Café" does not split the run.
    EXPECT_EQ(first.runs[0].style, Style("Calibri", 11));
    EXPECT_EQ(first.runs[1].text, "bold");
    EXPECT_TRUE(first.runs[1].style.bold);
    // One space after a control word is its delimiter; of the two after \b0 the second is text.
    EXPECT_EQ(first.runs[2].text, " and ");
    EXPECT_FALSE(first.runs[2].style.bold);
    EXPECT_TRUE(first.runs[3].style.italic);

    const LRichParagraph& second = document.paragraphs[1];
    // \pard drops the centring of the paragraph before.
    EXPECT_EQ(second.style.alignment, LRichAlignment::kUnset);
    EXPECT_DOUBLE_EQ(second.style.firstLineIndent, -18);
    // Looks runs up by their text, so the checks don't depend on how many plain runs lie between
    // the styled ones.
    auto runWith = [&](const char* text) {
        for (const LRichRun& run : second.runs) {
            if (run.text == text) return run.style;
        }
        ADD_FAILURE() << "no run " << text;
        return LRichCharStyle{};
    };
    EXPECT_TRUE(runWith("under").underline);
    EXPECT_TRUE(runWith("words").underline);
    EXPECT_TRUE(runWith("gone").strikeOut);
    // The empty entry that opens the colour table is index 0, so \cf1 is red and \highlight2 is
    // blue.
    EXPECT_EQ(runWith("red").color, (LRichColor{255, 0, 0}));
    EXPECT_EQ(runWith("marked").background, (LRichColor{0, 0, 255}));
    // \cf0 takes the colour away instead of setting black.
    EXPECT_FALSE(runWith("marked").color.has_value());
    EXPECT_EQ(runWith("Times").family, "Times New Roman");
    EXPECT_DOUBLE_EQ(runWith("Times").size, 14);

    // \plain puts the default font and 12 points back.
    EXPECT_EQ(document.paragraphs[2].runs[0].style, Style("Calibri", 12));
}

TEST(Rtf, ReadsCodePagesAndRefusesWhatIsNoRtf) {
    // Under code page 65001 the escaped bytes are joined before decoding: c3 a4 is one character,
    // and the stray ff becomes U+FFFD.
    EXPECT_EQ(Read("{\\rtf1\\ansi\\ansicpg65001 {\\'c3\\'a4\\'ff}}").PlainText(), "\xC3\xA4\xEF\xBF\xBD");
    EXPECT_EQ(Read("{\\rtf1\\mac \\'8a}").PlainText(), "\xC3\xA4");
    // "\\'" without two hexadecimal digits is dropped; what follows is text.
    EXPECT_EQ(Read("{\\rtf1 \\'80\\'9f\\'zz}").PlainText(), "\xE2\x82\xAC\xC5\xB8zz");
    EXPECT_EQ(Read("{\\rtf1\\uc2 \\u955\\'3f\\'3fx\\uc0\\u955 y}").PlainText(), "\xCE\xBBx\xCE\xBBy");
    // A missing closing brace is no error; the text read so far counts.
    EXPECT_EQ(Read("{\\rtf1 unterminated {\\b group").PlainText(), "unterminated group");

    LRichDocument kept;
    kept.paragraphs[0].runs.push_back({"kept", {}});
    const LRichDocument before = kept;
    for (const std::string& bad : {std::string("plain text"), std::string("{\\rt"), std::string()}) {
        EXPECT_FALSE(LRtfRead(bad.data(), bad.size(), &kept)) << bad;
    }
    // The outer group is open already, so this nests beyond the limit. The depth is refused as a
    // failure, not cut short.
    std::string deep = "{\\rtf1 ";
    for (int i = 0; i < kLRtfMaxGroupDepth + 1; ++i) deep += '{';
    EXPECT_FALSE(LRtfRead(deep.data(), deep.size(), &kept));
    // A refused read must leave the target as it was, even when it fails deep inside the input.
    EXPECT_EQ(kept, before);
    // Binary data that claims more bytes than there are ends the document.
    EXPECT_EQ(Read("{\\rtf1 a\\bin999999 xyz}").PlainText(), "a");
}
