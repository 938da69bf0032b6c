/*
 * Builds buttons, radio groups, group boxes, separators and image controls as Qt widgets in a
 * window's view, and later finds them again by window and id to change or measure them. Most
 * creators make the widget, set its type and image position, and end in Done, which applies the
 * dark theme and turns the widget into the handle the caller gets. No control is remembered here:
 * the id put on the widget is what Find searches for, and the window's content view holds the
 * radio group that new radio buttons join. A control must therefore exist before it can be made
 * the default or cancel button.
 */
#include "platform/cocoa/controls/LButtonFunctions.h"

#include <QFontMetricsF>
#include <cmath>
#include <cstring>

#include "graphics/qt/LQtGraphicsHandles.h"
#include "platform/cocoa/controls/LCocoaButtonBoxes.h"
#include "platform/cocoa/controls/LCocoaButtonImpl.h"
#include "platform/cocoa/controls/LCocoaWindowContentView.h"
#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LControlLookup.h"
#include "platform/cocoa/controls/LDarkThemeViews.h"
#include "platform/cocoa/controls/LWindowFunctions.h"
#include "platform/qt/LQtViews.h"
#include "ui/framework/LDarkTheme.h"
#include "ui/framework/LWindow.h"
#include "graphics/qt/LDisplayText.h"

namespace {

// The starting rectangle of controls whose caller gives no position.
const QRect& kLayoutRect = kLControlLayoutRect;

QWidget* WindowView(LWindow* window) { return LWindowViewWidget(window); }

template <typename T>
T* Find(LWindow* window, std::int32_t id) {
    return LFindControl<T>(window, id);
}

bool DarkStepWanted(LWindow* window) { return LWindowWantsDarkControls(window); }

// Only turns the dark theme on; in a window that does not want it the control is left as it was
// built.
void DarkStep(LWindow* window, QWidget* control) {
    if (DarkStepWanted(window)) LViewEnableDarkTheme(LNativeViewOf(control), true);
}

QRect Aligned(double x, double y, double width, double height) { return LBackingAlignedRect(x, y, width, height); }

// Reads the button's tag and title, so both must be set before the call, as MakeButton does. The
// help command's tag wins over checkButton: such a button gets the help type whatever the format
// says.
void ApplyFormat(LCocoaButtonImpl* button, const LButtonFormat& format) {
    if (button->Tag() == kLCommandHelp) button->SetTypeHelpButton();
    else if (format.checkButton) button->SetTypeCheckButton();
    else button->SetTypeCoolButton();
    const bool hasImage = format.imageMode == 1 || format.imageMode == 2;
    // Without an image only placement 0 differs, giving left-aligned text; 1 and 2 both end as a
    // plain title. The default format (imageMode 0, textPlacement 1) takes this path to
    // kLImageNone.
    if (!hasImage) {
        if (format.textPlacement == 0) button->SetTextAlignmentLeft();
        else button->SetImagePosition(kLImageNone);
        return;
    }
    // An empty title overrides textPlacement, so the image stands alone and no room is kept for
    // text.
    if (button->text().isEmpty()) {
        button->SetImagePosition(kLImageOnly);
    } else if (format.textPlacement == 2) {
        button->SetTextBelowImage();
    } else {
        // Placement 0 gets both calls, left-aligned text and then the image at its left; placement
        // 1 gets only the image position.
        if (format.textPlacement == 0) button->SetTextAlignmentLeft();
        button->SetImagePosition(kLImageLeft);
    }
}

// Answers null when the window has no view, and the creators pass that on. The text goes in here
// because ApplyFormat later checks whether it is empty.
LCocoaButtonImpl* MakeButton(LWindow* window, std::int32_t id, const char* text, const QRect& rect) {
    QWidget* view = WindowView(window);
    if (!view) return nullptr;
    auto* button = new LCocoaButtonImpl(rect, window, view);
    button->SetID(id);
    button->SetText(text);
    return button;
}

LCocoaButtonImpl* MakeCool(LWindow* window, std::int32_t id, const char* text) {
    QWidget* view = WindowView(window);
    if (!view) return nullptr;
    LCocoaButtonImpl* button = LCocoaButtonImpl::CoolButton(id, window, view);
    button->SetText(text);
    return button;
}

// Lets a null control through as null, so a creator may hand over the result of MakeCool
// unchecked.
LNativeView* Done(LWindow* window, QWidget* control) {
    if (!control) return nullptr;
    DarkStep(window, control);
    return LNativeViewOf(control);
}

}  // namespace

