#include "platform/cocoa/controls/LCommandLinkButton.h"

#include <QShortcut>

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "foundation/text/LUtf.h"
#include "graphics/LPaintContext.h"
#include "graphics/qt/LQtGraphicsHandles.h"
#include "graphics/qt/LQtPaintPort.h"
#include "platform/cocoa/controls/LCocoaCommandLinkButton.h"
#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LDarkDrawing.h"
#include "platform/cocoa/controls/LWindowKeyShortcut.h"
#include "platform/qt/LQtViews.h"
#include "platform/qt/LSystemColors.h"
#include "ui/framework/LDarkTheme.h"
#include "ui/framework/LWindow.h"
#include "graphics/qt/LDisplayText.h"

namespace {

std::int32_t Round(double value) { return static_cast<std::int32_t>(value + 0.5); }

// The system font at a pixel size.
QFont FontOfSize(double pixels) {
    QFont font = LSystemQFont(kLSystemFontSize, false, false);
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixels))));
    return font;
}

struct LinkFonts {
    QFont title;
    QFont note;
};

// The base font is the system font in pixels of the window.
LinkFonts FontsFor(double scale) {
    const double base = kLSystemFontSize * scale;
    return {FontOfSize(base * 1.25), FontOfSize(base * 0.85)};
}

double OneLineWidth(const QFont& font, const char* text) {
    return QFontMetricsF(font).horizontalAdvance(LDisplayText(text));
}

// The height of the text wrapped at the width.
double WrappedHeight(const QFont& font, const char* text, double width) {
    if (!*text) return 0;
    const QRectF box = QFontMetricsF(font).boundingRect(QRectF(0, 0, std::max(width, 1.0), 1e6),
                                                       Qt::TextWordWrap, LDisplayText(text));
    return box.height();
}

struct Metrics {
    double h = 0, v = 0;
};

Metrics UnitsOf(const LWindow* window) { return {window->dialogUnitX, window->dialogUnitY}; }

// Where the bullet, the title and the note go in a button of the width (0:
// the ideal width, the note at its one-line width up to its limit).
struct LinkGeometry {
    double x0 = 0, y0 = 0;       // the bullet's left, the title's top
    double bullet = 0;           // the bullet's diameter
    double titleX = 0, titleWidth = 0, titleHeight = 0;
    double noteX = 0, noteY = 0, noteWidth = 0, noteHeight = 0;
};

LinkGeometry GeometryOf(const Metrics& units, const LinkFonts& fonts, const char* title, const char* note,
                        double width) {
    LinkGeometry at;
    const double m = Round(0.25 * units.h);
    at.x0 = m + Round(1.25 * units.h);
    at.y0 = m + Round(0.59 * units.v);
    at.titleWidth = std::ceil(OneLineWidth(fonts.title, title));
    at.titleHeight = std::ceil(WrappedHeight(fonts.title, title, at.titleWidth));
    at.bullet = Round(1.2 * units.h);
    at.titleX = at.x0 + Round(1.25 * units.h) + at.bullet;
    at.noteX = at.titleX + Round(1.5 * units.h);
    at.noteY = at.y0 + at.titleHeight + Round(0.59 * units.v);
    at.noteWidth = std::min<double>(std::ceil(OneLineWidth(fonts.note, note)) + Round(1.5 * units.h),
                                    Round(62 * units.h));
    // A button narrower than that wraps the note at its own width.
    if (width > 0) at.noteWidth = std::max(1.0, std::min(at.noteWidth, width - at.noteX - at.x0));
    at.noteHeight = std::ceil(WrappedHeight(fonts.note, note, at.noteWidth));
    return at;
}

}  // namespace

void LCommandLinkCopyText(char* field, const char* source) {
    std::string shown;
    for (std::size_t in = 0; source && source[in]; ++in) {
        if (source[in] == '&') {
            if (source[in + 1] != '&') continue;  // a single "&" is dropped
            ++in;                                 // "&&" is one "&"
        }
        shown += source[in];
    }
    // At most 4,095 bytes, never ending inside a UTF-8 sequence.
    Utf8SafeCopy(field, shown.c_str(), kLShortStringSize);
}

