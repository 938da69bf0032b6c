/*
 * Reads property lists from a file and from memory and checks the value tree that comes out. One
 * document holds the supported kinds of value, which are looked up by key and compared with the
 * field that belongs to their kind. A list of malformed documents then checks that parsing fails
 * and leaves the caller's value as it was.
 */
#include "foundation/xml/LPropertyList.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/TestEnvironment.h"

using namespace tessary::test;

namespace {

const char kDocument[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>ProductName</key>
	<string>Mac OS X</string>
	<key>ProductVersion</key>
	<string>10.15.7</string>
	<!-- a comment between members -->
	<key>Label</key>
	<string>a &amp; b &lt;c&gt;</string>
	<key>Interval</key>
	<integer>-3600</integer>
	<key>Scale</key>
	<real>2.5</real>
	<key>RunAtLoad</key>
	<true/>
	<key>Disabled</key>
	<false/>
	<key>Made</key>
	<date>2024-01-02T03:04:05Z</date>
	<key>Blob</key>
	<data>
	SGVsbG8=
	</data>
	<key>Arguments</key>
	<array>
		<string>-exe</string>
		<dict><key>Hour</key><integer>9</integer></dict>
	</array>
</dict>
</plist>
)";

}  // namespace

TEST(PropertyList, EveryKindOfValueIsRead) {
    ScopedTempDir dir;
    ASSERT_TRUE(WriteFile(dir / "SystemVersion.plist", kDocument));
    LPropertyValue list;
    ASSERT_TRUE(LLoadPropertyListFile((dir / "SystemVersion.plist").c_str(), list));
    ASSERT_EQ(list.kind, LPropertyValue::Kind::Dictionary);
    // Ten keys stand at the top level; the XML comment between them and the Hour key of the nested
    // dictionary do not count.
    EXPECT_EQ(list.members.size(), 10u);
    EXPECT_EQ(list.StringOf("ProductVersion"), "10.15.7");
    EXPECT_EQ(list.StringOf("Label"), "a & b <c>");
    EXPECT_EQ(list.Find("Interval")->integer, -3600);
    EXPECT_DOUBLE_EQ(list.Find("Scale")->real, 2.5);
    EXPECT_TRUE(list.Find("RunAtLoad")->boolean);
    // The kind is checked too, since a false boolean alone could also be a field that was never
    // set.
    EXPECT_EQ(list.Find("Disabled")->kind, LPropertyValue::Kind::Boolean);
    EXPECT_FALSE(list.Find("Disabled")->boolean);
    EXPECT_EQ(list.Find("Made")->text, "2024-01-02T03:04:05Z");
    // The line breaks and tabs around the base64 text in the document are skipped.
    EXPECT_EQ(std::string(list.Find("Blob")->data.begin(), list.Find("Blob")->data.end()), "Hello");
    const LPropertyValue* arguments = list.Find("Arguments");
    ASSERT_EQ(arguments->items.size(), 2u);
    EXPECT_EQ(arguments->items[0].text, "-exe");
    EXPECT_EQ(arguments->items[1].Find("Hour")->integer, 9);
    EXPECT_EQ(list.Find("Missing"), nullptr);
    // The key exists but holds an integer, and StringOf gives an empty text for it instead of
    // converting -3600.
    EXPECT_EQ(list.StringOf("Interval"), "");
}

TEST(PropertyList, WhatIsNoPropertyListFailsWithoutHarm) {
    // Holds 2100 blanks and no value, so a plist element with nothing but blanks in it must fail
    // as well.
    const std::string deep = "<plist>" + std::string(300 * 7, ' ') + "</plist>";
    std::string nested = "<plist>";
    // Opens 300 arrays and closes none of them.
    for (int i = 0; i < 300; ++i) nested += "<array>";
    nested += "</plist>";
    // The integer of twenty nines is about 1e20, beyond the 9.2e18 that a signed 64-bit number can
    // hold, and must be refused rather than wrapped or clamped.
    const char* const cases[] = {
        "",
        "<dict><key>a</key><string>b</string></dict>",     // no plist element
        "<plist><dict><key>a</key></dict></plist>",        // a key without a value
        "<plist><dict><string>b</string></dict></plist>",  // a value without a key
        "<plist><integer>twelve</integer></plist>",
        "<plist><integer>99999999999999999999</integer></plist>",
        "<plist><blob/></plist>",
        "<plist><dict><key>a</key><string>b</dict></plist>",  // not closed
        nested.c_str(),
        deep.c_str(),
    };
    for (const char* document : cases) {
        LPropertyValue value;
        // A marker that shows whether a failed parse has written to its output.
        value.text = "untouched";
        EXPECT_FALSE(LParsePropertyList(document, value)) << document;
        EXPECT_EQ(value.text, "untouched");
    }
    LPropertyValue value;
    EXPECT_FALSE(LLoadPropertyListFile("/nonexistent/x.plist", value));
    // Parses into the value that the failed load was given, so a failure leaves it fit for use. A
    // plain string may be the top value; a dictionary is not required.
    ASSERT_TRUE(LParsePropertyList("<plist version=\"1.0\"><string>only</string></plist>", value));
    EXPECT_EQ(value.text, "only");
}
