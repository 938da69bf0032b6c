#pragma once
// Fonts: the font handle, font descriptions with their size units, the font
// scale between points and pixels of line height, and the text format record.
//
// Sizes are in points, and one point is one logical pixel. A font is found by
// family name, then by full font name ("DejaVu Sans Bold"); a name that
// matches neither gives the system font, with the system flag set.

#include <cstdint>

#include "foundation/text/LString.h"
#include "graphics/LGraphicsTypes.h"

struct LFontHandle;
struct LNativeView;
class LWindow;

// The system font size, in points.
inline constexpr float kLSystemFontSize = 13.0f;
// The font scale used when the measured one is 0.
inline constexpr float kLDefaultFontScale = 1.3076923f;

class LGuiFont {
public:
    LFontHandle* font = nullptr;  // owned; none before Create
    bool systemFont = false;      // came from the system-font fallback
    bool underline = false;
    bool strikeOut = false;

    LGuiFont() = default;
    LGuiFont(const LGuiFont& other);
    LGuiFont& operator=(const LGuiFont& other);
    ~LGuiFont();

    // Replaces the held font. A face name of none, "" or ".AppleSystemUIFont"
    // asks for the system font. weight 0 means none, else 100 (thinnest) to
    // 900 (heaviest).
    void Create(const char* faceName, bool bold, bool italic, int weight, float size);
    // A font of the control's family at its size plus sizeDelta pixels.
    void CreateFromControl(LPaintHostView* control, int sizeDelta, bool bold, bool underlined);
    // Create with the size multiplied by the window's backing scale, for
    // painting in the window's pixels (given by the desktop layer, which
    // knows windows).
    void CreateScaled(LWindow* window, const char* faceName, bool bold, bool italic, bool underlined, float size);
    void Release();

    // The point size (0 without a font).
    float GetPointSize() const;
    // The family name (empty without a font).
    void GetFamilyName(LShortString& family) const;
    bool IsBold() const;
    bool IsItalic() const;
    // 100-900 (0 without a font).
    int GetWeight() const;
};

// The weight trait of a weight: 2 (weight - 100) / 800 - 1 (100 gives -1,
// 500 gives 0, 900 gives 1).
constexpr float LFontWeightTrait(int weight) { return 2.0f * float(weight - 100) / 800.0f - 1.0f; }

// The ratio of the system font's line height to its point size, measured
// once and kept; 1.3076923 when it cannot be measured.
float LGetFontScale();

// Size units of a font description.
enum : std::int32_t {
    kLFontUnitSystemFactor = 0,  // a factor of the system font size
    kLFontUnitPoints = 1,
    kLFontUnitLinePixels = 2,  // pixels of line height (truncated), / font scale
    kLFontUnitMillimetres = 3,
    kLFontUnitPoints2 = 4,
};
enum : std::int32_t { kLFontBold = 1, kLFontItalic = 2, kLFontUnderline = 4, kLFontStrikeOut = 8 };

// A font's family name: no path, so the records keep their fixed size.
inline constexpr std::size_t kLFontFaceNameSize = 260;

struct LFontDescription {
    char faceName[kLFontFaceNameSize] = {};  // UTF-8; empty for the system font
    float size = 0;
    std::int32_t sizeUnit = kLFontUnitPoints;
    std::int32_t reserved = 0;
    std::int32_t style = 0;  // kLFontBold | kLFontItalic | kLFontUnderline | kLFontStrikeOut
};

// The point size a description asks for.
float LFontDescriptionPointSize(const LFontDescription& description);

// Text layout: horizontal alignment (0 left, 1 centre, 2 right), vertical
// alignment (0 top, 1 centre, 2 bottom), wrapping at words (non-zero), and
// the way a line that does not fit is shortened (0 none, 1 cut at a
// character, 2 cut at a word, 3 end with "..."). The last three fields are
// carried along.
struct LDrawTextFormat {
    std::int32_t horizontal = 0;
    std::int32_t vertical = 0;
    std::int32_t wrap = 0;
    std::int32_t trim = 0;
    std::int32_t reserved = 0;
    bool flag = false;
    float value = 0.0f;
};
