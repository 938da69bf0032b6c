#include "foundation/json/LJsonValue.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "foundation/json/LJsonBlanks.h"
#include "foundation/text/LNumberText.h"
#include "foundation/text/LUtf.h"
#include "foundation/threads/LWaitable.h"

namespace {

constexpr const char* kTokenDelimiters = ",]} \t\r\n";
constexpr const char* kNotDelimited = "String isn't delimited by double quote.";
constexpr const char* kNotBound = "Text isn't bound by double quotes.";
constexpr const char* kCannotParse = "Failed to parse value.";
constexpr const char* kNotHex = "Character isn't in range [0; F]";
constexpr const char* kNotOneRoot = "Must be exactly one root value.";
constexpr const char* kTooDeep = "Containers are nested more than 256 levels deep.";

enum class Mode { Object, Array };

// After a value: the comma that separates it from the next, blanks before it
// allowed.
void ConsumeComma(const char*& p) {
    LJsonSkipBlanks(p);
    if (*p == ',') ++p;
}

bool Fail(LJsonCursor& cursor, const char* message) {
    if (!cursor.error[0]) Utf8SafeCopy(cursor.error, message, sizeof cursor.error);
    return false;
}

void AppendUtf8(LString& out, std::uint32_t codePoint) {
    if (codePoint == 0) {
        out.AppendChar(0);
        return;
    }
    char bytes[5];
    const char32_t text[2] = {static_cast<char32_t>(codePoint), 0};
    Utf32ToUtf8(bytes, text, sizeof bytes);
    out.Append(bytes);
}

// Four hexadecimal digits at text (which holds at least `left` bytes).
bool ReadHex4(const char* text, std::size_t left, std::uint32_t* unit) {
    if (left < 4) return false;
    std::uint32_t value = 0;
    for (int k = 0; k < 4; ++k) {
        int digit = LHexDigitValue(text[k]);
        if (digit < 0) return false;
        value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    *unit = value;
    return true;
}

// Replaces the escapes of text[0, length) (the quoted text, quotes included)
// into out. A surrogate pair becomes one character; a surrogate without its
// partner becomes U+FFFD.
bool DecodeEscapes(LJsonCursor& cursor, const char* text, std::size_t length, LString& out) {
    out.Empty();
    std::size_t i = 0;
    while (i < length) {
        std::size_t run = i;
        while (run < length && text[run] != '\\') ++run;
        if (run > i) out.Append(text + i, run - i);
        i = run;
        if (i >= length) break;
        if (++i >= length) break;  // a backslash at the end stands for nothing
        const char escaped = text[i++];
        switch (escaped) {
        case 'n': out.AppendChar('\n'); break;
        case 'r': out.AppendChar('\r'); break;
        case 't': out.AppendChar('\t'); break;
        case 'b': out.AppendChar('\b'); break;
        case 'f': out.AppendChar('\f'); break;
        case '"':
        case '/':
        case '\\': out.AppendChar(escaped); break;
        case 'u': {
            std::uint32_t unit = 0;
            if (!ReadHex4(text + i, length - i, &unit)) return Fail(cursor, kNotHex);
            i += 4;
            std::uint32_t low = 0;
            if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < length && text[i] == '\\' && text[i + 1] == 'u' &&
                ReadHex4(text + i + 2, length - i - 2, &low) && low >= 0xDC00 && low <= 0xDFFF) {
                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                i += 6;
            }
            AppendUtf8(out, unit >= 0xD800 && unit <= 0xDFFF ? 0xFFFD : unit);
            break;
        }
        default: break;  // an unknown escape is dropped with its backslash
        }
    }
    return true;
}

// Reads the quoted text at the cursor (which is at its opening quote) and
// decodes it, quotes included, into the cursor's scratch text; the cursor
// moves behind the closing quote.
bool ReadQuoted(LJsonCursor& cursor) {
    const char* open = cursor.position;
    const char* at = open + 1;
    while (*at != '"') {
        if (*at == 0) return Fail(cursor, kNotDelimited);
        if (*at != '\\') {
            ++at;
            continue;
        }
        // A backslash skips the next character, "\u" the next five; never
        // beyond the end of the text.
        const int skip = at[1] == 'u' ? 5 : 1;
        ++at;
        for (int k = 0; k < skip; ++k) {
            if (*at == 0) return Fail(cursor, kNotDelimited);
            ++at;
        }
    }
    if (!DecodeEscapes(cursor, open, static_cast<std::size_t>(at + 1 - open), cursor.scratch)) return false;
    cursor.position = at + 1;
    return true;
}

// Sets the node from a bare token or a decoded quoted text.
bool ParseLiteral(LJsonCursor& cursor, const char* text, std::size_t length, LJsonValue* node) {
    if (text[0] == '"') {
        if (length >= 2 && text[length - 1] != '"') return Fail(cursor, kNotBound);
        node->type = kJsonString;
        node->string.Empty();
        if (length >= 2) {
            node->string.Reserve(length - 1);  // the text and its terminator, no more
            node->string.Append(text + 1, length - 2);
        }
        return true;
    }
    const std::string_view token(text, length);
    if (token.starts_with("true") || token.starts_with("false")) {
        node->type = kJsonBoolean;
        node->value.b = token[0] == 't';
        return true;
    }
    if (token.starts_with("null")) {
        node->type = kJsonNull;
        return true;
    }
    std::size_t digits = token.starts_with("-") ? 1 : 0;
    while (digits < length && text[digits] >= '0' && text[digits] <= '9') ++digits;
    if (digits == length) {
        node->type = kJsonNumber;
        node->numberKind = kJsonInteger;
        node->value.i = StrToInt64(text);
        return true;
    }
    double number = 0;
    if (!LParseDouble(token.starts_with("+") ? token.substr(1) : token, &number)) return Fail(cursor, kCannotParse);
    node->type = kJsonNumber;
    node->numberKind = kJsonFloat;
    node->value.d = number;
    return true;
}

LJsonValue* MemberNamed(LJsonValue* container, const char* name) {
    LJsonMember** at = &container->members;
    for (; *at; at = &(*at)->next) {
        if (std::strcmp((*at)->name, name) == 0) return &(*at)->node;
    }
    *at = new LJsonMember;
    // The name comes from a string of its own length: copy that, not the slot.
    const std::size_t length = std::min(std::strlen(name), sizeof (*at)->name - 1);
    std::memcpy((*at)->name, name, length);
    return &(*at)->node;
}

bool ParseContent(LJsonCursor& cursor, LJsonValue* container, Mode mode, int depth);

// A bare token at the cursor (a number, true, false, null), into the node.
// Apart from ParseValue: its buffer stays off the frames of the recursion.
[[gnu::noinline]] bool ParseToken(LJsonCursor& cursor, LJsonValue* node) {
    char token[kLShortStringSize];
    cursor.position += CopyToken(cursor.position, kTokenDelimiters, token);
    if (!token[0]) return Fail(cursor, "");
    if (!ParseLiteral(cursor, token, std::strlen(token), node)) return false;
    ConsumeComma(cursor.position);
    return true;
}

// A bracket, a quoted text or a token at the cursor, into the node.
bool ParseValue(LJsonCursor& cursor, LJsonValue* node, int depth) {
    const char* p = cursor.position;
    if (*p == '[' || *p == '{') {
        node->type = *p == '[' ? kJsonArray : kJsonObject;
        if (depth >= LJsonValue::kMaxDepth) return Fail(cursor, kTooDeep);
        ++cursor.position;
        return ParseContent(cursor, node, *p == '[' ? Mode::Array : Mode::Object, depth + 1);
    }
    if (*p == '"') {
        if (!ReadQuoted(cursor)) return false;
        if (!ParseLiteral(cursor, cursor.scratch.c_str(), cursor.scratch.length, node)) return false;
        cursor.position += std::strcspn(cursor.position, kTokenDelimiters);
        ConsumeComma(cursor.position);
        return true;
    }
    return ParseToken(cursor, node);
}

bool ParseContent(LJsonCursor& cursor, LJsonValue* container, Mode mode, int depth) {
    std::string pendingName;  // growable: a frame per nesting level
    bool pending = false;
    for (;;) {
        LJsonSkipBlanks(cursor.position);
        const char c = *cursor.position;
        if (c == 0) return true;  // an unclosed container is accepted
        if (c == '}' || c == ']') {
            ++cursor.position;
            ConsumeComma(cursor.position);
            return true;
        }
        if (pending) {
            pending = false;
            if (!ParseValue(cursor, MemberNamed(container, pendingName.c_str()), depth)) return false;
            continue;
        }
        if (c != '"') {
            if (!ParseValue(cursor, LJsonAppendElement(container, LJsonValue()), depth)) return false;
            continue;
        }
        if (!ReadQuoted(cursor)) return false;
        LJsonSkipBlanks(cursor.position);
        const LString& quoted = cursor.scratch;
        if (mode == Mode::Array && *cursor.position != ':') {
            LJsonValue* element = LJsonAppendElement(container, LJsonValue());
            if (!ParseLiteral(cursor, quoted.c_str(), quoted.length, element)) return false;
            ConsumeComma(cursor.position);
            continue;
        }
        // A member name: the quotes go, and the character after it (the
        // colon) is taken without a look, unless the text ends there.
        std::string_view name = quoted.view();
        if (name.size() >= 2 && name.front() == '"' && name.back() == '"') {
            name = name.substr(1, name.size() - 2);
        } else if (name.size() >= 2) {
            Fail(cursor, kNotBound);
        }
        pendingName.assign(name.data(), Utf8CutLength(name.data(), name.size(), kLShortStringSize - 1));
        pending = true;
        if (*cursor.position) ++cursor.position;
    }
}

// Line (from 1) and column (bytes from 0) of the position.
void Locate(const char* start, const char* position, int* line, int* column) {
    *line = 1;
    const char* lineStart = start;
    for (const char* p = start; p < position; ++p) {
        if (*p == '\r' || *p == '\n') {
            if (*p == '\r' && p + 1 < position && p[1] == '\n') ++p;
            ++*line;
            lineStart = p + 1;
        }
    }
    *column = static_cast<int>(position - lineStart);
}

}  // namespace