LCommandLinkButton::LCommandLinkButton() = default;

bool LCommandLinkButton::Init(LWindow* window, std::int32_t id, const char* title, const char* note) {
    LCommandLinkCopyText(title_, title);
    LCommandLinkCopyText(note_, note);
    if (!Attach(window, id)) return false;
    if (auto* host = qobject_cast<LCocoaPaintControlImpl*>(LQtWidget(hostView))) host->SetOpaque(false);
    return true;
}

void LCommandLinkButton::GetIdealSize(std::int32_t* width, std::int32_t* height) const {
    std::int32_t w = 0, h = 0;
    if (parent) {
        const Metrics units = UnitsOf(parent);
        const LinkFonts fonts = FontsFor(backingScale);
        const LinkGeometry at = GeometryOf(units, fonts, title_, note_, 0);
        const double tw = at.titleWidth;
        const double nw = at.noteWidth;
        // Wide enough for the title and the note where they are drawn, with
        // the same margin on the right as on the left: never cut.
        const double drawn = std::max(at.titleX + tw, at.noteX + nw) + at.x0;
        w = static_cast<std::int32_t>(std::ceil(std::max(
            drawn, std::max(nw, tw) + 2 * (Round(1.25 * units.h) + Round(0.25 * units.h) + Round(1.2 * units.h)))));
        h = static_cast<std::int32_t>(at.titleHeight + at.noteHeight + 3 * Round(0.59 * units.v) +
                                      2 * Round(0.25 * units.h));
    }
    if (width) *width = w;
    if (height) *height = h;
}

void LCommandLinkButton::Redraw() {
    if (parent) Invalidate();
}

void LCommandLinkButton::OnMouseEnter() {
    if (hover_) return;
    hover_ = true;
    Redraw();
}

void LCommandLinkButton::OnMouseLeave() {
    hover_ = false;
    pressed_ = false;
    Redraw();
}

void LCommandLinkButton::OnLeftDown(std::int32_t, std::int32_t) {
    if (pressed_) return;
    pressed_ = true;
    Redraw();
}

void LCommandLinkButton::OnLeftUp(std::int32_t x, std::int32_t y) {
    // A release outside the button is no click, whether or not the leave
    // arrived before it.
    const bool inside = x >= 0 && y >= 0 && x < Width() && y < Height();
    if (pressed_ && inside && parent) {
        // The host view owns the button and can outlive the window object:
        // the window is taken through the host, which knows whether it still
        // exists.
        LCocoaViewBase* host = LCocoaViewBase::Of(hostView);
        if (LWindow* window = host ? host->KestWindow() : nullptr) {
            window->PostCommand(static_cast<std::int32_t>(host->Tag()));
        }
    }
    pressed_ = false;
    Redraw();
}