LNativeView* LButtonCreate(LWindow* window, std::int32_t id, const char* text, const LButtonFormat& format,
                           std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    double left = x, top = y, w = width, h = height;
    // In a light window the frame grows around the requested rectangle while the top stays put: x
    // 10, y 20, 80 by 21 becomes x 8, y 20, 84 by 25. In a dark one the rectangle is used as
    // requested, before alignment.
    if (!DarkStepWanted(window)) {
        // The native bezel's inset around the visible button.
        w += 4;
        h += 4;
        left -= 2;
    }
    LCocoaButtonImpl* button = MakeButton(window, id, text, Aligned(left, top, w, h));
    if (!button) return nullptr;
    ApplyFormat(button, format);
    return Done(window, button);
}

LNativeView* LButtonCreateForLayout(LWindow* window, std::int32_t id, const char* text, const LButtonFormat& format) {
    LCocoaButtonImpl* button = MakeButton(window, id, text, kLayoutRect);
    if (!button) return nullptr;
    ApplyFormat(button, format);
    return Done(window, button);
}

LNativeView* LButtonCreatePush(LWindow* window, std::int32_t id, const char* text, std::int32_t x, std::int32_t y,
                               std::int32_t width, std::int32_t height) {
    LNativeView* view = LButtonCreate(window, id, text, LButtonFormat{}, x, y, width, height);
    // Runs after ApplyFormat, so the push type replaces the one chosen from the default format.
    if (auto* button = dynamic_cast<LCocoaButtonImpl*>(LQtWidget(view))) button->SetTypePushButton();
    return view;
}

LNativeView* LButtonCreateOK(LWindow* window, std::int32_t x, std::int32_t y, std::int32_t width, const char* text) {
    LNativeView* view = LButtonCreatePush(window, kLCommandOK, text, x, y, width, 21);
    // Looks the button up by its id, so it has to follow the creation. It does nothing if the
    // creation failed.
    LButtonSetDefault(window, kLCommandOK);
    return view;
}

LNativeView* LButtonCreateStandardOK(LWindow* window, std::int32_t x, std::int32_t y, std::int32_t width) {
    return LButtonCreateOK(window, x, y, width, "OK");
}

LNativeView* LButtonCreateCancel(LWindow* window, std::int32_t x, std::int32_t y, std::int32_t width) {
    return LButtonCreateCancelWithText(window, x, y, width, "Cancel");
}

LNativeView* LButtonCreateCancelWithText(LWindow* window, std::int32_t x, std::int32_t y, std::int32_t width,
                                         const char* text) {
    LNativeView* view = LButtonCreatePush(window, kLCommandCancel, text, x, y, width, 21);
    LButtonSetCancel(window, kLCommandCancel);
    return view;
}

LNativeView* LButtonCreateHelp(LWindow* window, std::int32_t x, std::int32_t y) {
    // The id alone makes this a help button: ApplyFormat recognises the command and ignores the
    // empty title.
    return LButtonCreate(window, kLCommandHelp, "", LButtonFormat{}, x, y, 21, 21);
}

// Both buttons start with the default format, hence as cool buttons; LButtonSetDefault and
// LButtonSetCancel then find them by id and make them push buttons with their keys.
void LButtonCreateOKCancelForLayout(LWindow* window, const char* okText) {
    LButtonCreateForLayout(window, kLCommandOK, okText, LButtonFormat{});
    LButtonSetDefault(window, kLCommandOK);
    LButtonCreateForLayout(window, kLCommandCancel, "Cancel", LButtonFormat{});
    LButtonSetCancel(window, kLCommandCancel);
}

void LButtonCreateDialogButtonsForLayout(LWindow* window) {
    LButtonCreateOKCancelForLayout(window, "OK");
    LButtonCreateForLayout(window, kLCommandHelp, "", LButtonFormat{});
}

void LButtonSetCancel(LWindow* window, std::int32_t id) {
    if (LCocoaButtonImpl* button = Find<LCocoaButtonImpl>(window, id)) {
        // Octal 33 is character 27, Escape.
        button->SetKeyEquivalent("\033");
        button->SetTypePushButton();
    }
}