LJsonValue::LJsonValue(LJsonValue&& other) noexcept { *this = std::move(other); }

LJsonValue& LJsonValue::operator=(LJsonValue&& other) noexcept {
    if (this == &other) return *this;
    Free(this);
    type = std::exchange(other.type, kJsonObject);
    numberKind = std::exchange(other.numberKind, 0);
    value = other.value;
    other.value.i = 0;
    string = std::move(other.string);
    members = std::exchange(other.members, nullptr);
    elements = std::exchange(other.elements, nullptr);
    count = std::exchange(other.count, 0);
    capacity = std::exchange(other.capacity, 0);
    return *this;
}

void LJsonValue::Free(LJsonValue* node) {
    delete[] node->elements;  // each element frees its own contents
    node->elements = nullptr;
    node->count = node->capacity = 0;
    FreeMemberList(&node->members);
    node->string.Free();
    node->type = kJsonObject;
    node->numberKind = 0;
    node->value.i = 0;
}

void LJsonValue::FreeMemberList(LJsonMember** head) {
    while (LJsonMember* member = *head) {
        *head = member->next;
        delete member;
    }
}

const LJsonValue* LJsonValue::FindMember(const char* name) const {
    for (const LJsonMember* member = members; member; member = member->next) {
        if (std::strcmp(member->name, name) == 0) return &member->node;
    }
    return nullptr;
}

