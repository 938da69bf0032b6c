#pragma once
// LDrawMessage: the one record through which every property of a drawn
// element is read or written and through which input reaches elements.
//
// A property code is built from three parts: bits 26-31 give the kind of
// value (1 notification, 2 short text, 3 integer, 4 handle or rectangle
// record, 5 colour, 6 flag, 7 float, 9 long text), bit 25 tells a write (1)
// from a read (0), and the low twelve bits name the property. Handlers answer
// 0 when the code is not theirs, 1 when handled, and 4, 5 or 6 when the
// parameter is unusable; a handler that finds a parameter of the wrong kind
// sets `state` 3, one of the wrong size `state` 4.
//
// Input events use the same record. Their category is code & 0xFC000
// (0x4000 mouse, 0x8000 keys, 0x10000 element); bits 10-13 (code & 0x3C00)
// tell where the point is: 0x0400 x in `param` and y in `param2`, 0x1C00
// `param` points to {x, y[, delta]}, anything else no point.

#include <cstdint>

#include "foundation/text/LString.h"
#include "graphics/LGraphicsTypes.h"

// Kinds of value (bits 26-31 of a property code).
enum : std::uint32_t {
    kLDrawKindNotification = 1,
    kLDrawKindShortText = 2,
    kLDrawKindInteger = 3,
    kLDrawKindRecord = 4,
    kLDrawKindColour = 5,
    kLDrawKindFlag = 6,
    kLDrawKindFloat = 7,
    kLDrawKindLongText = 9,
};

// Answers of HandleMessage and OnEvent.
enum : int {
    kLDrawNotHandled = 0,
    kLDrawHandled = 1,
    kLDrawBadChildQuery = 4,  // a child-handle query without an 8-byte buffer
    kLDrawBadBounds = 5,      // a bounds query of the wrong size, or an unusable list
    kLDrawBadParameter = 6,   // a missing or mis-sized parameter, or no such element
};

// Values of `state`.
enum : std::uint32_t {
    kLDrawStateBuilt = 2,
    kLDrawStateWrongKind = 3,
    kLDrawStateWrongSize = 4,
};

// Messages every element understands.
enum : std::uint32_t {
    kLDrawMouseEntered = 0x06000103,     // set the cursor for the element
    kLDrawGetRect = 0x10000102,          // 16-byte out: rect
    kLDrawGetHandle = 0x10000104,        // 8-byte out: handle
    kLDrawGetBounds = 0x10000109,        // 16-byte out: rect (a bounds query: failures answer 5)
    kLDrawSetRect = 0x12000101,          // 16-byte rectangle: move the element
    kLDrawSetColour = 0x16000101,        // three u16: colour, invalidates
    kLDrawSetSecondColour = 0x16000104,  // three u16: secondColour
    kLDrawGetVisible = 0x18000101,       // 1-byte out
    kLDrawHasTooltip = 0x18000401,       // 1-byte out
    kLDrawSetVisible = 0x1A000101,       // the flag itself
    // Containers.
    kLDrawGetFirstChild = 0x10000107,    // 8-byte out
    kLDrawGetLastChild = 0x10000108,     // 8-byte out
    kLDrawGetFocusRect = 0x1000010A,     // 16-byte out
    kLDrawToFocused = 0x1000010B,        // handed to the focused element
    kLDrawToEveryChild = 0x1A000405,     // containers: handed to every child; controls: set enabled
    kLDrawSetContainerFlag = 0x1A000403, // containers: a flag kept for the form
    // The panel.
    kLDrawGetHostWindow = 0x1000010C,    // 8-byte out: the host window
    kLDrawGetHost = 0x1000010D,          // 8-byte out: the host of the panel
    kLDrawGetHostView = 0x0C000101,      // 8-byte out: the host's view
    // Sent by the router and the panel; element kinds give them meaning.
    kLDrawFocusLost = 0x06000401,
    kLDrawFocusGained = 0x06000402,
    kLDrawGetTooltipText = 0x08000401,   // 4,096-byte buffer
    kLDrawSetText = 0x0A000401,          // NUL-terminated UTF-8
    kLDrawGetText = 0x08000402,          // 4,096-byte buffer
    kLDrawSetTooltipText = 0x0A000402,
    kLDrawGetPreferredRect = 0x10000101, // 16-byte in/out
    kLDrawSetEnabled = 0x1A000405,
    kLDrawGetEnabled = 0x18000403,
    kLDrawGetLongText = 0x24000401,      // LString out
    kLDrawSetLongText = 0x26000401,      // the text edit: an LString; the text field: UTF-8
};