void LButtonSetDefault(LWindow* window, std::int32_t id) {
    if (LCocoaButtonImpl* button = Find<LCocoaButtonImpl>(window, id)) {
        // The carriage return stands for the Return key.
        button->SetKeyEquivalent("\r");
        button->SetTypePushButton();
    }
}

void LButtonSetImageResource(LWindow* window, std::int32_t id, int resource) {
    if (LCocoaButtonImpl* button = Find<LCocoaButtonImpl>(window, id)) button->SetImageWithResourceID(resource);
}

LNativeView* LButtonCreateCoolText(LWindow* window, std::int32_t id, const char* text) {
    LCocoaButtonImpl* button = MakeCool(window, id, text);
    if (button) button->SetImagePosition(kLImageNone);
    return Done(window, button);
}

LNativeView* LButtonCreateCoolImage(LWindow* window, std::int32_t id) {
    LCocoaButtonImpl* button = MakeCool(window, id, "");
    if (button) button->SetImagePosition(kLImageOnly);
    return Done(window, button);
}

LNativeView* LButtonCreateCool(LWindow* window, std::int32_t id, const char* text) {
    LCocoaButtonImpl* button = MakeCool(window, id, text);
    // Checked here, unlike in the other cool creators, because the button is used again after
    // Done.
    if (!button) return nullptr;
    button->SetTextAlignmentLeft();
    button->SetImagePosition(kLImageLeft);
    LNativeView* view = Done(window, button);
    // Has to come after Done, which may have switched the dark theme on: asked earlier, the button
    // would still count as light and get black text in a dark window.
    if (!button->IsDarkThemeEnabled()) button->SetTextColor(QColor(0, 0, 0));
    return view;
}

LNativeView* LButtonCreateCoolTextBelow(LWindow* window, std::int32_t id, const char* text) {
    LCocoaButtonImpl* button = MakeCool(window, id, text);
    if (button) button->SetTextBelowImage();
    return Done(window, button);
}

LNativeView* LButtonCreateCheckBox(LWindow* window, std::int32_t id, const char* text, std::int32_t x,
                                   std::int32_t y, std::int32_t width, std::int32_t height) {
    // The rectangle is used as given, with neither the bezel inset nor the pixel alignment of
    // LButtonCreate.
    LCocoaButtonImpl* button = MakeButton(window, id, text, QRect(x, y, width, height));
    if (!button) return nullptr;
    button->SetTypeCheckBox();
    button->SetTextAlignmentLeft();
    return Done(window, button);
}

LNativeView* LButtonCreateRadio(LWindow* window, std::int32_t id, const char* text, std::int32_t x, std::int32_t y,
                                std::int32_t width, std::int32_t height) {
    // Only a content view can hold a current radio group, so a window with another kind of view
    // gets no radio button.
    auto* content = dynamic_cast<LCocoaWindowContentView*>(WindowView(window));
    if (!content) return nullptr;
    if (!content->CurrentRadioButtonGroup()) LRadioButtonGroupCreate(window);
    // Asked again because LRadioButtonGroupCreate stores the new group in the content view.
    QWidget* group = content->CurrentRadioButtonGroup();
    if (!group) return nullptr;
    // The button's parent is the group, not the window's view. The group is created over the
    // view's whole rectangle from (0, 0), so the same x and y fit both.
    LCocoaButtonImpl* button = LCocoaButtonImpl::RadioButton(id, QRect(x, y, width, height), window, text, group);
    return Done(window, button);
}

LNativeView* LButtonCreateRadioForLayout(LWindow* window, std::int32_t id, const char* text) {
    return LButtonCreateRadio(window, id, text, kLayoutRect.x(), kLayoutRect.y(), kLayoutRect.width(),
                              kLayoutRect.height());
}

LNativeView* LButtonCreateRadioInNewGroup(LWindow* window, std::int32_t id, const char* text) {
    // The new group stays current, so radio buttons made after this one join it too, until another
    // group is started.
    LRadioButtonGroupCreate(window);
    return LButtonCreateRadioForLayout(window, id, text);
}

LNativeView* LRadioButtonGroupCreate(LWindow* window) {
    auto* content = dynamic_cast<LCocoaWindowContentView*>(WindowView(window));
    if (!content) return nullptr;
    auto* group = new LCocoaRadioButtonGroupImpl(content->rect(), content);
    group->SetTag(-1);
    // The group lies over the other controls in the view; its mask, limited to the radio buttons'
    // area, lets clicks elsewhere reach them.
    group->raise();
    // An earlier group stays in the view with its buttons; only radio buttons made from now on go
    // to this one.
    content->SetCurrentRadioButtonGroup(group);
    return LNativeViewOf(group);
}

