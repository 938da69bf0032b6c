/*
 * Parses text with a lenient JSON reader and compares the resulting tree, written as a compact
 * string, with the expected one. Parse joins the pieces: it runs the reader with a recording error
 * sink and dumps the tree only when the parse is done. Failures are judged by the single message
 * they report, with its line and column. Further tests cover the process locale, the growth of
 * element arrays and the token helper.
 */
#include "foundation/json/LJsonValue.h"

#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <set>
#include <string>
#include <vector>

#include "foundation/threads/LWaitable.h"

namespace {

// Records what the reader reports.
class ErrorSink final : public LSilentWaitable {
public:
    // Nothing is ever signalled and the waits return at once, so ReportError is the one call that
    // leaves a trace.
    bool IsSignalled() override { return false; }
    int WaitForStop(int) override { return 2; }
    int WaitForStopOrSignal(const LSignalObject&, int) override { return 2; }
    int WaitForStopOrFds(LPollSet*, int) override { return 2; }
    void ReportError(const char* text) override { errors.push_back(text); }
    std::vector<std::string> errors;
};

// A compact form of a value: members as name:value, then elements, in braces
// for objects and brackets for arrays.
std::string Dump(const LJsonValue& v) {
    switch (v.type) {
    case kJsonNull: return "null";
    case kJsonBoolean: return v.value.b ? "true" : "false";
    // The text is added by its view and without escaping, so a quote inside a string shows as a
    // bare quote in the expected trees.
    case kJsonString: return std::string(1, '"').append(v.string.view()).append(1, '"');
    case kJsonNumber: {
        // The prefix keeps the two number kinds apart: 3 becomes i3, while 1.5e3 becomes d1500.
        if (v.numberKind == kJsonInteger) return std::string("i").append(std::to_string(v.value.i));
        char text[64];
        // std::to_chars ignores the locale and writes the shortest text that reads back as the
        // same double, so the expected strings can be exact.
        auto end = std::to_chars(text, text + sizeof text, v.value.d).ptr;
        return std::string("d").append(text, end);
    }
    default: break;
    }
    std::string out = v.type == kJsonArray ? "[" : "{";
    // Members come first whatever their place in the text: {1, "a": 2} is written as {a:i2,i1}.
    for (const LJsonMember* m = v.members; m; m = m->next) {
        // One character means only the opening bracket has been written, so no comma is due yet.
        if (out.size() > 1) out += ',';
        out.append(m->name).append(":").append(Dump(m->node));
    }
    for (std::uint64_t k = 0; k < v.count; ++k) {
        if (out.size() > 1) out += ',';
        out += Dump(v.elements[k]);
    }
    return out + (v.type == kJsonArray ? "]" : "}");
}

struct Outcome {
    LJsonParseResult result;
    std::string tree;
    std::vector<std::string> errors;
};

// Each call starts with a fresh cursor, sink and root, so cases do not affect each other. The tree
// is turned into text before the root goes away, and stays empty when the parse failed.
Outcome Parse(const std::string& text) {
    LJsonCursor cursor;
    ErrorSink sink;
    LJsonValue root;
    LJsonParseResult result = ParseJson(cursor, &sink, &root, text.c_str());
    return {result, result == LJsonParseResult::Done ? Dump(root) : "", sink.errors};
}

std::string Nested(int levels) { return std::string(levels, '[') + std::string(levels, ']'); }

TEST(JsonReader, ReadsValuesLeniently) {
    struct Case {
        const char* what;
        std::string input, tree;
    } cases[] = {
        {"object", R"({"a": 1, "b": [true, false, null], "c": {"d": "x"}})", "{a:i1,b:[true,false,null],c:{d:\"x\"}}"},
        {"missing closing brace", R"({"a": 1)", "{a:i1}"},
        {"either bracket closes either container", R"({"a": [1, 2}, "b": {"c": 3]})", "{a:[i1,i2],b:{c:i3}}"},
        {"a repeated name keeps one member, the last value", R"({"a": 1, "b": 2, "a": 3})", "{a:i3,b:i2}"},
        {"values without names in objects, names in arrays", R"({1, "a": 2, "s"} )", "{a:i2,i1}"},
        {"name inside an array", R"(["k": 1, 2, "v"])", "[k:i1,i2,\"v\"]"},
        {"literals by their leading letters", "[truex, falsey, nullz, -, -12, 1.5e3, +2.5, 0.1]",
         "[true,false,null,i0,i-12,d1500,d2.5,d0.1]"},
        {"integers saturate", "[99999999999999999999, -99999999999999999999]",
         "[i9223372036854775807,i-9223372036854775807]"},
        {"escapes", R"(["a\n\t\"\\\/\b\f\q\r"])", "[\"a\n\t\"\\/\b\f\r\"]"},
        {"surrogate pair is one character", R"(["\ud83d\ude00\u00e9\u20AC"])", "[\"\xF0\x9F\x98\x80\xC3\xA9\xE2\x82\xAC\"]"},
        {"lone surrogates become U+FFFD", R"(["\ud800x", "\udc00", "\ud800\u0041"])",
         "[\"\xEF\xBF\xBDx\",\"\xEF\xBF\xBD\",\"\xEF\xBF\xBD" "A\"]"},
        {"blanks before commas", "[1 , \"x\" , {\"a\" : 2} ,\n 3 ]", "[i1,\"x\",{a:i2},i3]"},
        {"text after a string up to the next delimiter is skipped", R"({"a": "x"junk, "b": 1})", "{a:\"x\",b:i1}"},
        {"UTF-8 passes through", "{\"caf\xC3\xA9\": \"\xE2\x82\xAC\"}", "{caf\xC3\xA9:\"\xE2\x82\xAC\"}"},
        {"a name at the end of the text", R"({"a")", "{}"},
        {"256 levels", Nested(256), Nested(256)},
    };
    for (const Case& c : cases) {
        Outcome outcome = Parse(c.input);
        EXPECT_EQ(outcome.result, LJsonParseResult::Done) << c.what;
        EXPECT_EQ(outcome.tree, c.tree) << c.what;
        EXPECT_TRUE(outcome.errors.empty()) << c.what << ": " << (outcome.errors.empty() ? "" : outcome.errors[0]);
    }