// Input events.
enum : std::uint32_t {
    kLDrawEventLButtonDown = 0x4401,
    kLDrawEventLButtonUp = 0x4402,
    kLDrawEventLDoubleClick = 0x4403,
    kLDrawEventRButtonDown = 0x4404,
    kLDrawEventRButtonUp = 0x4405,
    kLDrawEventMouseMove = 0x4406,
    kLDrawEventMouseEnter = 0x4407,
    kLDrawEventWheel = 0x5C09,
    kLDrawEventHWheel = 0x5C20,
    kLDrawEventKeyDown = 0x980C,
    kLDrawEventKeyUp = 0x980D,
    kLDrawEventKeyRepeat = 0x980E,
    kLDrawEventChar = 0x980F,
    kLDrawEventMouseLeft = 0x11408,
    kLDrawEventHostFocusLost = 0x11410,
    kLDrawEventHostSize = 0x1100A,
};

// Categories of events.
enum : std::uint32_t {
    kLDrawCategoryMouse = 0x4000,
    kLDrawCategoryKey = 0x8000,
    kLDrawCategoryElement = 0x10000,
};

// Point forms of events.
enum : std::uint32_t {
    kLDrawPointInline = 0x0400,
    kLDrawPointByPointer = 0x1C00,
};

// The record a pointer-form event points to.
struct LDrawPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t delta = 0;
};

using LDrawRect = LBoundingBox2T<float>;

struct LDrawMessage {
    std::uint32_t code = 0;
    std::uint64_t param = 0;
    std::uint64_t param2 = 0;
    std::uint32_t state = kLDrawStateBuilt;

    LDrawMessage(std::uint32_t code, std::uint64_t param = 0, std::uint64_t param2 = 0)
        : code(code), param(param), param2(param2) {}

    // A message whose parameter is the address of the caller's data.
    static LDrawMessage Pointer(std::uint32_t code, const void* data, std::uint64_t size) {
        return LDrawMessage(code, reinterpret_cast<std::uintptr_t>(data), size);
    }
    // A mouse event with the point inline.
    static LDrawMessage MouseAt(std::uint32_t code, std::int32_t x, std::int32_t y) {
        return LDrawMessage(code, std::uint64_t(std::int64_t(x)), std::uint64_t(std::int64_t(y)));
    }

    std::uint32_t Kind() const { return (code >> 26) & 0x3F; }
    bool IsWrite() const { return (code >> 25) & 1; }
    bool Is(std::uint32_t kind, bool write) const { return Kind() == kind && IsWrite() == write; }
    std::uint32_t Category() const { return code & 0xFC000; }
    std::uint32_t PointForm() const { return code & 0x3C00; }

    template <typename T>
    T* Data() const {
        return reinterpret_cast<T*>(static_cast<std::uintptr_t>(param));
    }

    // --- Parameters by kind ---------------------------------------------------
    // A short or long text to write; "" when missing or of another kind.
    const char* TextParam();
    // Copies at most 4,095 bytes (never cutting a character) into the caller's
    // 4,096-byte buffer; false without a buffer or for another kind.
    bool PutShortText(const char* text);
    // Stores a long text into the caller's string; false without one.
    bool PutLongText(const char* text, std::uint64_t length);
    // The value of an integer or flag write; 0 for another kind.
    std::int64_t ValueParam();
    bool FlagParam() { return ValueParam() != 0; }
    // The caller's 32-bit integer or byte of a read; null without one.
    std::int32_t* IntOut();
    std::uint8_t* FlagOut();
    // The float a float write points to; null without one.
    const float* FloatParam();
    // The colour of a colour write; white when missing or of another kind.
    LRGBColor ColourParam();
    // The caller's record of exactly `size` bytes; null (and `state` 4 when a
    // record was given with another size) otherwise.
    void* RecordOf(std::uint64_t size);

    // --- Points of input events ---------------------------------------------
    // The point of the event; (0, 0) with `state` 3 when it has none.
    LDrawPoint GetPoint();
    // Moves the event's point by (-dx, -dy) in its own form; `state` 3 when
    // it has none.
    void Translate(std::int32_t dx, std::int32_t dy);
};

// Elements answer colours with this in every channel by default.
inline constexpr LRGBColor kLDrawWhite{0xFF00, 0xFF00, 0xFF00};

// A grey of the 8-bit value in every channel.
constexpr LRGBColor LDrawGrey(std::uint8_t value) { return LMakeRGBColor(value, value, value); }

inline bool operator==(const LRGBColor& a, const LRGBColor& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

inline bool LDrawRectEmpty(const LDrawRect& r) { return !(r.right - r.left > 0) || !(r.bottom - r.top > 0); }
inline bool LDrawRectEqual(const LDrawRect& a, const LDrawRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
// Edges inclusive.
inline bool LDrawRectContains(const LDrawRect& r, float x, float y) {
    return r.left <= x && x <= r.right && r.top <= y && y <= r.bottom;
}
inline LDrawRect LDrawRectOffset(const LDrawRect& r, float dx, float dy) {
    return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}
// The smallest rectangle covering both; an empty one does not count.
LDrawRect LDrawRectUnion(const LDrawRect& a, const LDrawRect& b);
