/*
 * Parses JSON text into linked lists of members and objects, looks values up by path and frees the
 * lists again. The three parse functions call one another, each taking a cursor and leaving it
 * where its own part ended. They share context.depth, which bounds the recursion. Lookups copy a
 * member's text into a caller's sink, so the tree must be freed only after the last lookup. Values
 * are kept as text, without conversion to numbers or decoding of escapes.
 */
#include "foundation/json/LJsonLite.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "foundation/json/LJsonBlanks.h"

namespace {

// Leaves one byte for the terminator. The parser cuts names at the same length as CopyCut cuts
// path steps, so an inner step longer than this still matches its member.
constexpr std::size_t kMaxKept = kLShortStringSize - 1;
// A growable sink does not grow beyond this capacity.
constexpr std::uint64_t kMaxSinkCapacity = 0x20000000;
// The first capacity of a growable sink that has none.
constexpr std::uint64_t kFirstSinkCapacity = 64;

// Copies at most 4,095 bytes of text[0, length) into a 4,096-byte field.
void CopyCut(char* out, const char* text, std::size_t length) {
    if (length > kMaxKept) length = kMaxKept;
    std::memcpy(out, text, length);
    out[length] = 0;
}

// One past the "]" that closes the "[" at text, brackets counted (the end of
// the text when it is not closed).
const char* MatchingBracket(const char* text) {
    // The text must start at a '['. For "[[1],[2]]" the count runs 1, 2, 1, 2, 1, 0 and the result
    // is 9 bytes past the start.
    int open = 0;
    const char* at = text;
    do {
        if (*at == '[') ++open;
        else if (*at == ']') --open;
        ++at;
    } while (*at && open > 0);
    return at;
}

// The member at the path below the object, or null.
const LJsonLiteMember* FindPath(const LJsonLiteObject* object, const char* path) {
    // Each round consumes one step and moves object one level down. For "a[1]/b" the first round
    // finds the array "a", moves to its second object and leaves "b"; the second round looks for
    // "b" among that object's members. For "a/b" the first round enters the object "a" instead.
    const char* rest = path;
    for (;;) {
        const std::size_t stepLength = std::strcspn(rest, "[/");
        char step[kLShortStringSize];
        CopyCut(step, rest, stepLength);
        const char* after = rest + stepLength;
        if (*after == '[') {
            const char* indexText = after + 1;
            const char* close = std::strchr(indexText, ']');
            const std::size_t indexLength = close ? static_cast<std::size_t>(close - indexText) : std::strlen(indexText);
            char number[kLShortStringSize];
            CopyCut(number, indexText, indexLength);
            // atoi gives 0 for an index that is empty or not a number, which selects the first
            // object; a negative one finds nothing.
            int index = std::atoi(number);
            rest = indexText + indexLength + (close ? 1 : 0);
            if (*rest == '/') ++rest;
            const LJsonLiteMember* holder = object->members;
            while (holder && !(holder->array && holder->name == step)) holder = holder->next;
            if (!holder || index < 0) return nullptr;
            // The index counts only the objects of the array: in ["x", {...}] the object has index
            // 0, since strings are in a list of their own.
            const LJsonLiteObject* found = holder->array->objects;
            for (; found && index > 0; --index) found = found->next;
            if (!found) return nullptr;
            object = found;
            continue;
        }
        // A slash at the very end of the path starts no further step; it stays part of the name
        // compared below.
        if (*after == '/' && after[1]) {
            const LJsonLiteMember* holder = object->members;
            while (holder && !(holder->object && holder->name == step)) holder = holder->next;
            if (!holder) return nullptr;
            object = holder->object;
            rest = after + 1;
            continue;
        }
        // Members are in the order of the text, so of several with the same name the first is
        // found.
        for (const LJsonLiteMember* member = object->members; member; member = member->next) {
            if (member->name == rest) return member;
        }
        return nullptr;
    }
}

}  // namespace