    // An escaped zero stays in the string.
    LJsonCursor cursor;
    LJsonValue root;
    ASSERT_EQ(ParseJson(cursor, nullptr, &root, R"(["a\u0000b"])"), LJsonParseResult::Done);
    // The length is given because a view made from the literal alone would end at the zero byte.
    EXPECT_EQ(root.elements[0].string.view(), std::string_view("a\0b", 3));
}

TEST(JsonReader, ReportsTheFirstFailureWithLineAndColumn) {
    struct Case {
        const char* what;
        std::string input, error;
    } cases[] = {
        {"two root values", R"({"a":1}{"b":2})", "Error near(1:14): Must be exactly one root value."},
        {"empty text", "", "Error near(1:0): Must be exactly one root value."},
        {"word that is no literal", "{\n  \"a\": nope\n}", "Error near(2:11): Failed to parse value."},
        {"CR, LF and CR LF each end a line", "[1,\r\n2,\n\r3,\rbad]", "Error near(5:3): Failed to parse value."},
        {"bad hexadecimal digit", R"(["ok", "\u12G4"])", "Error near(1:7): Character isn't in range [0; F]"},
        {"short escape", R"(["\u12", "x"])", "Error near(1:1): Character isn't in range [0; F]"},
        {"short escape hides the closing quote", R"(["\u12"])", "Error near(1:1): String isn't delimited by double quote."},
        {"unterminated string", R"({"a": "abc)", "Error near(1:6): String isn't delimited by double quote."},
        {"escape at the end of the text", "[\"\\u12", "Error near(1:1): String isn't delimited by double quote."},
        {"backslash at the end of the text", "[\"\\", "Error near(1:1): String isn't delimited by double quote."},
        {"empty token", "[1,,2]", "Error near(1:3): "},
        {"nested too deeply", Nested(257), "Error near(1:256): Containers are nested more than 256 levels deep."},
        {"far too deeply", Nested(100000), "Error near(1:256): Containers are nested more than 256 levels deep."},
    };
    for (const Case& c : cases) {
        Outcome outcome = Parse(c.input);
        EXPECT_EQ(outcome.result, LJsonParseResult::Failed) << c.what;
        // One message per failure, even when the error lies inside nested containers.
        ASSERT_EQ(outcome.errors.size(), 1u) << c.what;
        EXPECT_EQ(outcome.errors[0], c.error) << c.what;
    }

    // A lone name and value pair counts as one value but gives nothing to
    // take: the parse fails without a message.
    Outcome pair = Parse(R"("a": 1)");
    EXPECT_EQ(pair.result, LJsonParseResult::Failed);
    EXPECT_TRUE(pair.errors.empty());
}

