/*
 * Reads and changes fonts and texts of controls, measures text, creates labels, inputs and command
 * links, and runs context menus and message boxes. Measuring works in points on a Qt font and
 * turns to pixels in the last step, through LPointsUpToPixels. Text reading asks for an edit view
 * first and then falls back to the text field classes. Both menu entry points end in RunMenu,
 * which blocks until the menu closes; gRunningMenu, the one variable kept between calls here, lets
 * only a single menu run at a time.
 */
#include "platform/cocoa/controls/LControlFunctions.h"

#include <QCursor>
#include <QFontMetricsF>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/interaction/LInteraction.h"
#include "foundation/text/LUtf.h"
#include "graphics/LGuiBrush.h"
#include "graphics/qt/LDisplayText.h"
#include "graphics/qt/LQtGraphicsHandles.h"
#include "graphics/qt/LQtPaintPort.h"
#include "graphics/qt/LTextLayout.h"
#include "platform/cocoa/controls/LCocoaButtonImpl.h"
#include "platform/cocoa/controls/LCocoaComboBoxImpl.h"
#include "platform/cocoa/controls/LCocoaCommandLinkButton.h"
#include "platform/cocoa/controls/LCocoaHyperLinkImpl.h"
#include "platform/cocoa/controls/LCocoaTextFields.h"
#include "platform/cocoa/controls/LCommandLinkButton.h"
#include "platform/cocoa/controls/LControlBasics.h"
#include "platform/cocoa/controls/LControlLookup.h"
#include "platform/cocoa/controls/LCustomCocoaScrollView.h"
#include "platform/cocoa/controls/LDarkDrawing.h"
#include "platform/cocoa/controls/LDarkThemeViews.h"
#include "platform/cocoa/controls/LTextStaticColors.h"
#include "platform/cocoa/desktop/LCocoaEditViewImpl.h"
#include "platform/cocoa/desktop/LEditView.h"
#include "platform/cocoa/desktop/LMenu.h"

namespace {

// Fonts here carry their size in whole pixels of one point each.
double PointsOf(const QFont& font) { return font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF(); }

// The view whose font counts: the document view of a scroll view.
QWidget* FontTarget(QWidget* view) {
    // The cast of a null view gives null, so a missing control passes straight through; callers
    // test the result, not the view they put in.
    if (auto* scroll = dynamic_cast<LCustomCocoaScrollView*>(view)) return scroll->DocumentView();
    return view;
}

// Rounded up, ignoring the last bits of floating-point noise.

void CopyOut(const std::string& text, char* buffer, std::size_t size) {
    if (buffer && size) Utf8SafeCopy(buffer, text.c_str(), size);
}

// The text of a text field with the id: inputs, static texts, hyperlinks and
// combo boxes.
bool TextFieldText(LWindow* window, std::int32_t id, std::string* text) {
    QWidget* control = LQtWidget(window && window->view ? LFindControlView(window->view, id) : nullptr);
    LViewTraits* traits = LViewTraits::Of(control);
    if (!traits) return false;
    // Only these four classes count as text fields. Any other control gives false with the output
    // untouched, which LControlGetTextBuffer turns into a null answer.
    if (dynamic_cast<LCocoaTextFieldBase*>(control) || dynamic_cast<LCocoaTextStaticImpl*>(control) ||
        dynamic_cast<LCocoaHyperLinkImpl*>(control) || dynamic_cast<LCocoaComboBoxImpl*>(control)) {
        *text = traits->GetLWindowText();
        return true;
    }
    return false;
}

// The menu whose exec is running. Its nested event loop can deliver another request for a pop-up,
// which both entry points refuse while this is set. The QPointer turns null by itself if the menu
// is deleted meanwhile.
QPointer<QMenu> gRunningMenu;

}  // namespace

// --- Fonts -------------------------------------------------------------------