void LCommandLinkButton::Paint(LPaintContext& context) {
    QPainter* painter = LPainterOf(&context);
    if (!parent || !painter) return;
    const Metrics units = UnitsOf(parent);
    const double width = Width();
    const double height = Height();
    const double m = Round(0.25 * units.h);
    const bool dark = IsDarkTheme() && parent->UsesDarkTheme();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);

    // The hover background.
    if (hover_) {
        const QRectF back(m, m, width - 2 * m, height - 2 * m);
        if (dark) {
            QLinearGradient gradient(0, m, 0, height - 2 * m);
            const int top = pressed_ ? 64 : 100;
            const int bottom = pressed_ ? 92 : 75;
            gradient.setColorAt(0, QColor(top, top, top));
            gradient.setColorAt(1, QColor(bottom, bottom, bottom));
            gradient.setSpread(QGradient::PadSpread);
            painter->fillRect(back, gradient);
        } else {
            const int grey = pressed_ ? 200 : 225;
            painter->fillRect(back, QColor(grey, grey, grey));
        }
    }

    // The rounded frame.
    const double r = m;
    const double right = (width - 1) - 0.5;
    const double bottom = (height - 1) - 0.5;
    QPainterPath frame;
    frame.moveTo(0.5, (bottom + 0.5) / 2);
    frame.lineTo(0.5, 0.5 + r);
    frame.arcTo(QRectF(0.5, 0.5, 2 * r, 2 * r), 180, -90);
    frame.lineTo(right - r, 0.5);
    frame.arcTo(QRectF(right - 2 * r, 0.5, 2 * r, 2 * r), 90, -90);
    frame.lineTo(right, bottom - r);
    frame.arcTo(QRectF(right - 2 * r, bottom - 2 * r, 2 * r, 2 * r), 0, -90);
    frame.lineTo(0.5 + r, bottom);
    frame.arcTo(QRectF(0.5, bottom - 2 * r, 2 * r, 2 * r), 270, -90);
    frame.closeSubpath();
    const LRGBColor frameColor = hover_ || pressed_ ? LSystemColors::WindowFrame() : LSystemColors::LightGray();
    painter->setPen(QPen(LToQColor(LOpaque(frameColor)), 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(frame);

    // The bullet and the title.
    const LinkFonts fonts = FontsFor(backingScale);
    const LinkGeometry at = GeometryOf(units, fonts, title_, note_, width);
    const double x0 = at.x0;
    const double y0 = at.y0;
    const double tw = at.titleWidth;
    const double th = at.titleHeight;
    const double d = at.bullet;
    const int bullet = dark ? 200 : 64;
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(bullet, bullet, bullet));
    painter->drawEllipse(QRectF(x0, y0 + (th - d) / 2, d, d));
    const QColor text = dark ? QColor(255, 255, 255) : LToQColor(LOpaque(LSystemColors::ControlText()));
    const double titleX = at.titleX;
    painter->setPen(text);
    painter->setFont(fonts.title);
    painter->drawText(QRectF(titleX, y0, tw + 1, th + 1), Qt::AlignLeft | Qt::AlignTop, LDisplayText(title_));

    // The underline under the title while the pointer is over it.
    if (hover_ || pressed_) {
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setPen(QPen(text, 1));
        painter->drawLine(QPointF(titleX, y0 + th), QPointF(titleX + tw, y0 + th));
        painter->setRenderHint(QPainter::Antialiasing, true);
    }

    // The note, wrapped at its width.
    painter->setFont(fonts.note);
    painter->drawText(QRectF(at.noteX, at.noteY, at.noteWidth, at.noteHeight + 1),
                      Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, LDisplayText(note_));
    painter->restore();
}

LCocoaCommandLinkButton::LCocoaCommandLinkButton(const QRect& rect, std::int64_t id, LWindow* window,
                                                 QWidget* parent)
    : LCocoaPaintControlImpl(rect, id, window, parent) {}

LCocoaCommandLinkButton::~LCocoaCommandLinkButton() {
    // The button goes first, while its host still exists to detach from.
    button_.reset();
}

LNativeView* LCommandLinkCreate(LWindow* window, std::int32_t id, const char* title, const char* note,
                                std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    QWidget* view = window ? LQtWidget(window->view) : nullptr;
    if (!view) return nullptr;
    auto* host = new LCocoaCommandLinkButton(QRect(x, y, width, height), id, window, view);
    host->show();
    auto button = std::make_unique<LCommandLinkButton>();
    button->Init(window, id, title, note);
    host->SetCmdLinkBtn(std::move(button));
    return LNativeViewOf(host);
}

LCommandLinkButton* LCommandLinkOf(LNativeView* view) {
    auto* host = dynamic_cast<LCocoaCommandLinkButton*>(LQtWidget(view));
    return host ? host->CmdLinkBtn() : nullptr;
}

void LCommandLinkSetDefault(LWindow* window, std::int32_t id) {
    auto* host = window && window->view ? dynamic_cast<LCocoaCommandLinkButton*>(
                                              LQtWidget(LFindControlView(window->view, id)))
                                        : nullptr;
    if (!host) return;
    QShortcut* shortcut = LMakeWindowKeyShortcut(host, {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    // The shortcut goes with the host, which can outlive the window object.
    QObject::connect(shortcut, &QShortcut::activated, host, [host, life = window->Life(), id] {
        LWindow* live = LWindowOfLife(life);
        if (live && host->isEnabled() && host->isVisible() && host->CmdLinkBtn()) live->PostCommand(id);
    });
}