LJsonValue* LJsonAppendElement(LJsonValue* container, LJsonValue&& node) {
    if (container->count == container->capacity) {
        const std::uint64_t grown = container->capacity < 4 ? 4 : container->capacity * 2;
        auto* fresh = new LJsonValue[grown];
        for (std::uint64_t k = 0; k < container->count; ++k) fresh[k] = std::move(container->elements[k]);
        delete[] container->elements;
        container->elements = fresh;
        container->capacity = grown;
    }
    LJsonValue* stored = &container->elements[container->count++];
    *stored = std::move(node);
    return stored;
}

bool LJsonTakeElement(LJsonValue* container, std::uint64_t index, LJsonValue* out) {
    if (index >= container->count) return false;
    *out = std::move(container->elements[index]);
    for (std::uint64_t k = index + 1; k < container->count; ++k) container->elements[k - 1] = std::move(container->elements[k]);
    --container->count;
    return true;
}

std::size_t CopyToken(const char* text, const char* delimiters, char* out) {
    std::size_t scanned = 0, stored = 0;
    for (; text[scanned] && !std::strchr(delimiters, text[scanned]); ++scanned) {
        if (stored < kLShortStringSize - 1) out[stored++] = text[scanned];
    }
    out[stored] = 0;
    return scanned;
}

LJsonParseResult ParseJson(LJsonCursor& cursor, LWaitable* sink, LJsonValue* root, const char* text) {
    LJsonValue::Free(root);
    cursor.start = cursor.position = text ? text : "";
    cursor.error[0] = 0;
    bool ok = ParseContent(cursor, root, Mode::Object, 0);
    if (ok) {
        std::uint64_t values = root->count;
        for (const LJsonMember* member = root->members; member; member = member->next) ++values;
        if (values != 1) {
            ok = Fail(cursor, kNotOneRoot);
        } else {
            // A lone member gives nothing to take: a failure with nothing to say.
            LJsonValue single;
            if (!LJsonTakeElement(root, 0, &single)) return LJsonParseResult::Failed;
            *root = std::move(single);
        }
    }
    if (ok) return LJsonParseResult::Done;
    int line = 0, column = 0;
    Locate(cursor.start, cursor.position, &line, &column);
    LString message;
    message.Format("Error near(%d:%d): %s", line, column, cursor.error);
    if (sink) sink->ReportError(message.c_str());
    return LJsonParseResult::Failed;
}

LJsonParseResult ParseJsonEx(LJsonCursor& cursor, LWaitable* sink, LJsonMember* root, const char* text) {
    return ParseJson(cursor, sink, &root->node, text);
}

const char* LJsonStringMember(const LJsonValue& node, const char* name) {
    const LJsonValue* member = node.FindMember(name);
    return member != nullptr && member->type == kJsonString ? member->string.c_str() : nullptr;
}
