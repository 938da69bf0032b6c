/*
 * Parses XML texts into element trees, writes trees back as text, and compares both with expected
 * strings. Dump turns a tree into one compact line, so that a case can state its whole tree next
 * to the input and the error. The reader is tolerant: it keeps what it could build and records an
 * error text beside it, which is why tree and error are checked together. Further tests cover the
 * nesting limit, cancelling, loading from files, the round trip through the writer, and the lookup
 * and trimming helpers.
 */
#include "foundation/xml/LXmlParser.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "foundation/xml/LXmlLoadFile.h"
#include "foundation/threads/LWaitable.h"
#include "foundation/xml/LXmlWriter.h"
#include "tests/support/TestEnvironment.h"

namespace {

using namespace tessary::test;

// A compact form of a tree: an element is its name, its attributes in
// braces and its children in parentheses; a text is in single quotes.
std::string Dump(const LXmlElement* first) {
    std::string out;
    // Walks the siblings from the given node and recurses into children. Callers therefore pass
    // root.firstChild, as the root itself is a nameless holder and would be taken for a text.
    for (const LXmlElement* node = first; node; node = node->next) {
        if (!out.empty()) out += ' ';
        // A node without a name is a text; the two kinds share one type.
        if (!node->name) {
            out.append("'").append(node->text ? node->text : "").append("'");
            continue;
        }
        out += node->name;
        if (node->attributes.First()) {
            out += '{';
            // Attributes come in the order of the map, which is sorted by key and not the order of
            // the input.
            for (const LStringMapNode* a = node->attributes.First(); a; a = LStringMap::Next(a)) {
                // An opening brace at the end means that no attribute has been added yet, so no
                // separator is due.
                if (out.back() != '{') out += ';';
                out.append(a->key.c_str()).append("=").append(a->value ? a->value->c_str() : "");
            }
            out += '}';
        }
        if (node->firstChild) out.append("(").append(Dump(node->firstChild)).append(")");
    }
    return out;
}

// Holds copies, so a result stays valid after the tree and the reader that Parse made are gone.
struct Parsed {
    std::string tree;
    std::string error;
};

Parsed Parse(const std::string& text) {
    LXmlElement root;
    LXmlParser::Reader reader(text.c_str());
    LXmlParser::ParseContent(&root, reader);
    return {Dump(root.firstChild), reader.error};
}

std::string Write(const std::string& text) {
    LXmlElement root;
    // Errors of this reader are not looked at: Write returns the text of whatever tree was built.
    LXmlParser::Reader reader(text.c_str());
    LXmlParser::ParseContent(&root, reader);
    LString out;
    LXmlWriter::WriteDocument(&root, out);
    return out.c_str();
}

const std::string kUnterminatedTail = ". Check you have terminated your element properly.";
const std::string kSemicolon =
    "Strings starting with an ampersand (&) must end with a semicolon (;). Either replace the '&' with '&amp;' or add "
    "a ';' at the end of the control string.";

TEST(XmlReader, BuildsTreesFromTolerantInput) {
    // U+FFFD, the replacement character, as UTF-8.
    const std::string fffd = "\xEF\xBF\xBD";
    // In the case of entities, &#65; and &#x41; both give A and &#x4a; gives J, while the
    // malformed &#X; and the unknown &foo; together leave a single ampersand. Line breaks around a
    // text are trimmed but blanks are kept, so "\n\tx y\n" becomes 'x y' while two blanks alone
    // are still a text.
    struct Case {
        const char* what;
        std::string input, tree;
    } cases[] = {
        {"declaration loses the ? of ?>", R"(<?xml version="1.0" encoding="UTF-8"?><r/>)",
         "?xml{encoding=UTF-8;version=1.0} r"},
        {"blank before ?> and />", R"(<?xml version="1.0" ?><r />)", "?xml{version=1.0} r"},
        {"comment keeps -- inside", "<!-- a -- b -->", "!--(' a -- b ')"},
        {"empty comment", "<!---->", "!--('')"},
        {"CDATA is raw", "<a><![CDATA[x<y&amp;]]></a>", "a(![CDATA[('x<y&amp;'))"},
        {"doctype with internal subset", "<!DOCTYPE r [<!ENTITY e \"x>\">]><r/>",
         "!DOCTYPE(' r [<!ENTITY e \"x>\">]') r"},
        {"entities and character references", "<a>&amp;&lt;&gt;&quot;&apos;&#65;&#x41;&#x4a;&#X;&foo;</a>",
         "a('&<>\"'AAJ&')"},
        {"references to no character", "<a>&#0;&#xD800;&#xDFFF;&#x110000;&#1114112;&#99999999999;</a>",
         "a('" + fffd + fffd + fffd + fffd + fffd + "')"},
        {"line breaks between elements make no text", "<r>\r\n\t<a/>\n\t</r>", "r(a)"},
        {"blanks make a text", "<r>  <a/></r>", "r('  ' a)"},
        {"texts are trimmed of control characters", "<r>\n\tx y\n</r>", "r('x y')"},
        {"xml:space keeps line breaks below it", "<r xml:space=\"preserve\">\nx\n<a>\ny\n</a></r>",
         "r('\nx\n' a('\ny\n'))"},
        {"attributes sorted, a repeated one keeps the last value", R"(<a z="1" b="2" z="3"/>)", "a{b=2;z=3}"},
        {"quotes and unquoted values", R"(<a b='x"y' c=plain d = "sp" e="&lt;&#x263A;"/>)",
         "a{b=x\"y;c=plain;d=sp;e=<\xE2\x98\xBA}"},
        {"names are cut at 259 bytes", "<" + std::string(300, 'n') + "/>", std::string(259, 'n')},
        {"UTF-8 names and texts", "<caf\xC3\xA9>\xE2\x82\xAC</caf\xC3\xA9>", "caf\xC3\xA9('\xE2\x82\xAC')"},
    };
    for (const Case& c : cases) {
        Parsed parsed = Parse(c.input);
        EXPECT_EQ(parsed.tree, c.tree) << c.what;
        // Tolerated input must leave no error either, not just give the right tree.
        EXPECT_EQ(parsed.error, "") << c.what;
    }
}

TEST(XmlReader, ReportsTheFirstErrorWithLineAndColumnAndKeepsTheTree) {
    // Columns count from 1 and name the place where reading stopped. In "<a>x & y</a>" the
    // ampersand is column 6 and the blank that rules out an entity is column 7. With thirty
    // letters after the ampersand, 23 are swallowed up to column 27, so the error names column 28
    // and the last seven letters stay in the text.
    struct Case {
        const char* what;
        std::string input, tree, error;
    } cases[] = {
        {"ampersand before a blank", "<a>x & y</a>", "a('x  y')", "Ln 1, Col 7: " + kSemicolon},
        {"entity too long", "<a>&" + std::string(30, 'e') + ";</a>", "a('" + std::string(7, 'e') + ";')",
         "Ln 1, Col 28: " + kSemicolon},
        {"each line break counts once", "<a>\r\n\n\r\r\r\n\n& </a>", "a(' ')", "Ln 6, Col 2: " + kSemicolon},
        {"mismatched closing tag", "<a><b></a><c/></b>", "a(b c)",
         "Ln 1, Col 11: Element <b> should be terminated with </b>, was with a" + kUnterminatedTail},
        {"closing tag at top level ends the document", "</x><y/>", "", "Ln 1, Col 5: Misplaced </x> which does not match a <x>."},
        {"< without a name", "< a>", "", "Ln 1, Col 3: Misplaced < without name. Use &lt; instead of < if appropriate."},
        {"element without its end", "<a><b>", "a(b)",
         "Ln 1, Col 7: (EOF) Element <b> should be terminated with </b>" + kUnterminatedTail},
        {"tag without its >", "<a b=\"1\"", "a{b=1}", "Ln 1, Col 9: Tag <a> does not have a closing '>'"},
        {"unterminated CDATA", "<a><![CDATA[abc", "a(![CDATA[('abc'))",
         "Ln 1, Col 16: (EOF) Element <![CDATA[> should be terminated with </![CDATA[>" + kUnterminatedTail},
        {"unterminated comment", "<!-- x -", "!--(' x -')",
         "Ln 1, Col 9: (EOF) Element <!--> should be terminated with </!-->" + kUnterminatedTail},
        {"unknown markup keyword", "<!ELEMENT x>", "!ELEMENT 'x>'",
         "Ln 1, Col 11: (EOF) Element <!ELEMENT> should be terminated with </!ELEMENT>" + kUnterminatedTail},
    };
    for (const Case& c : cases) {
        Parsed parsed = Parse(c.input);
        EXPECT_EQ(parsed.tree, c.tree) << c.what;
        EXPECT_EQ(parsed.error, c.error) << c.what;
    }
}

TEST(XmlReader, NestingStopsAt256Levels) {
    auto nested = [](int levels) {
        std::string text;
        for (int i = 0; i < levels; ++i) text += "<a>";
        for (int i = 0; i < levels; ++i) text += "</a>";
        return text;
    };
    auto depth = [](const LXmlElement* node) {
        int levels = 0;
        // Follows first children only, which is enough because nested() builds a single chain.
        for (; node; node = node->firstChild) ++levels;
        return levels;
    };
    // One depth exactly at the limit, which must pass without an error, and one far beyond it.
    for (int levels : {256, 100000}) {
        std::string text = nested(levels);
        LXmlElement root;
        LXmlParser::Reader reader(text.c_str());
        LXmlParser::ParseContent(&root, reader);
        // The element that is one too deep is kept, without its content.
        EXPECT_EQ(depth(root.firstChild), levels == 256 ? 256 : 257);
        // The 257th <a> is the first one too deep. 257 tags of three characters end at column 771,
        // so the error names column 772.
        EXPECT_STREQ(reader.error, levels == 256 ? "" : "Ln 1, Col 772: Element <a> is nested more than 256 levels deep.");
    }
}

TEST(XmlReader, CancelStopsTheParse) {
    // Is signalled from the start, and its waiting methods also report a stop, so it does not
    // matter which of them is asked.
    class Cancelled final : public LSilentWaitable {
    public:
        bool IsSignalled() override { return true; }
        int WaitForStop(int) override { return 1; }
        int WaitForStopOrSignal(const LSignalObject&, int) override { return 1; }
        int WaitForStopOrFds(LPollSet*, int) override { return 1; }
    } cancel;
    std::string text;
    for (int i = 0; i < 1000; ++i) text += "<v i=\"" + std::to_string(i) + "\"/>";
    LXmlElement root;
    LXmlParser::Reader reader(text.c_str(), &cancel);
    LXmlParser::ParseContent(&root, reader);
    int children = 0;
    for (const LXmlElement* child = root.firstChild; child; child = child->next) ++children;
    // The stop is noticed only after some elements have been read, but well before the end: the
    // partial tree has at least one child and fewer than the 1000 written.
    EXPECT_GT(children, 0);
    EXPECT_LT(children, 1000);

    ScopedTempDir dir;
    ASSERT_TRUE(WriteFile(dir / "doc.xml", text));
    char error[LXmlParser::kErrorSize] = {};
    LXmlElement loaded;
    // A cancelled load has a result of its own, unlike a load with XML errors, which still counts
    // as Done.
    EXPECT_EQ(LXmlLoadFile(&loaded, &cancel, (dir / "doc.xml").c_str(), error), LTaskResult::Cancelled);
}

TEST(XmlWriter, WritesIndentedText) {
    // Attributes are written in sorted order, so a comes before z. The declaration is the
    // exception: version goes first although encoding sorts before it. A plain text stays on the
    // line of its element, while CDATA gets an indented line of its own.
    struct Case {
        const char* what;
        std::string input, written;
    } cases[] = {
        {"declaration: version first, ?> at the end",
         R"(<?xml encoding="UTF-8" version="1.0"?><r/>)", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r/>\n"},
        {"elements, texts and markup",
         "<r z=\"&quot;q&quot;\" a=\"1\"><b/><c>t &amp; u</c><!-- n --><d><![CDATA[raw<]]></d></r>",
         "<r a=\"1\" z=\"&quot;q&quot;\">\n\t<b/>\n\t<c>t &amp; u</c>\n\t<!-- n -->\n\t<d>\n\t\t<![CDATA[raw<]]>\n\t</d>\n</r>\n"},
        {"blank texts are left out", "<r>  <a/></r>", "<r>\n\t<a/>\n</r>\n"},
        {"doctype", "<!DOCTYPE r [<!ENTITY e \"x\">]><r/>", "<!DOCTYPE r [<!ENTITY e \"x\">]>\n<r/>\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(Write(c.input), c.written) << c.what;

    // A negative level writes inline.
    LXmlElement root;
    LXmlParser::Reader reader("<r><a x=\"1\"/><b>t</b></r>");
    LXmlParser::ParseContent(&root, reader);
    LString out;
    EXPECT_TRUE(LXmlWriter::WriteElement(root.firstChild, out, -1));
    // Even inline, a line break stands before the closing tag of an element that has child
    // elements, and one after the whole element.
    EXPECT_STREQ(out.c_str(), "<r><a x=\"1\"/><b>t</b>\n</r>\n");
    // Each line end of a text (CR, LF, CR LF or LF CR) becomes one LF.
    LXmlElement element;
    element.SetName("r");
    auto* text = new LXmlElement;
    // The 9 counts the bytes: four letters and five line end characters, which make up three line
    // ends.
    text->SetText("a\r\nb\rc\n\rd", 9);
    element.AppendChild(text);
    // Still holds the inline text from above, which must not mix with the next comparison.
    out.Empty();
    LXmlWriter::WriteElement(&element, out, 0);
    EXPECT_STREQ(out.c_str(), "<r>a\nb\nc\nd</r>\n");

    LXmlElement blank;
    blank.SetText(" \t\r\n", 4);
    // A text of nothing but blanks and line breaks writes nothing, which the writer reports as
    // false.
    EXPECT_FALSE(LXmlWriter::WriteElement(&blank, out, 0));
}

TEST(XmlWriter, AFileWrittenByTheWriterReadsBackEqual) {
    const std::string document =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE settings>\n"
        "<!-- kept -->\n"
        "<settings kind=\"a&lt;b&gt;c&amp;d&quot;e'f\" name=\"caf\xC3\xA9\">\n"
        "\t<value n=\"1\"/>\n"
        "\t<text>one &lt;two&gt; three</text>\n"
        "\t<raw><![CDATA[<not markup>]]></raw>\n"
        "\t<deep><deeper><deepest x=\"\"/></deeper></deep>\n"
        "</settings>\n";
    ScopedTempDir dir;
    const std::string path = dir / "doc.xml";
    LXmlElement first;
    LXmlParser::Reader reader(document.c_str());
    LXmlParser::ParseContent(&first, reader);
    ASSERT_STREQ(reader.error, "");
    LString written;
    LXmlWriter::WriteDocument(&first, written);
    ASSERT_TRUE(WriteFile(path, written.c_str()));

    LXmlElement second;
    // Starts out as "x" to prove that a successful load clears the error buffer.
    char error[LXmlParser::kErrorSize] = {'x', 0};
    // Passing no waitable is allowed; the load then simply cannot be cancelled.
    ASSERT_EQ(LXmlLoadFile(&second, nullptr, path.c_str(), error), LTaskResult::Done);
    EXPECT_STREQ(error, "");
    EXPECT_EQ(Dump(second.firstChild), Dump(first.firstChild));
    LString again;
    LXmlWriter::WriteDocument(&second, again);
    // Compared with the first written text and not with the document, because the writer spreads
    // <raw> and <deep> over several lines. From then on, reading and writing must change nothing.
    EXPECT_STREQ(again.c_str(), written.c_str());
}

TEST(XmlLoadFile, ReportsFilesItCannotLoad) {
    ScopedTempDir dir;
    char error[LXmlParser::kErrorSize];
    LXmlElement root;
    const std::string missing = dir / "missing.xml";
    EXPECT_EQ(LXmlLoadFile(&root, nullptr, missing.c_str(), error), LTaskResult::Failed);
    EXPECT_EQ(std::string(error), "File does not exist: " + missing);

    // A folder exists, so it gets past the check for a missing file and fails at opening, with a
    // different message.
    EXPECT_EQ(LXmlLoadFile(&root, nullptr, dir.path().c_str(), error), LTaskResult::Failed);
    EXPECT_EQ(std::string(error), "Cannot open xml file: " + dir.path());

    // A sparse file far larger than the memory there is.
    const std::string huge = dir / "huge.xml";
    int fd = open(huge.c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    // Sets the size to 2^38 bytes, 256 GiB, without writing data. The shift is done in off_t
    // because a 32-bit int cannot be shifted by 38.
    ASSERT_EQ(ftruncate(fd, off_t{1} << 38), 0);
    close(fd);
    EXPECT_EQ(LXmlLoadFile(&root, nullptr, huge.c_str(), error), LTaskResult::Failed);
    EXPECT_EQ(std::string(error), "Not enough memory available to load " + huge);

    // XML errors still load what could be read.
    ASSERT_TRUE(WriteFile(dir / "bad.xml", "<a><b/>"));
    // The result is Done although the error is filled in, so a caller has to look at both. The
    // input is seven characters long, hence the end of file at column 8.
    EXPECT_EQ(LXmlLoadFile(&root, nullptr, (dir / "bad.xml").c_str(), error), LTaskResult::Done);
    EXPECT_EQ(Dump(root.firstChild), "a(b)");
    EXPECT_EQ(std::string(error), "Ln 1, Col 8: (EOF) Element <a> should be terminated with </a>" + kUnterminatedTail);
}

TEST(XmlTree, FindChildAndTrim) {
    LXmlElement root;
    LXmlParser::Reader reader("<r>  <a n=\"1\"/><b/><a n=\"2\"/></r>");
    LXmlParser::ParseContent(&root, reader);
    const LXmlElement* r = LXmlFindChild(&root, "r");
    ASSERT_NE(r, nullptr);
    // Of two children with the same name, the first one is found.
    EXPECT_STREQ(LXmlFindChild(r, "a")->Attribute("n"), "1");
    EXPECT_EQ(LXmlFindChild(r, "c"), nullptr);
    // An empty name finds the first text node, here the two blanks before <a>.
    EXPECT_STREQ(LXmlFindChild(r, "")->text, "  ");

    // Control characters are cut from both ends, but a blank is not one of them and stops the cut:
    // "abc \t\x1f" loses the last two characters and keeps its blank. The bytes of UTF-8 letters,
    // which are above 0x7F, stay as well.
    struct Case {
        std::string text, trimmed;
    } cases[] = {{"\x01\t\nabc \t\x1f", "abc "}, {"  ", "  "}, {"\n\n", ""}, {"caf\xC3\xA9\n", "caf\xC3\xA9"}};
    for (Case& c : cases) {
        std::string buffer = c.text;
        // Trims in place, so it needs a writable copy of the text.
        LXmlTrimControlChars(buffer.data());
        EXPECT_STREQ(buffer.c_str(), c.trimmed.c_str());
    }
}

}  // namespace
