#pragma once
// The program's JSON reader: one pass over a NUL-terminated UTF-8 text into a
// tree of LJsonValue nodes, without a separate tokenizer.
//
// The reader is lenient, as the web services' replies need: a missing closing
// bracket at the end of the text is accepted, either closing bracket closes
// either container, values without names inside objects become elements of
// the object, and a string followed by ":" inside an array names a member
// there. It fails on unterminated strings, bad escapes and values it cannot
// convert, and reports the first failure as "Error near(line:column): text".
// Containers nest at most kMaxDepth deep.
//
// Number text is read the same whatever the process locale.

#include <cstddef>
#include <cstdint>

#include "foundation/text/LString.h"

class LWaitable;
struct LJsonMember;

inline constexpr std::int32_t kJsonNull = 1;
inline constexpr std::int32_t kJsonNumber = 2;
inline constexpr std::int32_t kJsonString = 3;
inline constexpr std::int32_t kJsonBoolean = 4;
inline constexpr std::int32_t kJsonArray = 5;
inline constexpr std::int32_t kJsonObject = 6;

// Number kinds of a kJsonNumber node.
inline constexpr std::int32_t kJsonFloat = 1;
inline constexpr std::int32_t kJsonInteger = 2;

enum class LJsonParseResult { Done = 0, Failed = 2 };

// One value. A new node is an empty object. Any node may hold both members
// (named values, in order of first appearance) and elements (values in order).
struct LJsonValue {
    static constexpr int kMaxDepth = 256;

    std::int32_t type = kJsonObject;
    std::int32_t numberKind = 0;
    union {
        double d;
        std::int64_t i;
        bool b;
    } value{};
    LString string;  // the decoded text of a string
    LJsonMember* members = nullptr;
    LJsonValue* elements = nullptr;
    std::uint64_t count = 0;
    std::uint64_t capacity = 0;

    LJsonValue() = default;
    LJsonValue(const LJsonValue&) = delete;
    LJsonValue& operator=(const LJsonValue&) = delete;
    // Moves take everything the other node owns and leave it an empty object.
    LJsonValue(LJsonValue&& other) noexcept;
    LJsonValue& operator=(LJsonValue&& other) noexcept;
    ~LJsonValue() { Free(this); }

    // Releases what the node owns (elements, members, text); the node becomes
    // an empty object.
    static void Free(LJsonValue* node);
    // Frees every member record from the head; the head is left empty.
    static void FreeMemberList(LJsonMember** head);

    // The first member of the name, or null.
    const LJsonValue* FindMember(const char* name) const;
};

struct LJsonMember {
    LJsonValue node;
    LJsonMember* next = nullptr;
    char name[kLShortStringSize] = {};  // cut at 4,095 bytes
};

// Where the reader is, and the first failure's text (empty until then).
struct LJsonCursor {
    const char* start = nullptr;
    const char* position = nullptr;
    char error[kLShortStringSize] = {};
    LString scratch;  // a decoded quoted text, reused
};

// Parses the text into the root: Done, or Failed after reporting "Error
// near(%d:%d): %s" (line from 1, column in bytes from 0, at the place where
// parsing stopped) to the sink's ReportError (sink may be null). The text
// must hold exactly one value, which the root becomes.
LJsonParseResult ParseJson(LJsonCursor& cursor, LWaitable* sink, LJsonValue* root, const char* text);
// The same with a member record's node as the root.
LJsonParseResult ParseJsonEx(LJsonCursor& cursor, LWaitable* sink, LJsonMember* root, const char* text);

// Copies the text up to (not including) the first of the delimiters or the
// end into out (4,096 bytes; at most 4,095 stored); answers the bytes scanned.
std::size_t CopyToken(const char* text, const char* delimiters, char* out);

// The text of the node's first member of the name when that member is a
// string; null otherwise.
const char* LJsonStringMember(const LJsonValue& node, const char* name);

// Appends the node (moved in) to the container's elements and answers the
// stored node. The element array grows geometrically.
LJsonValue* LJsonAppendElement(LJsonValue* container, LJsonValue&& node);
// Moves the element at the index out into `out` and removes it from the
// array; false when the index is out of range.
bool LJsonTakeElement(LJsonValue* container, std::uint64_t index, LJsonValue* out);