void LViewGetFontSpec(LNativeView* native, LGuiFont* out) {
    if (!out) return;
    QWidget* view = FontTarget(LQtWidget(native));
    const QFont font = view ? view->font() : LLabelQFont();
    const double points = PointsOf(font);
    const double ratio = LGetFontScale();
    const double scale = LViewGetBackingScale(native);
    // The line height is rounded to whole points before scaling, and the division by the ratio
    // then turns it back into a font size. With a ratio of 1.25, 13 points and scale 2: 16.75 is
    // cut to 16, that makes 32 pixels, and the size is 25.6.
    const double linePoints = std::trunc(ratio * points + 0.5);
    const double pixels = std::trunc(linePoints * scale);
    const QByteArray family = font.family().toUtf8();
    out->Create(family.left(259).constData(), font.weight() >= QFont::Bold, font.italic(), 0,
                static_cast<float>(pixels / ratio));
    // The arguments of Create carry neither underline nor strike-out, so both are set on the
    // finished font.
    out->underline = font.underline();
    out->strikeOut = font.strikeOut();
}

void LViewSetFont(void*, LNativeView* native, const LGuiFont& font) {
    if (!font.font) return;
    QWidget* view = FontTarget(LQtWidget(native));
    if (!view) return;
    // A copy, so the size and line settings below reach the view without altering the font that
    // the caller holds.
    QFont chosen = font.font->font;
    const double points = font.GetPointSize() / LViewGetBackingScale(native);
    // One font pixel stands for one point here, so the size is set in pixels: 27 at scale 2 is
    // 13.5 and becomes 14. The lower bound of 1 matters because QFont refuses a pixel size of 0 or
    // less and would keep its former size.
    chosen.setPixelSize(std::max(1, static_cast<int>(std::lround(points))));
    chosen.setUnderline(font.underline);
    chosen.setStrikeOut(font.strikeOut);
    view->setFont(chosen);
    view->update();
}

// --- Measuring ---------------------------------------------------------------

std::int32_t LControlGetTextWidth(LWindow* window, std::int32_t id, const char* text) {
    QFont font = LLabelQFont();
    if (id > 0) {
        QWidget* control = LQtWidget(window && window->view ? LFindControlView(window->view, id) : nullptr);
        control = FontTarget(control);
        if (!control) return 0;
        font = control->font();
    }
    // The fractional advance is kept until after scaling, so that rounding up happens once: 10.3
    // points at scale 2 give 21 pixels, where rounding the points first would give 22.
    const double points = QFontMetricsF(font).horizontalAdvance(LDisplayText(text));
    return LPointsUpToPixels(points, LWindowBackingScale(window));
}

std::int32_t LWindowGetTextHeight(LWindow* window, const LGuiFont& font, const char* text, std::int32_t width) {
    if (!text || !*text || !font.font) return 0;
    // The width comes in pixels but the text is laid out in points, so it is divided by this scale
    // for the layout and the result is multiplied by it at the end.
    const double scale = LWindowBackingScale(window);
    LDrawTextFormat format;
    format.wrap = 1;
    // Unlimited height: every line is laid out.
    const LTextBlock block(font.font->font, LDisplayText(text), format, QRectF(0, 0, width / scale, 2e9));
    const int lines = block.LineCount();
    if (lines <= 0) return 0;
    const double size = font.GetPointSize();
    // The height comes from the line count alone, with a gap of a third of the size above, between
    // and below the lines. Two lines at size 13 give 26 + 3 x 4 = 38 points, or 76 pixels at scale
    // 2.
    const double points = lines * size + (lines + 1) * std::floor(size / 3);
    return LPointsUpToPixels(points, scale);
}

std::int32_t LWindowMeasureLabelText(LWindow* window, const char* text, std::int32_t width) {
    LGuiFont font;
    font.Create(nullptr, false, false, 0, kLSystemFontSize);
    return LWindowGetTextHeight(window, font, text, width);
}

// --- Context menus -----------------------------------------------------------

