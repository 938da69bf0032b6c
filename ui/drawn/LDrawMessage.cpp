/*
 * Gives handlers typed access to a message's raw parameters. Most accessors first compare the kind
 * and direction in the code with what they expect; on a mismatch they set state 3 and return a
 * default, so a handler can go on without a check of its own. A missing pointer also gives the
 * default, but leaves state as it was, except in the point functions.
 */
#include "ui/drawn/LDrawMessage.h"

#include <algorithm>

#include "foundation/text/LUtf.h"

// For example, 0x0A000401 has kind 2 and the write bit set and passes, while the read 0x08000402
// gives empty text and state 3.
const char* LDrawMessage::TextParam() {
    if (!(Is(kLDrawKindShortText, true) || Is(kLDrawKindLongText, true))) {
        state = kLDrawStateWrongKind;
        return "";
    }
    const char* text = Data<const char>();
    return text ? text : "";
}

bool LDrawMessage::PutShortText(const char* text) {
    if (!Is(kLDrawKindShortText, false)) {
        state = kLDrawStateWrongKind;
        return false;
    }
    char* buffer = Data<char>();
    if (!buffer) return false;
    // The limit is kLShortStringSize, not param2, so senders must lend a buffer of that full size.
    Utf8SafeCopy(buffer, text ? text : "", kLShortStringSize);
    return true;
}

bool LDrawMessage::PutLongText(const char* text, std::uint64_t length) {
    if (!Is(kLDrawKindLongText, false)) {
        state = kLDrawStateWrongKind;
        return false;
    }
    auto* string = Data<LStringLongTemplate<char>>();
    if (!string) return false;
    // Freed before the copy, so the text must not lie inside this same string. A length of 0
    // leaves it freed.
    string->Free();
    if (length > 0) {
        string->Reserve(length + 1);
        string->Append(text, length);
    }
    return true;
}

// The value travels in param itself, not behind a pointer.
std::int64_t LDrawMessage::ValueParam() {
    if (!(Is(kLDrawKindInteger, true) || Is(kLDrawKindFlag, true))) {
        state = kLDrawStateWrongKind;
        return 0;
    }
    return std::int64_t(param);
}

std::int32_t* LDrawMessage::IntOut() {
    if (!Is(kLDrawKindInteger, false)) {
        state = kLDrawStateWrongKind;
        return nullptr;
    }
    return Data<std::int32_t>();
}

std::uint8_t* LDrawMessage::FlagOut() {
    if (!Is(kLDrawKindFlag, false)) {
        state = kLDrawStateWrongKind;
        return nullptr;
    }
    return Data<std::uint8_t>();
}

const float* LDrawMessage::FloatParam() {
    if (!Is(kLDrawKindFloat, true)) {
        state = kLDrawStateWrongKind;
        return nullptr;
    }
    return Data<const float>();
}

LRGBColor LDrawMessage::ColourParam() {
    if (!Is(kLDrawKindColour, true)) {
        state = kLDrawStateWrongKind;
        return kLDrawWhite;
    }
    const auto* channels = Data<const std::uint16_t>();
    if (!channels) return kLDrawWhite;
    return LRGBColor{channels[0], channels[1], channels[2]};
}

// Checks only presence and size, not kind or direction, so reads and writes of different records
// share it.
void* LDrawMessage::RecordOf(std::uint64_t size) {
    void* data = Data<void>();
    if (!data) return nullptr;
    if (param2 != size) {
        state = kLDrawStateWrongSize;
        return nullptr;
    }
    return data;
}

LDrawPoint LDrawMessage::GetPoint() {
    switch (PointForm()) {
        case kLDrawPointInline:
            // The low 32 bits are read as signed, so a sign-extended -5 comes back as -5.
            return {std::int32_t(std::uint32_t(param)), std::int32_t(std::uint32_t(param2)), 0};
        case kLDrawPointByPointer:
            if (const auto* point = Data<const LDrawPoint>()) return *point;
            break;
        default:
            break;
    }
    state = kLDrawStateWrongKind;
    return {};
}

// In the pointer form the sender's own record is changed, so the shift stays visible to everyone
// who reads it afterwards. In the inline form a result such as 10 - 15 = -5 is sign-extended
// again, as MouseAt does.
void LDrawMessage::Translate(std::int32_t dx, std::int32_t dy) {
    switch (PointForm()) {
        case kLDrawPointInline: {
            const std::int32_t x = std::int32_t(std::uint32_t(param)) - dx;
            const std::int32_t y = std::int32_t(std::uint32_t(param2)) - dy;
            param = std::uint64_t(std::int64_t(x));
            param2 = std::uint64_t(std::int64_t(y));
            return;
        }
        case kLDrawPointByPointer:
            if (auto* point = Data<LDrawPoint>()) {
                point->x -= dx;
                point->y -= dy;
                return;
            }
            break;
        default:
            break;
    }
    state = kLDrawStateWrongKind;
}

// Without the empty checks, an all-zero rectangle joined with {50, 50, 80, 80} would stretch the
// result to the origin. Two empty ones give b.
LDrawRect LDrawRectUnion(const LDrawRect& a, const LDrawRect& b) {
    if (LDrawRectEmpty(a)) return b;
    if (LDrawRectEmpty(b)) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}