LNativeView* LGroupCreateInRect(LWindow* window, std::int32_t id, const char* title, std::int32_t x, std::int32_t y,
                                std::int32_t width, std::int32_t height) {
    QWidget* view = WindowView(window);
    if (!view) return nullptr;
    auto* box = new LCocoaGroupImpl(Aligned(x, y, width, height), title, view);
    box->SetTag(id);
    // Sent to the bottom so that it does not cover controls made before it.
    box->lower();
    DarkStep(window, box);
    // Radio buttons after a group box form a group of their own.
    LRadioButtonGroupCreate(window);
    return LNativeViewOf(box);
}

LNativeView* LGroupCreate(LWindow* window, std::int32_t id, const char* title, std::int32_t, std::int32_t x,
                          std::int32_t y, std::int32_t width, std::int32_t height) {
    return LGroupCreateInRect(window, id, title, x, y, width, height);
}

void LGroupSetTitle(LWindow* window, std::int32_t id, const char* title) {
    if (auto* box = Find<LCocoaGroupImpl>(window, id)) box->SetTitle(title);
}

LNativeView* LSeparatorCreate(LWindow* window, std::int32_t id, std::int32_t x, std::int32_t y, std::int32_t width) {
    QWidget* view = WindowView(window);
    if (!view) return nullptr;
    auto* separator = new LCocoaSeparatorImpl(Aligned(x, y, width, 1), view);
    separator->SetTag(id);
    return Done(window, separator);
}

LNativeView* LImageControlCreate(LWindow* window, std::int32_t id, std::int32_t x, std::int32_t y,
                                 std::int32_t width, std::int32_t height) {
    QWidget* view = WindowView(window);
    if (!view) return nullptr;
    auto* image = new LCocoaImageControlImpl(QRect(x, y, width, height), view);
    image->SetTag(id);
    // Returned without the dark step; the image control paints the same in both themes.
    return LNativeViewOf(image);
}

void LButtonGetText(LWindow* window, std::int32_t id, char* buffer) {
    if (!buffer) return;
    // Emptied before the lookup, so a missing button leaves an empty string and not the caller's
    // old bytes.
    buffer[0] = '\0';
    if (LCocoaButtonImpl* button = Find<LCocoaButtonImpl>(window, id)) button->GetText(buffer);
}

std::int32_t LButtonGetIdealWidth(LWindow* window, const char* text) {
    QWidget* view = WindowView(window);
    // A probe without window or parent, never shown, that exists only to be measured as a push
    // button.
    LCocoaButtonImpl probe(QRect(), nullptr, nullptr);
    probe.SetTypePushButton();
    probe.SetText(text);
    // The size hint is in points and is multiplied up to pixels: 71 points at scale 2 give 142.
    // Without a view the scale is 1.
    const double scale = view ? view->devicePixelRatioF() : 1.0;
    return static_cast<std::int32_t>(std::lround(probe.sizeHint().width()) * scale);
}

std::int32_t LButtonGetFittingWidth(LWindow* window, std::int32_t id) {
    LCocoaButtonImpl* button = Find<LCocoaButtonImpl>(window, id);
    if (!button) return 0;
    // Rounded after scaling: 71 points at a ratio of 1.5 are 106.5, answered as 107.
    return static_cast<std::int32_t>(std::lround(button->FittingWidth() * button->devicePixelRatioF()));
}

std::int32_t LWindowMeasureLabelTextPadded(LWindow* window, const char* text) {
    if (!window) return 0;
    QWidget* view = WindowView(window);
    const double scale = view ? view->devicePixelRatioF() : 1.0;
    const QFontMetricsF metrics(LSystemQFont(kLSystemFontSize, false, false));
    // Scaled first, then rounded up, so a fraction of a pixel does not cut the text: 50.3 points
    // at scale 2 are 100.6, hence 101. With a dialogUnitX of 1.75 the padding is 5.25, rounded to
    // 5, and the answer is 106. The padding is not multiplied by the scale.
    const double label = std::ceil(metrics.horizontalAdvance(LDisplayText(text)) * scale);
    return static_cast<std::int32_t>(label + std::lround(3 * window->dialogUnitX));
}