void LMenuPopUpClampPoint(double screenX, double screenY, double screenWidth, double screenHeight, double menuWidth,
                          double menuHeight, double* x, double* y) {
    constexpr double kMargin = 10;
    // The right edge is checked last, so it wins over the left one. On a screen 1000 wide starting
    // at 0, a menu of 200 asked for at 900 opens at 790; one of 1200 opens at -210 and loses its
    // left part.
    double left = std::max(*x, screenX + kMargin);
    if (left + menuWidth > screenX + screenWidth - kMargin) left = screenX + screenWidth - kMargin - menuWidth;
    double top = *y;
    if (top + menuHeight > screenY + screenHeight - kMargin) top = screenY + screenHeight - kMargin - menuHeight;
    // Vertically the top edge wins, so the first items stay reachable. On a screen 800 high, a
    // menu of 900 asked for at 50 is first moved to -110 and then brought back to 10.
    top = std::max(top, screenY + kMargin);
    *x = left;
    *y = top;
}

namespace {

void RunMenu(QMenu* menu, LWindow* window, QPoint global) {
    QWidget* top = LWindowViewWidget(window)->window();
    QScreen* screen = top->screen();
    // The menu has not been laid out on screen yet, so its size hint stands in for its real size.
    const QSize size = menu->sizeHint();
    if (screen) {
        const QRect area = screen->geometry();
        double x = global.x(), y = global.y();
        LMenuPopUpClampPoint(area.x(), area.y(), area.width(), area.height(), size.width(), size.height(), &x, &y);
        global = QPoint(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
    }
    // The window comes to the front before the menu opens, except at the modal level, where the
    // stacking and the active window stay as they are.
    if (!LWindowIsAtModalLevel(window)) {
        top->raise();
        top->activateWindow();
    }
    // Items send their command to the recorded pop-up window while the menu runs.
    LMenuSetCurrentPopupMenuWindow(window);
    // Must be set before exec, which returns only when the menu has closed, and cleared after it:
    // left set, it would turn away further pop-ups for as long as this menu object exists.
    gRunningMenu = menu;
    menu->exec(global);
    gRunningMenu = nullptr;
    LMenuSetCurrentPopupMenuWindow(nullptr);
}

}  // namespace

void LMenuPopUp(QMenu* menu, LWindow* window, LNativeView* native, bool screenCoordinates, std::int32_t x,
                std::int32_t y) {
    QWidget* windowView = LWindowViewWidget(window);
    // A top-level widget has no windowHandle until its native window is created, so a window that
    // was never brought up gets no menu.
    if (!menu || !windowView || !windowView->window()->windowHandle() || gRunningMenu) return;
    QPoint global(x, y);
    if (!screenCoordinates) {
        QWidget* view = native ? LQtWidget(native) : windowView;
        global = view->mapToGlobal(QPoint(x, y));
    }
    RunMenu(menu, window, global);
}

void LMenuPopUpAtMouse(LWindow* window, QMenu* menu, bool rightAlign) {
    QWidget* windowView = LWindowViewWidget(window);
    if (!menu || !windowView || !windowView->window()->windowHandle() || gRunningMenu) return;
    QPoint global = QCursor::pos();
    // With the mouse at 500 and a menu 180 wide, the menu is asked for at 320; RunMenu may still
    // move it to keep it on screen.
    if (rightAlign) global.rx() -= menu->sizeHint().width();
    RunMenu(menu, window, global);
}

// --- Static texts and inputs ---------------------------------------------------

namespace {

// A new static text in a dark window: white on the window's dark background.
void DarkenNewText(LWindow* window, LNativeView* label) {
    LRGBColor background;
    LDarkThemeBackgroundColor(&background);
    LTextStaticSetDarkColors(window, label, kLDarkText, LGuiSolidBrush(LGuiColorAlpha{background, 255}));
}

}  // namespace

LNativeView* LTextStaticCreate(LWindow* window, std::int32_t id, const char* text, const LTextStaticFormat& format,
                               std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    QWidget* view = LWindowViewWidget(window);
    if (!view) return nullptr;
    auto* label = LCocoaTextStaticImpl::StaticWithString(text, LBackingAlignedRect(x, y, width, height), window, view);
    label->SetTag(id);
    // A negative answer means no alignment to apply: the label keeps the one it was made with.
    if (const int alignment = LTextAlignmentOfFormat(format.alignment); alignment >= 0)
        label->SetTextAlignment(alignment);
    // Any ellipsis value other than 1 or 2 leaves the line break mode as created.
    if (format.ellipsis == 1) label->SetLineBreakMode(kLLineBreakTruncatingMiddle);
    if (format.ellipsis == 2) label->SetLineBreakMode(kLLineBreakTruncatingTail);
    DarkenNewText(window, LNativeViewOf(label));
    return LNativeViewOf(label);
}

LNativeView* LTextStaticCreateForLayout(LWindow* window, std::int32_t id, const char* text,
                                        const LTextStaticFormat& format) {
    if (!window) return nullptr;
    // The caller's format is constant, so the alignment is dropped in a copy, while the ellipsis
    // setting is passed on.
    LTextStaticFormat unaligned = format;
    unaligned.alignment = -1;
    // Adding 0.5 before the cut rounds to the nearest point: a dialogUnitY of 16 gives 19.68, so
    // the height is 20. The width of 8 and the place at -300 only serve until layout sets the real
    // rectangle.
    const auto height = static_cast<std::int32_t>(window->dialogUnitY * 1.23 + 0.5);
    return LTextStaticCreate(window, id, text, unaligned, 0, -300, 8, height);
}

LNativeView* LTextStaticCreateInView(LWindow* window, LNativeView* parent, std::int32_t id, const char* text,
                                     std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    QWidget* holder = LQtWidget(parent);
    if (!window || !holder) return nullptr;
    auto* label = LCocoaTextStaticImpl::StaticWithString(text, LBackingAlignedRect(x, y, width, height), window, holder);
    label->SetTag(id);
    // There is no format argument here, so a text that is too long is cut at the end and the
    // alignment stays as created.
    label->SetLineBreakMode(kLLineBreakTruncatingTail);
    DarkenNewText(window, LNativeViewOf(label));
    return LNativeViewOf(label);
}

void LTextStaticSetBackgroundColor(LWindow* window, std::int32_t id, const LGuiColorAlpha& color) {
    auto* label = LFindControl<LCocoaTextStaticImpl>(window, id);
    if (!label) return;
    // Alpha acts as a switch only: 0 turns the fill off, and any other value paints the colour
    // fully opaque.
    label->setAutoFillBackground(color.alpha != 0);
    QPalette palette = label->palette();
    // Colour components have 16 bits and QColor takes 8, so the high byte is used: 65535 becomes
    // 255.
    palette.setColor(QPalette::Window, QColor(color.rgb.red >> 8, color.rgb.green >> 8, color.rgb.blue >> 8));
    label->setPalette(palette);
    // The temporary byte array lives until the end of this statement, so its pointer stays valid
    // throughout SetText.
    label->SetText(label->text().toUtf8().constData());
}

LNativeView* LTextInputCreate(LWindow* window, std::int32_t id, const LTextInputFormat& format, std::int32_t x,
                              std::int32_t y, std::int32_t width) {
    QWidget* view = LWindowViewWidget(window);
    if (!view) return nullptr;
    const QRect rect = LBackingAlignedRect(x, y, width, 21);
    // Held by the base class so that the tag, alignment and flags below are set once for both
    // kinds of input.
    LCocoaTextFieldBase* input = nullptr;
    if (format.password) input = new LCocoaTextInputPasswdImpl(rect, window, view);
    else input = new LCocoaTextInputImpl(rect, window, view);
    input->SetTag(id);
    if (const int alignment = LTextAlignmentOfFormat(format.alignment); alignment >= 0)
        input->SetTextAlignment(alignment);
    if (format.numbersOnly) input->SetNumberOnly();
    if (format.readOnly) input->SetReadOnlyFlag(true);
    input->show();
    // The theme call receives only the id, so the tag must already be set and the input already be
    // in the window's view.
    if (LWindowWantsDarkControls(window)) LTextInputEnableDarkTheme(window, id);
    return LNativeViewOf(input);
}

// --- Texts of controls -----------------------------------------------------------

void LControlGetCaption(LWindow* window, std::int32_t id, char* buffer) {
    if (!buffer) return;
    *buffer = 0;
    QWidget* control = nullptr;
    // The first class that fits leaves its control in the pointer and ends the chain; if none
    // fits, the buffer stays the empty string written above.
    if (!(control = LFindControl<LCocoaTextStaticImpl>(window, id)) &&
        !(control = LFindControl<LCocoaHyperLinkImpl>(window, id)) &&
        !(control = LFindControl<LCocoaButtonImpl>(window, id)))
        return;
    CopyOut(LViewTraits::Of(control)->GetLWindowText(), buffer, kLShortStringSize);
}

void LControlGetCaptionLong(LWindow* window, std::int32_t id, LStringLongTemplate<char>* text) {
    if (!text) return;
    QWidget* control = nullptr;
    if (!(control = LFindControl<LCocoaTextStaticImpl>(window, id)) &&
        !(control = LFindControl<LCocoaHyperLinkImpl>(window, id)) &&
        !(control = LFindControl<LCocoaButtonImpl>(window, id)))
        return;
    *text = LViewTraits::Of(control)->GetLWindowText().c_str();
}

char* LControlGetTextBuffer(LWindow* window, std::int32_t id, char* buffer, std::size_t size) {
    if (!buffer || size == 0) return nullptr;
    *buffer = 0;
    // Edit views are handled apart because TextFieldText does not know their class.
    if (LCocoaEditViewImpl* edit = LGetEditViewImpl(window, id)) {
        edit->getText(buffer, size);
        return buffer;
    }
    std::string text;
    // Null tells the caller that no such text exists, while an empty text returns the buffer; in
    // both cases the buffer holds a valid empty string.
    if (!TextFieldText(window, id, &text)) return nullptr;
    CopyOut(text, buffer, size);
    return buffer;
}

// Having no return value, this gives an empty text both for a missing control and for an empty
// one; LControlGetTextBuffer tells the two apart.
void LControlGetTextLong(LWindow* window, std::int32_t id, LStringLongTemplate<char>* text) {
    if (!text) return;
    *text = "";
    if (LCocoaEditViewImpl* edit = LGetEditViewImpl(window, id)) {
        edit->getTextLong(text);
        return;
    }
    std::string value;
    if (TextFieldText(window, id, &value)) *text = value.c_str();
}

char* LControlGetText(LWindow* window, std::int32_t id, char* buffer) {
    return LControlGetTextBuffer(window, id, buffer, kLShortStringSize);
}

// --- Message boxes ---------------------------------------------------------------

// Without a window (or before it has a view) the box is the program's own,
// shown over whatever modal window is up.
void LWindowShowAlert(LWindow* window, const char* message, const char* caption, std::int64_t style) {
    LMessageBoxParams params;
    params.Init(window ? window->view : nullptr, message ? message : "", caption ? caption : "");
    params.alertStyle = style;
    LMessageBox(params);
}

void LWindowShowError(LWindow* window, const char* message) {
    LWindowShowAlert(window, message, "Tessary", kLAlertStyleCritical);
}

void LWindowShowMessage(LWindow* window, const char* message, const char* caption) {
    LWindowShowAlert(window, message, caption, kLAlertStyleInformational);
}

// --- Command links ---------------------------------------------------------------

LNativeView* LCommandLinkButtonCreate(LWindow* window, std::int32_t id, const char* title, const char* note) {
    // The rectangle is only a start; once the link exists, LCommandLinkButtonGetIdealSize can tell
    // the size it needs.
    return LCommandLinkCreate(window, id, title, note, 0, 0, 500, 30);
}

void LCommandLinkButtonGetIdealSize(LWindow* window, std::int32_t id, std::int32_t* width, std::int32_t* height) {
    if (width) *width = 0;
    if (height) *height = 0;
    auto* host = LFindControl<LCocoaCommandLinkButton>(window, id);
    // Measuring needs both pointers: when one is null, the other keeps the 0 written above.
    if (!host || !host->CmdLinkBtn() || !width || !height) return;
    host->CmdLinkBtn()->GetIdealSize(width, height);
}
