/*
 * Checks a small JSON reader by parsing text into a member list and then looking values up by
 * path. A Reply does the parse in its constructor, keeps the text left unread, and answers lookups
 * through a growable sink. Values come back as the raw characters of the text, so escapes stay
 * undecoded.
 */
#include "foundation/json/LJsonLite.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A parsed reply, freed with the object.
class Reply {
public:
    explicit Reply(const std::string& text) : text_(text) {
        // The parser moves this pointer forward, so whatever it points at afterwards is the part
        // it did not read.
        const char* at = text_.c_str();
        LJsonLiteParseObject(context_, &at, &object_);
        rest_ = at;
    }
    // The member list is freed once per parse, which is why copying is ruled out.
    ~Reply() { LJsonLiteFreeMembers(&object_.members); }
    Reply(const Reply&) = delete;
    Reply& operator=(const Reply&) = delete;

    // The value at the path, or "<none>".
    std::string Get(const char* path) {
        LString sink;
        // A marker rather than an empty string, because a value can be empty: "empty": [] yields
        // "".
        if (!LJsonLiteGetValue(context_, &object_, path, sink)) return "<none>";
        return std::string(sink.view());
    }
    LJsonLiteContext& context() { return context_; }
    const LJsonLiteObject& object() const { return object_; }
    const std::string& rest() const { return rest_; }

private:
    std::string text_;
    LJsonLiteContext context_;
    LJsonLiteObject object_;
    std::string rest_;
};

TEST(JsonLite, ReadsTokenRepliesAsTheyStand) {
    Reply reply(R"({
        "access_token": "ab\"c\\",
        "expires_in": 3600,
        "scope": "files.read files.write",
        "refresh_token":"r-1"
    } tail)");
    struct Case {
        const char* path;
        std::string value;
    } cases[] = {
        {"access_token", R"(ab\"c\\)"},
        {"expires_in", "3600"},
        {"scope", "files.read files.write"},
        {"refresh_token", "r-1"},
        {"missing", "<none>"},
    };
    for (const Case& c : cases) EXPECT_EQ(reply.Get(c.path), c.value) << c.path;
    // Parsing stops right behind the closing brace of the object.
    EXPECT_EQ(reply.rest(), " tail");
}

TEST(JsonLite, PathsIntoObjectsAndArrays) {
    Reply reply(R"({"a": "plain", "a": {"b": "in a"}, "list": ["x", "y", {"b": "first"}, {"b": "second"}],
                    "grid": [[1, 2], [3, [4]]], "a/": "slash", "empty": [], "n": -5})");
    // With a repeated name, "a" gives the first value while "a/b" goes on to the second "a", which
    // is an object. Indexes count only the object items of an array, so list[0] skips "x" and "y".
    struct Case {
        const char* path;
        std::string value;
    } cases[] = {
        {"a", "plain"},
        {"a/b", "in a"},
        {"list[0]/b", "first"},
        {"list[1]/b", "second"},
        {"list[1]b", "second"},
        {"list[2]/b", "<none>"},
        {"list[-1]/b", "<none>"},
        {"grid", "[[1, 2], [3, [4]]]"},
        {"a/", "slash"},
        {"empty", ""},
        {"n", "-5"},
        {"a/c", "<none>"},
    };
    for (const Case& c : cases) EXPECT_EQ(reply.Get(c.path), c.value) << c.path;

    // Quoted items of a plain array are nodes without a name and a value.
    const LJsonLiteMember* list = reply.object().members;
    while (list && std::string(list->name) != "list") list = list->next;
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->array, nullptr);
    int strings = 0;
    for (const LJsonLiteMember* item = list->array->strings; item; item = item->next, ++strings) {
        EXPECT_EQ(item->name, "");
        EXPECT_TRUE(item->value.IsEmpty());
    }
    EXPECT_EQ(strings, 2);
}

TEST(JsonLite, SinksTakeWhatFits) {
    const std::string value(4200, 'v');
    Reply reply("{\"long\": \"" + value + "\", \"" + std::string(4200, 'n') + "\": 1}");

    // The limit of 4095 leaves the last byte for the terminator, which the test writes itself. Of
    // the 4200 bytes 4095 fit, and a second append to the full sink still succeeds without adding
    // anything.
    char buffer[kLShortStringSize];
    LJsonLiteBoundedSink bounded{buffer, 0, sizeof buffer - 1};
    EXPECT_TRUE(LJsonLiteGetValueToBuffer(reply.context(), &reply.object(), "long", bounded));
    EXPECT_EQ(bounded.length, 4095u);
    EXPECT_TRUE(LJsonLiteGetValueToBuffer(reply.context(), &reply.object(), "long", bounded));
    EXPECT_EQ(bounded.length, 4095u);
    buffer[bounded.length] = 0;
    EXPECT_EQ(std::string(buffer), value.substr(0, 4095));

    // A growable sink that starts empty grows to hold every value appended.
    LString grown;
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(LJsonLiteGetValue(reply.context(), &reply.object(), "long", grown));
    EXPECT_EQ(std::string(grown.view()), value + value + value);

    // Names are cut at 4095 bytes.
    EXPECT_EQ(reply.Get(std::string(4095, 'n').c_str()), "1");
}

TEST(JsonLite, HostileInputEndsQuietly) {
    std::string deep = "{";
    for (int i = 0; i < 100000; ++i) deep += "\"a\": {";
    const char* inputs[] = {
        deep.c_str(), "", "no object here", "{\"a", "{\"a\": \"unterminated", "{\"a\": [[1, 2",
        "{\"a\": [\"x\", {\"b\": 1}, 5], \"after\": 2}", "{\"a\": [{\"b\": [{\"c\": [[", "{\"\\\":",
    };
    // Nothing is expected of the lookups but that they return. Each Reply also frees whatever tree
    // was built, so the 100000 nested objects test the freeing as well as the parsing.
    for (const char* input : inputs) {
        Reply reply(input);
        reply.Get("a/a/a");
        reply.Get("a[0]/b");
    }
    // An unexpected character ends the array and the object it is in.
    Reply cut(R"({"a": ["x", 5, {"b": 1}], "after": 2})");
    // The 5 is the unexpected character, so the member behind the array is never read.
    EXPECT_EQ(cut.Get("after"), "<none>");
}

}  // namespace