// Skips to the next '{' and appends the members found to those the object already has. Without a
// '{' the cursor goes to the end of the text. At the depth limit the cursor does not move, which
// is how a caller can tell that nothing was read.
void LJsonLiteParseObject(LJsonLiteContext& context, const char** cursor, LJsonLiteObject* object) {
    if (context.depth >= LJsonLiteContext::kMaxDepth) return;
    const char* p = std::strchr(*cursor, '{');
    if (!p) {
        *cursor += std::strlen(*cursor);
        return;
    }
    ++p;
    // Raised only after both early returns, so each increase is matched by the decrease at the
    // end.
    ++context.depth;
    LJsonLiteMember** tail = &object->members;
    while (*tail) tail = &(*tail)->next;
    for (;;) {
        LJsonSkipBlanks(p);
        if (*p == '"') {
            auto* member = new LJsonLiteMember;
            LJsonLiteParseMember(context, &p, member);
            *tail = member;
            tail = &member->next;
        } else if (*p == ',') {
            // Commas are merely skipped: {"a":1,,"b":2} and {"a":1,} are read without complaint.
            ++p;
        } else {
            // The end of the text also arrives here. Only a real '}' is stepped over, so the
            // cursor cannot pass the terminator, and the members read so far are kept.
            if (*p == '}') ++p;
            break;
        }
    }
    --context.depth;
    *cursor = p;
}

// Works like LJsonLiteParseObject, with the same depth counter, but fills two lists, one for items
// that start with a quote and one for objects. The order between the two kinds is therefore not
// kept.
void LJsonLiteParseArray(LJsonLiteContext& context, const char** cursor, LJsonLiteArray* array) {
    if (context.depth >= LJsonLiteContext::kMaxDepth) return;
    const char* p = std::strchr(*cursor, '[');
    if (!p) {
        *cursor += std::strlen(*cursor);
        return;
    }
    ++p;
    ++context.depth;
    LJsonLiteMember** stringsTail = &array->strings;
    while (*stringsTail) stringsTail = &(*stringsTail)->next;
    LJsonLiteObject** objectsTail = &array->objects;
    while (*objectsTail) objectsTail = &(*objectsTail)->next;
    for (;;) {
        LJsonSkipBlanks(p);
        if (*p == '"') {
            auto* item = new LJsonLiteMember;
            LJsonLiteParseMember(context, &p, item);
            *stringsTail = item;
            stringsTail = &item->next;
        } else if (*p == '{') {
            auto* object = new LJsonLiteObject;
            const char* before = p;
            LJsonLiteParseObject(context, &p, object);
            *objectsTail = object;
            objectsTail = &object->next;
            if (p == before) break;  // nested too deeply: the array ends here
        } else if (*p == ',') {
            ++p;
        } else {
            if (*p == ']') ++p;
            break;
        }
    }
    --context.depth;
    *cursor = p;
}

// Reads a quoted name, an optional colon and a value whose first byte selects its form: '{' a
// child object, '[' an array, a quote a string, anything else a bare word such as 12 or true. The
// caller allocates the member and links it into its list.
void LJsonLiteParseMember(LJsonLiteContext& context, const char** cursor, LJsonLiteMember* member) {
    const char* p = std::strchr(*cursor, '"');
    if (!p) {
        *cursor += std::strlen(*cursor);
        return;
    }
    ++p;
    const char* nameEnd = std::strchr(p, '"');
    if (!nameEnd) nameEnd = p + std::strlen(p);
    // Growable: members are kept by the thousand, and the parse recurses
    // through here once per nesting level.
    std::string name(p, std::min(static_cast<std::size_t>(nameEnd - p), kMaxKept));
    // A name without a closing quote runs to the end of the text, and p must then stay on the
    // terminator.
    p = *nameEnd ? nameEnd + 1 : nameEnd;
    LJsonSkipBlanks(p);
    if (*p == ':') ++p;
    LJsonSkipBlanks(p);

    if (*p == '{') {
        // At the depth limit the member keeps an empty object and p stays on the '{', which ends
        // the loop of an enclosing object.
        member->object = new LJsonLiteObject;
        LJsonLiteParseObject(context, &p, member->object);
    } else if (*p == '[') {
        // A separate pointer looks ahead, so p still marks the outer bracket for whichever branch
        // follows.
        const char* inner = p + 1;
        LJsonSkipBlanks(inner);
        if (*inner == '[') {
            // An array of arrays stays text, brackets included.
            const char* end = MatchingBracket(p);
            member->value.Append(p, static_cast<std::uint64_t>(end - p));
            p = end;
        } else {
            member->array = new LJsonLiteArray;
            LJsonLiteParseArray(context, &p, member->array);
        }
    } else if (*p == '"') {
        // The text as it stands up to the closing quote; a backslash escapes
        // the next character, so "\\" before the quote does not hide it.
        const char* start = ++p;
        while (*p && *p != '"') p += (*p == '\\' && p[1]) ? 2 : 1;
        member->value.Append(start, static_cast<std::uint64_t>(p - start));
        // A string without a closing quote ends at the terminator, which must not be stepped over.
        if (*p) ++p;
    } else {
        const std::size_t length = std::strcspn(p, " \t,}");
        if (length == 0) {
            *cursor = p;
            return;
        }
        // Only the kept text is cut; p moves past the whole word so that parsing resumes behind
        // it.
        member->value.Append(p, length > kMaxKept ? kMaxKept : length);
        p += length;
    }
    member->name = std::move(name);
    *cursor = p;
}

