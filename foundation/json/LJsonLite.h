#pragma once
// The small JSON reader of the sign-in token replies (access token, refresh
// token, expiry, scopes).
//
// It builds name/value nodes from an object and keeps every value as the text
// it stands as: escapes in strings are not decoded (a backslash escapes the
// next character only so that the string's end is found), numbers keep their
// digits, an array of arrays is kept as one raw text. Nothing is ever
// reported: whatever cannot be read ends the object or array it is in, and
// what was read so far stays. Containers nest at most kMaxDepth deep.
//
// Use:
//   LJsonLiteContext context;
//   LJsonLiteObject reply;
//   const char* at = text;
//   LJsonLiteParseObject(context, &at, &reply);
//   LString token;
//   LJsonLiteGetValue(context, &reply, "access_token", token);
//   LJsonLiteFreeMembers(&reply.members);

#include <cstdint>
#include <string>

#include "foundation/text/LString.h"

struct LJsonLiteObject;
struct LJsonLiteArray;

struct LJsonLiteMember {
    LJsonLiteMember* next = nullptr;
    std::string name;  // cut at 4,095 bytes
    LString value;
    LJsonLiteArray* array = nullptr;
    LJsonLiteObject* object = nullptr;
};

struct LJsonLiteObject {
    LJsonLiteObject* next = nullptr;  // the next object of an array
    LJsonLiteMember* members = nullptr;
};

struct LJsonLiteArray {
    LJsonLiteObject* objects = nullptr;
    LJsonLiteMember* strings = nullptr;  // one node per quoted item
};

struct LJsonLiteContext {
    static constexpr int kMaxDepth = 256;
    int depth = 0;
};

// A bounded text sink: at most `capacity` bytes at data; never terminated.
struct LJsonLiteBoundedSink {
    char* data = nullptr;
    std::uint64_t length = 0;
    std::uint64_t capacity = 0;
};

// Skips to just after the next "{", then reads members until "}" (consumed)
// or an unexpected character (not consumed). *cursor moves past what was read.
void LJsonLiteParseObject(LJsonLiteContext& context, const char** cursor, LJsonLiteObject* object);
// Skips to just after the next "[", then reads quoted items (as name and value
// pairs) and objects until "]" (consumed) or an unexpected character.
void LJsonLiteParseArray(LJsonLiteContext& context, const char** cursor, LJsonLiteArray* array);
// Reads one name and value pair into the node.
void LJsonLiteParseMember(LJsonLiteContext& context, const char** cursor, LJsonLiteMember* member);

// Finds the member at the path and appends its value text to the sink; true
// when found. A path step "name/" goes into the object of the first member of
// that name that holds one; "name[i]/" into the i-th object (from 0) of the
// first member of that name that holds an array; the rest of the path names
// the member itself.
bool LJsonLiteGetValue(LJsonLiteContext& context, const LJsonLiteObject* object, const char* path, LString& sink);
// The same into a bounded sink: at most the room left is taken.
bool LJsonLiteGetValueToBuffer(LJsonLiteContext& context, const LJsonLiteObject* object, const char* path,
                               LJsonLiteBoundedSink& sink);

// Frees every member node from the head with what it holds; the head is left empty.
void LJsonLiteFreeMembers(LJsonLiteMember** head);
// Frees every object from the head with its members; the head is left empty.
void LJsonLiteFreeArray(LJsonLiteObject** head);
