/*
 * Finds Qt fonts by name and keeps them in handles that LGuiFont owns, and converts between font
 * size units. Create tries an installed family, then a family with a style, then the system font,
 * so a font always results. CreateFromControl derives its arguments from a control's font and goes
 * through Create. LGetFontScale, the ratio of line height to point size, is measured once and
 * shared by the whole process through an atomic.
 */
#include "graphics/LGuiFont.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QString>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>

#include "graphics/qt/LQtGraphicsHandles.h"
#include "graphics/qt/LQtPaintPort.h"

namespace {

void SetPointSize(QFont& font, float pointSize) {
    // One point is one logical pixel; Qt takes whole pixel sizes.
    font.setPixelSize(std::max(1, int(std::lround(pointSize))));
}

// The installed family a name stands for, ignoring case.
std::optional<QString> FindFamily(const QString& name) {
    for (const QString& family : QFontDatabase::families())
        if (family.compare(name, Qt::CaseInsensitive) == 0) return family;
    return std::nullopt;
}

// A full font name: a family followed by one of its styles ("DejaVu Sans
// Bold", "DejaVuSans-Bold" in the PostScript manner without spaces).
std::optional<QFont> FindFontByName(const QString& name) {
    // Dropping blanks and case lets both spellings match: "DejaVuSans-Bold" leaves "-bold" after
    // the family, then "bold" once the hyphen is removed.
    auto squeeze = [](QString s) { return s.remove(QChar(' ')).toLower(); };
    const QString wanted = squeeze(name);
    for (const QString& family : QFontDatabase::families()) {
        const QString f = squeeze(family);
        if (!wanted.startsWith(f) || wanted.size() == f.size()) continue;
        QString style = wanted.mid(f.size());
        if (style.startsWith(QChar('-'))) style.remove(0, 1);
        // If no style matches, the search goes on, since one family name can begin another:
        // "DejaVu Sans Mono Bold" leaves "monobold" after "DejaVu Sans" but "bold" after "DejaVu
        // Sans Mono". The size 12 is a placeholder that NewHandle replaces.
        for (const QString& candidate : QFontDatabase::styles(family))
            if (squeeze(candidate) == style) return QFontDatabase::font(family, candidate, 12);
    }
    return std::nullopt;
}

// The handle keeps the size as requested while the font gets whole pixels: 12.4 is drawn at 12,
// yet GetPointSize answers 12.4. The caller owns the result.
LFontHandle* NewHandle(QFont font, float pointSize) {
    SetPointSize(font, pointSize);
    return new LFontHandle{font, pointSize};
}

std::atomic<float> gFontScale{0.0f};

}  // namespace

QFont LSystemQFont(float pointSize, bool bold, bool italic) {
    // Without a GUI application (a worker process) Qt's own default font.
    QFont font = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::font() : QFont();
    // The application font's own underline, strike-out, weight and slant are overwritten, so just
    // the arguments decide them.
    font.setUnderline(false);
    font.setStrikeOut(false);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setItalic(italic);
    SetPointSize(font, pointSize);
    return font;
}

// Copies the handle itself, because each object deletes its own.
LGuiFont::LGuiFont(const LGuiFont& other)
    : font(other.font ? new LFontHandle(*other.font) : nullptr),
      systemFont(other.systemFont),
      underline(other.underline),
      strikeOut(other.strikeOut) {}

LGuiFont& LGuiFont::operator=(const LGuiFont& other) {
    // Without this test, self-assignment would free the handle and then copy from it.
    if (this == &other) return *this;
    Release();
    font = other.font ? new LFontHandle(*other.font) : nullptr;
    systemFont = other.systemFont;
    underline = other.underline;
    strikeOut = other.strikeOut;
    return *this;
}

LGuiFont::~LGuiFont() { Release(); }

void LGuiFont::Release() {
    delete font;
    font = nullptr;
}

// Leaves underline and strikeOut as they are, so callers set those separately.
void LGuiFont::Create(const char* faceName, bool bold, bool italic, int weight, float size) {
    Release();
    QString name = faceName ? QString::fromUtf8(faceName) : QString();
    if (!name.isEmpty() && name != QLatin1String(".AppleSystemUIFont")) {
        systemFont = false;
        std::optional<QFont> found;
        if (auto family = FindFamily(name)) {
            found = QFont(*family);
        } else if (auto named = FindFontByName(name)) {
            found = *named;
        }
        if (found) {
            // A nonzero weight wins over bold, and 1000 becomes 900. With neither given, the
            // weight of the style found by name remains, so "DejaVu Sans Bold" stays bold.
            if (weight != 0)
                found->setWeight(QFont::Weight(std::clamp(weight, 100, 900)));
            else if (bold)
                found->setWeight(QFont::Bold);
            if (italic) found->setItalic(true);
            font = NewHandle(*found, size);
            return;
        }
    }
    systemFont = true;
    font = NewHandle(LSystemQFont(size, bold, italic), size);
}

void LGuiFont::CreateFromControl(LPaintHostView* control, int sizeDelta, bool bold, bool underlined) {
    underline = underlined;
    const QFont* controlFont = control ? control->font : nullptr;
    float size = kLSystemFontSize;
    QString family;
    if (controlFont) {
        // Qt answers -1 for the pixel size of a font that was set in points, hence the fallback.
        size = controlFont->pixelSize() > 0 ? float(controlFont->pixelSize()) : float(controlFont->pointSizeF());
        family = controlFont->family();
    }
    // The delta counts line-height pixels: at a scale of 1.25, a delta of 2 adds 1.6 to the size.
    size += float(sizeDelta) / LGetFontScale();
    // Without a control font the family is empty, which makes Create choose the system font.
    Create(family.toUtf8().constData(), bold, false, 0, size);
}

float LGuiFont::GetPointSize() const { return font ? font->pointSize : 0.0f; }

void LGuiFont::GetFamilyName(LShortString& family) const {
    family.Set(font ? font->font.family().toUtf8().constData() : "");
}

bool LGuiFont::IsBold() const { return font && font->font.weight() >= QFont::Bold; }
bool LGuiFont::IsItalic() const { return font && font->font.italic(); }
int LGuiFont::GetWeight() const { return font ? int(font->font.weight()) : 0; }

float LGetFontScale() {
    float cached = gFontScale.load();
    if (cached > 0) return cached;
    // The default is not cached, so a later call can still measure once a GUI application exists.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return kLDefaultFontScale;
    // The system font's line height over its point size.
    QFontMetricsF metrics(LSystemQFont(kLSystemFontSize, false, false));
    float lineHeight = float(metrics.ascent() + metrics.descent() + std::max<qreal>(0, metrics.leading()));
    float scale = lineHeight / kLSystemFontSize;
    if (std::fabs(scale) < 1.1920929e-7f) return kLDefaultFontScale;
    gFontScale.store(scale);
    return scale;
}

float LFontDescriptionPointSize(const LFontDescription& description) {
    switch (description.sizeUnit) {
        case kLFontUnitSystemFactor: return description.size * kLSystemFontSize;
        case kLFontUnitPoints:
        case kLFontUnitPoints2: return description.size;
        // Whole pixels of line height become a point size: 15.8 at a scale of 1.25 gives 15 / 1.25
        // = 12.
        case kLFontUnitLinePixels: return std::trunc(description.size) / LGetFontScale();
        // An inch is 25.4 mm or 72 points, so 12.7 mm gives 36.
        case kLFontUnitMillimetres: return description.size / 25.4f * 72.0f;
        default: return kLSystemFontSize;
    }
}