// Appends the member's text to what the sink already holds. The result says only whether the
// member was found: it is also true when the sink could not grow and nothing was added.
bool LJsonLiteGetValue(LJsonLiteContext&, const LJsonLiteObject* object, const char* path, LString& sink) {
    const LJsonLiteMember* member = object && path ? FindPath(object, path) : nullptr;
    if (!member) return false;
    const std::uint64_t length = member->value.length;
    // The extra byte is for the terminator. An empty sink given 100 bytes needs 101, so its
    // capacity goes from 64 to 128; one of capacity 64 holding 60 bytes and given 10 needs 71 and
    // grows to 256.
    const std::uint64_t needed = sink.length + length + 1;
    if (needed >= sink.capacity) {
        if (sink.capacity > kMaxSinkCapacity) return true;
        std::uint64_t grown = sink.capacity ? sink.capacity * 4 : kFirstSinkCapacity;
        while (grown <= needed) grown *= 2;
        if (!sink.Reserve(grown)) return true;
    }
    sink.Append(member->value.c_str(), length);
    return true;
}

// Like LJsonLiteGetValue, but the sink has a fixed size: text that does not fit is cut and the
// result is still true. No terminator is written, so sink.length alone marks the end.
bool LJsonLiteGetValueToBuffer(LJsonLiteContext&, const LJsonLiteObject* object, const char* path,
                               LJsonLiteBoundedSink& sink) {
    const LJsonLiteMember* member = object && path ? FindPath(object, path) : nullptr;
    if (!member) return false;
    if (sink.length < sink.capacity) {
        // With capacity 8 and length 5, a value of 10 bytes adds its first 3.
        std::uint64_t take = sink.capacity - sink.length;
        if (member->value.length < take) take = member->value.length;
        if (take > 0) std::memcpy(sink.data + sink.length, member->value.c_str(), take);
        sink.length += take;
    }
    return true;
}

// Frees the list and everything below it, leaving *head null. Siblings are handled by the loop and
// only nesting recurses, so a long list does not deepen the stack.
void LJsonLiteFreeMembers(LJsonLiteMember** head) {
    while (LJsonLiteMember* member = *head) {
        *head = member->next;
        if (member->array) {
            LJsonLiteFreeMembers(&member->array->strings);
            LJsonLiteFreeArray(&member->array->objects);
            delete member->array;
        }
        if (member->object) {
            LJsonLiteFreeMembers(&member->object->members);
            delete member->object;
        }
        delete member;
    }
}

// Takes each object off the list before freeing it, and recurses through LJsonLiteFreeMembers for
// what it contains.
void LJsonLiteFreeArray(LJsonLiteObject** head) {
    while (LJsonLiteObject* object = *head) {
        *head = object->next;
        LJsonLiteFreeMembers(&object->members);
        delete object;
    }
}
