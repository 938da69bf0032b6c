/*
 * Looks up a control by its window and id and then reads or changes the widget behind it: text,
 * enabled state, stacking, font, selection and size. The lookup runs afresh on every call, so no
 * widget pointer is kept between calls. When the control is missing, setters do nothing and
 * queries answer false or 0, but the text measuring functions fall back to the label font. Qt
 * measures in points, so sizes taken from a widget are multiplied by the window's backing scale
 * before they are returned as pixels. The last two functions take views directly and work in plain
 * points.
 */
#include "platform/cocoa/controls/LControlAccess.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetricsF>
#include <QStyle>
#include <algorithm>
#include <cmath>
#include <string>

#include "graphics/qt/LDisplayText.h"
#include "graphics/qt/LQtGraphicsHandles.h"
#include "platform/cocoa/controls/LCocoaTextFields.h"
#include "platform/cocoa/controls/LCommandLinkButton.h"
#include "platform/cocoa/controls/LControlBasics.h"
#include "platform/cocoa/controls/LControlFunctions.h"
#include "platform/cocoa/controls/LControlLookup.h"
#include "platform/cocoa/controls/LControlTextFunctions.h"
#include "platform/cocoa/controls/LDarkThemeViews.h"
#include "platform/cocoa/controls/LViewServices.h"
#include "platform/cocoa/controls/LWindowBinding.h"
#include "platform/cocoa/desktop/LCocoaEditViewImpl.h"
#include "platform/cocoa/desktop/LEditView.h"
#include "platform/qt/LViewTraits.h"

namespace {

// A null window or one without a view gives null, so callers pass their window on untested and
// check just the result.
QWidget* Control(LWindow* window, std::int32_t id) {
    return window && window->view ? LQtWidget(LFindControlView(window->view, id)) : nullptr;
}

}  // namespace

// --- Window operations by id ----------------------------------------------------

void LWindow::SetControlText(std::int32_t id, const char* text) {
    // The edit view is tried first and ends the call, so the text is not set a second time through
    // the traits. Null text clears the control on both paths.
    if (LCocoaEditViewImpl* edit = LGetEditViewImpl(this, id)) {
        edit->setText(text ? text : "");
        return;
    }
    if (LViewTraits* traits = LViewTraits::Of(Control(this, id))) traits->SetLWindowText(text ? text : "");
}

// The buffer needs room for kLShortStringSize bytes, because that is the limit handed to the title
// path.
void LWindow::GetControlText(std::int32_t id, char* textBuffer) {
    if (!textBuffer) return;
    // Edit views and text fields answer through the text function; other
    // controls (buttons, pull-down lists) give their title.
    if (LControlGetText(this, id, textBuffer)) return;
    if (LViewTraits* traits = LViewTraits::Of(Control(this, id))) traits->GetLWindowText(textBuffer, kLShortStringSize);
}

std::int32_t LWindow::GetButtonWidth(std::int32_t id) {
    auto* button = dynamic_cast<QAbstractButton*>(Control(this, id));
    if (!button) return 0;
    // The toolkit's own measure of the button: its label with the frame and
    // margins its style draws around it.
    button->ensurePolished();
    // Rounding up keeps a fraction of a pixel from being cut off: 61 points at a scale of 1.5 are
    // 91.5, answered as 92. Polishing has to come before the hint, since the style may still
    // change the button's font.
    return static_cast<std::int32_t>(std::ceil(button->sizeHint().width() * LWindowBackingScale(this)));
}

// --- Any control ------------------------------------------------------------------

void LControlSetEnabled(LWindow* window, std::int32_t id, bool enabled) {
    if (QWidget* control = Control(window, id)) LViewSetEnabled(LNativeViewOf(control), enabled);
}

bool LControlIsEnabled(LWindow* window, std::int32_t id) {
    QWidget* control = Control(window, id);
    return control && LViewIsEnabled(LNativeViewOf(control));
}

bool LControlIsShown(LWindow* window, std::int32_t id) {
    QWidget* control = Control(window, id);
    // A control without a parent counts as not shown, whatever its own hidden state.
    return control && control->parentWidget() && !LWidgetHiddenOrHasHiddenAncestor(control);
}

// Raising and lowering change the order among widgets of the same parent, not across the whole
// window.
void LControlBringToFront(LWindow* window, std::int32_t id) {
    if (QWidget* control = Control(window, id)) control->raise();
}

void LControlSendToBack(LWindow* window, std::int32_t id) {
    if (QWidget* control = Control(window, id)) control->lower();
}

void LViewSetControlFont(LNativeView* view, double factor, bool bold) {
    // LControlSetFontScale passes its lookup result on untested and relies on this check when the
    // control is missing.
    if (!LQtWidget(view)) return;
    // The view's own family at the factor of the system size, in the
    // window's pixels; set back through the font setter, which takes pixels.
    LGuiFont current;
    LViewGetFontSpec(view, &current);
    LShortString family;
    current.GetFamilyName(family);
    LGuiFont font;
    // The factor applies to the fixed system size, not to the view's present size, so setting 1.25
    // twice does not compound. Italic is carried over, while bold is replaced by the argument.
    font.Create(family.c_str(), bold, current.IsItalic(), 0,
                static_cast<float>(kLSystemFontSize * factor * LViewGetBackingScale(view)));
    LViewSetFont(nullptr, view, font);
}