TEST(JsonReader, NumbersIgnoreTheProcessLocale) {
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // Copied because the next setlocale call may overwrite the string the pointer refers to.
    const std::string saved = previous ? previous : "C";
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 locale missing";
    Outcome outcome = Parse("[12.01, 123.5, -0.25e1]");
    // Restored before the check, so that a failing expectation cannot leave the German locale to
    // later tests. That locale has a decimal comma, and a number reader that followed it would
    // stop at the point in 12.01.
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(outcome.tree, "[d12.01,d123.5,d-2.5]");
}

TEST(JsonReader, ElementArraysGrowGeometrically) {
    std::string text = "[";
    constexpr int kCount = 100000;
    // The last number is followed by a comma too, which must not add an element.
    for (int i = 0; i < kCount; ++i) text += std::to_string(i) + ",";
    text += "]";
    LJsonCursor cursor;
    LJsonValue root;
    ASSERT_EQ(ParseJson(cursor, nullptr, &root, text.c_str()), LJsonParseResult::Done);
    ASSERT_EQ(root.count, std::uint64_t{kCount});
    for (int i = 0; i < kCount; ++i) ASSERT_EQ(root.elements[i].value.i, i);

    LJsonValue container;
    std::set<std::uint64_t> capacities;
    for (int i = 0; i < 1000; ++i) {
        LJsonValue element;
        element.type = kJsonNumber;
        element.numberKind = kJsonInteger;
        element.value.i = i;
        // The returned pointer refers to the element in its new place, so it can be read after the
        // move.
        EXPECT_EQ(LJsonAppendElement(&container, std::move(element))->value.i, i);
        capacities.insert(container.capacity);
    }
    // Growing in fixed steps of 16 would pass through 63 capacities on the way to 1000 elements,
    // while doubling from 2 needs 10.
    EXPECT_LE(capacities.size(), 10u);
    LJsonValue taken;
    // Taking an element closes the gap, so index 10 then holds 11. With 999 left the last valid
    // index is 998, and 999 is refused.
    EXPECT_TRUE(LJsonTakeElement(&container, 10, &taken));
    EXPECT_EQ(taken.value.i, 10);
    EXPECT_EQ(container.count, 999u);
    EXPECT_EQ(container.elements[10].value.i, 11);
    EXPECT_FALSE(LJsonTakeElement(&container, 999, &taken));
}

TEST(JsonReader, TokensAndMemberRoots) {
    char token[kLShortStringSize];
    const std::string long_token = std::string(4200, 'x') + ",y";
    // The result is the full length of the token even when the copy is cut to 4095 characters, so
    // a caller can tell that something was lost.
    EXPECT_EQ(CopyToken(long_token.c_str(), ",", token), 4200u);
    EXPECT_EQ(std::string(token), std::string(4095, 'x'));
    EXPECT_EQ(CopyToken("ab}", ",]}", token), 2u);
    EXPECT_STREQ(token, "ab");

    LJsonMember member;
    LJsonCursor cursor;
    // Here the root is handed over as a member, with the parsed tree in its node.
    ASSERT_EQ(ParseJsonEx(cursor, nullptr, &member, R"({"n": [1, {"m": "x"}]})"), LJsonParseResult::Done);
    EXPECT_EQ(Dump(member.node), "{n:[i1,{m:\"x\"}]}");
    ASSERT_NE(member.node.FindMember("n"), nullptr);
    EXPECT_EQ(member.node.FindMember("n")->count, 2u);
    EXPECT_EQ(member.node.FindMember("missing"), nullptr);
}

}  // namespace