void LControlSetFontScale(LWindow* window, std::int32_t id, double factor, bool bold) {
    LViewSetControlFont(LNativeViewOf(Control(window, id)), factor, bold);
}

void LControlSetPrompt(LWindow* window, std::int32_t id, const char* prompt) {
    if (auto* input = LFindControl<LCocoaTextInputImpl>(window, id)) input->SetPrompt(prompt ? prompt : "");
}

void LControlSelectAllText(LWindow* window, std::int32_t id) {
    if (auto* field = LFindControl<LCocoaTextFieldBase>(window, id)) {
        field->selectAll();
        return;
    }
    if (LCocoaEditViewImpl* edit = LGetEditViewImpl(window, id)) edit->selectAll();
}

// --- Measuring ----------------------------------------------------------------------

std::int32_t LControlMeasureText(LWindow* window, std::int32_t id, const char* text) {
    // A missing control measures in the label font.
    return LControlGetTextWidth(window, Control(window, id) ? id : 0, text);
}

std::int32_t LControlMeasureTextHeight(LWindow* window, std::int32_t id, const char* text, std::int32_t width) {
    QWidget* control = id > 0 ? Control(window, id) : nullptr;
    if (!control) return LWindowMeasureLabelText(window, text, width);
    // The control's own font, at its size in points.
    const QFont& own = control->font();
    LGuiFont font;
    // QFont answers -1 for the pixel size of a font that was set in points, and the point size is
    // taken then.
    font.Create(own.family().toUtf8().constData(), own.bold(), own.italic(), 0,
                static_cast<float>(own.pixelSize() > 0 ? own.pixelSize() : own.pointSizeF()));
    return LWindowGetTextHeight(window, font, text, width);
}

std::int32_t LControlMeasureWidestRun(LWindow* window, std::int32_t id, const char* text) {
    QWidget* control = id > 0 ? Control(window, id) : nullptr;
    // Word wrapping breaks between words but not inside them, so at a width of 1 "Save all files"
    // takes three lines and the box grows to its widest word.
    const QFontMetricsF metrics(control ? control->font() : LLabelQFont());
    // Wrapped at every chance it has, the text is as wide as its widest run.
    const QRectF bounds =
        metrics.boundingRect(QRectF(0, 0, 1, 1e6), Qt::TextWordWrap, LDisplayText(text));
    return LPointsUpToPixels(bounds.width(), LWindowBackingScale(window));
}

void LControlGetFontMetrics(LWindow* window, std::int32_t id, std::int32_t* ascent, std::int32_t* descent) {
    // Both results are cleared before the lookup, so a missing control leaves zeros instead of the
    // caller's old values.
    if (ascent) *ascent = 0;
    if (descent) *descent = 0;
    QWidget* control = Control(window, id);
    if (!control) return;
    // For an edit control the metrics come from the edit view's font, which need not be the font
    // of the widget found by id.
    if (LCocoaEditViewImpl* edit = LGetEditViewImpl(window, id)) control = edit;
    const QFontMetricsF metrics(control->font());
    const double scale = LWindowBackingScale(window);
    if (ascent) *ascent = LPointsUpToPixels(std::fabs(metrics.ascent()), scale);
    if (descent) *descent = LPointsUpToPixels(std::fabs(metrics.descent()), scale);
}

void LControlGetPreferredSize(LWindow* window, std::int32_t id, std::int32_t* width, std::int32_t* height) {
    if (width) *width = 0;
    if (height) *height = 0;
    QWidget* control = Control(window, id);
    if (!control) return;
    // A command link answers in pixels already, so it returns before the conversion below, which
    // would scale its size twice.
    if (LCommandLinkOf(LNativeViewOf(control))) {
        LCommandLinkButtonGetIdealSize(window, id, width, height);
        return;
    }
    const QSize size = control->sizeHint();
    const double scale = LWindowBackingScale(window);
    // A widget with no preferred size hints -1 by -1, which becomes 0 here.
    if (width) *width = LPointsUpToPixels(std::max(0, size.width()), scale);
    if (height) *height = LPointsUpToPixels(std::max(0, size.height()), scale);
}

std::int32_t LControlScrollerWidth(LWindow* window) {
    const int points = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // Adding 0.5 rounds to the nearest pixel: 15 points at a scale of 1.5 are 22.5, answered as
    // 23.
    return static_cast<std::int32_t>(points * LWindowBackingScale(window) + 0.5);
}

// --- Views in other views --------------------------------------------------------------

void LViewSetFramePoints(LNativeView* view, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    if (QWidget* widget = LQtWidget(view)) widget->setGeometry(x, y, width, height);
}

void LViewMoveInto(LNativeView* view, LNativeView* parent, std::int32_t x, std::int32_t y) {
    QWidget* widget = LQtWidget(view);
    QWidget* holder = LQtWidget(parent);
    if (!widget || !holder) return;
    // Changing the parent hides the widget and resets its position, so the move and the show must
    // follow it. The new parent then owns the widget and deletes it with itself. With the parent
    // unchanged this step is skipped, but a hidden widget is still shown.
    if (widget->parentWidget() != holder) widget->setParent(holder);
    widget->move(x, y);
    widget->show();
}
