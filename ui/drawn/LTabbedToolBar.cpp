/*
 * Runs a drawn tab strip with a row of buttons under it, a help button and a strip of share icons,
 * all inside one view. LTabbedToolBar is a thin handle that owns an LTabbedToolBarPrivate and
 * forwards to it; Construct must come before Create, which builds the tabs from a table and
 * attaches the view. Mouse handlers only change flags on tabs and buttons and invalidate areas,
 * then send or post command numbers to the parent window. Buttons that do not fit are offered in
 * an overflow menu. Most drawing and hit areas rest on the sizes set by ComputeMetrics, so it runs
 * before anything that reads them.
 */
#include "ui/drawn/LTabbedToolBar.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "foundation/text/LUtf.h"
#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LPaintControlViews.h"
#include "platform/cocoa/controls/LViewServices.h"
#include "platform/cocoa/controls/LWindowFunctions.h"
#include "platform/cocoa/controls/LWindowTooltip.h"
#include "ui/framework/LDarkTheme.h"
#include "ui/framework/LPixelRounding.h"
#include "ui/framework/LWindow.h"

namespace {

// How long a button that acts on the press keeps its pressed look before pressResetTimer clears
// it.
constexpr std::int64_t kPressResetMs = 300;
constexpr std::uint32_t kMenuReopenGapMs = 2;

// When the last overflow menu closed (milliseconds, wrapping in 32 bits);
// shared by every tool bar.
std::uint32_t theLastMenuClosed = 0;

// The cast keeps the low 32 bits, so values wrap. Callers must compare times by unsigned
// subtraction, which stays right across a wrap, and never with a plain less-than. The steady clock
// does not jump when the system time is set.
std::uint32_t NowMs() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

}  // namespace

// Turns the kind number of a button table into style bits, which the mouse code tests one by one.
// Kind 8, for example, gives check, radio and split together: a click selects it within its tab
// and its right part opens a drop-down. An unlisted kind becomes a plain push button.
std::uint32_t LToolBarStyleOfKind(std::uint8_t kind) {
    switch (kind) {
        case 3:
        case 11: return kLToolSplit;
        case 5: return kLToolSeparator;
        case 6: return kLToolSpace;
        case 7:
        case 14: return kLToolCheck | kLToolRadio;
        case 8: return kLToolCheck | kLToolRadio | kLToolSplit;
        case 9: return kLToolCheck | kLToolRadio | kLToolArrow;
        case 10:
        case 15: return kLToolCheck;
        case 16: return kLToolArrow;
        case 17: return kLToolCheck | kLToolSplit;
        case 18: return kLToolCheck | kLToolArrow;
        default: return kLToolPush;
    }
}

LToolBarButton::~LToolBarButton() {
    // The state images, last to first.
    images.darkened.Release();
    images.base.Release();
    images.greyed.Release();
    images.image.Release();
}

// --- The private control ------------------------------------------------------------

LTabbedToolBarPrivate::LTabbedToolBarPrivate()
    : pressResetTimer([this] {
          // Leaving the view already clears every pressed and hovered mark, so the timer reuses
          // that path to end a press look.
          OnMouseLeave();
          Invalidate();
      }) {
    dark = IsDarkTheme();
    colours = LToolBarColoursFor(dark);
}

void LTabbedToolBarPrivate::OnDarkThemeChanged() {
    dark = IsDarkTheme();
    colours = LToolBarColoursFor(dark);
}

LTabbedToolBarPrivate::~LTabbedToolBarPrivate() {
    // The timer's callback captures this, so it is removed before the tabs it would walk are
    // destroyed.
    pressResetTimer.Remove();
    tabs.clear();
    Detach();
}

// Derives the pixel sizes from the backing scale and the parent's dialog unit. At scale 1 the
// caption strip is 26 high, the button area 32 + 26 + 1 = 59, the top gap 2 and a caption 24.
// Without a parent the dialog unit counts as 0, so the margins based on it are 0 as well.
void LTabbedToolBarPrivate::ComputeMetrics() {
    // The scale never drops below 1, even if the view reports less. The stored backingScale serves
    // only while there is no parent view to ask.
    scale = parent && parent->view ? std::max(1.0, LViewGetBackingScale(parent->view)) : std::max(1.0, backingScale);
    const double s = scale;
    const double dx = parent ? parent->dialogUnitX : 0.0;
    captionStripHeight = LTruncToPixels(26 * s);
    buttonAreaHeight = LTruncToPixels(32 * s + LTruncToPixels(26 * s) + 1);
    topGap = LTruncToPixels(2 * s);
    captionHeight = captionStripHeight - topGap;
    minTabWidth = LTruncToPixels(74 * s);
    tabGap = LTruncToPixels(4 * s);
    captionMargin = LRoundToPixels(0.4 * dx);
    iconSize = ScaleToPixels(16.0f / 17.0f);
    halfGap = LRoundToPixels(0.5 * dx);
    imageBox = LTruncToPixels(32 * s);
}

void LTabbedToolBarPrivate::CreateFonts() {
    captionFont = LFontDescription{};
    // Font sizes are multiplied by scale, so ComputeMetrics must have run first or the fonts keep
    // the size of the old scale.
    captionFont.size = static_cast<float>(kLSystemFontSize * scale);
    captionFont.sizeUnit = kLFontUnitPoints;
    buttonFont = captionFont;
    buttonFont.size = static_cast<float>(kLSystemFontSize * 0.9 * scale);
}

void LTabbedToolBarPrivate::ReallocateTabs(std::size_t n) {
    // With an unchanged capacity nothing happens and the tabs stay. Otherwise they are all
    // destroyed, so this suits only a caller about to fill the list again.
    if (n == capacity_) return;
    tabs.clear();
    tabs.reserve(n);
    capacity_ = n;
}

// Replaces all tabs by those in defs, which ends at the first record with a null caption. A null
// defs gives just the hidden first tab.
void LTabbedToolBarPrivate::Build(const LToolBarTabDef* defs) {
    std::size_t n = 0;
    while (defs && defs[n].caption) ++n;
    tabs.clear();
    // Room is kept for the hidden first tab and one spare entry. Five tabs on a new bar reserve
    // max(0, 7) = 7; a later build with eight needs 10 and reserves max(14, 10) = 14.
    if (n + 2 > capacity_) ReallocateTabs(std::max(2 * capacity_, n + 2));
    // The hidden tab takes index 0, so the tabs of the table start at index 1. HitTab and the
    // hover code skip it by its flag, and the public SelectTab does not select it.
    auto file = std::make_unique<LToolBarTab>();
    Utf8SafeCopy(file->caption, "File", sizeof file->caption);
    file->flags = kLTabHidden;
    tabs.push_back(std::move(file));
    for (std::size_t i = 0; i < n; ++i) {
        const LToolBarTabDef& def = defs[i];
        auto tab = std::make_unique<LToolBarTab>();
        tab->id = def.command;
        Utf8SafeCopy(tab->caption, def.caption, sizeof tab->caption);
        tab->flags = kLTabOwnsCaption;
        for (std::int32_t b = 0; b < def.buttonCount; ++b) {
            const LToolBarButtonDef& bd = def.buttons[b];
            auto button = std::make_unique<LToolBarButton>();
            button->command = bd.command;
            button->image = bd.image;
            // A null caption or tooltip becomes an empty string, since the copy goes into a fixed
            // buffer that the tooltip and menu code later reads as text.
            Utf8SafeCopy(button->caption, bd.caption ? bd.caption : "", sizeof button->caption);
            Utf8SafeCopy(button->tooltip, bd.tooltip ? bd.tooltip : "", sizeof button->tooltip);
            button->style = LToolBarStyleOfKind(bd.kind);
            tab->buttons.push_back(std::move(button));
        }
        // Every tab from the table gets three more buttons after its own: the suite button, a
        // separator and the overflow button. A tab defined with four buttons thus holds seven.
        auto suite = std::make_unique<LToolBarButton>();
        suite->command = kLToolSuiteCommand;
        suite->image = -330;
        Utf8SafeCopy(suite->caption, "Orvel Suite", sizeof suite->caption);
        Utf8SafeCopy(suite->tooltip, "Browse the other products that Orvel produces", sizeof suite->tooltip);
        suite->style = kLToolPush;
        tab->buttons.push_back(std::move(suite));
        auto separator = std::make_unique<LToolBarButton>();
        separator->style = kLToolSeparator;
        tab->buttons.push_back(std::move(separator));
        auto overflow = std::make_unique<LToolBarButton>();
        Utf8SafeCopy(overflow->tooltip, "Show the hidden options", sizeof overflow->tooltip);
        overflow->style = kLToolPush;
        // The overflow button starts hidden and must stay the last in its tab, because
        // BubbleTipPoint finds it with buttons.back().
        overflow->hidden = overflow->overflow = true;
        tab->buttons.push_back(std::move(overflow));
        tabs.push_back(std::move(tab));
    }
    // A terminating record carries no caption; the vector's end stands for it.
}

// Returns null when activeTab is out of range, as with an empty tab list, so callers test the
// result before they touch buttons.
LToolBarTab* LTabbedToolBarPrivate::ActiveTab() {
    if (activeTab < 0 || activeTab >= static_cast<int>(tabs.size())) return nullptr;
    return tabs[static_cast<std::size_t>(activeTab)].get();
}

// On entry *tab is the tab to start from; on success it holds the tab where the command was found.
// The search runs on to the last tab and does not wrap to earlier ones. On failure *tab and *index
// keep their values.
bool LTabbedToolBarPrivate::FindButton(std::uint32_t command, int* tab, int* index) const {
    if (!tab || *tab < 0 || *tab >= static_cast<int>(tabs.size())) return false;
    for (int t = *tab; t < static_cast<int>(tabs.size()); ++t) {
        const LToolBarTab& candidate = *tabs[static_cast<std::size_t>(t)];
        for (int b = 0; b < candidate.ButtonCount(); ++b) {
            if (candidate.buttons[static_cast<std::size_t>(b)]->command == command) {
                *tab = t;
                if (index) *index = b;
                return true;
            }
        }
    }
    return false;
}

void LTabbedToolBarPrivate::SelectTab(int index) {
    if (index < 0 || index >= static_cast<int>(tabs.size()) || !parent) return;
    if (index != activeTab) {
        // Stored before the command goes out, so code that handles it and asks for the active tab
        // gets the new one. Choosing the current tab again sends nothing and only repaints.
        activeTab = index;
        LViewSendCommandUnchecked(hostView, static_cast<std::int32_t>(tabs[static_cast<std::size_t>(index)]->id), 0,
                                  parent);
    }
    Invalidate();
}

bool LTabbedToolBarPrivate::HitTab(int index, std::int32_t x, std::int32_t y, std::int32_t margin) const {
    if (index < 0 || index >= static_cast<int>(tabs.size())) return false;
    const LToolBarTab& tab = *tabs[static_cast<std::size_t>(index)];
    if (tab.flags & kLTabHidden) return false;
    // The margin widens the caption on all four sides. At scale 1 with margin 0 it covers y from 2
    // up to and including 25; the right and bottom edges are outside.
    return y >= captionStripHeight - captionHeight - margin && y < captionStripHeight + margin &&
           x >= tab.x - margin && x < tab.x + tab.width + margin;
}

int LTabbedToolBarPrivate::TabAt(std::int32_t x, std::int32_t y) const {
    // Captions reaching past tabAreaRight cannot be hit there, even where their stored rectangle
    // goes on.
    if (x >= tabAreaRight) return -1;
    for (int i = 0; i < static_cast<int>(tabs.size()); ++i)
        if (HitTab(i, x, y, 0)) return i;
    return -1;
}

bool LTabbedToolBarPrivate::HitHelp(std::int32_t x, std::int32_t y) const {
    // Without its picture the help button is not drawn and not hit.
    if (helpImage.image.IsEmpty()) return false;
    // Both far edges count as inside, so the area is iconSize + 1 wide and high, the size
    // OnMouseLeave invalidates.
    return x >= helpX && x <= helpX + iconSize && y >= helpY && y <= helpY + iconSize;
}

bool LTabbedToolBarPrivate::InButtonArea(std::int32_t y) const {
    return y >= captionStripHeight && y <= captionStripHeight + buttonAreaHeight;
}

void LTabbedToolBarPrivate::InvalidateButton(const LToolBarButton& button) {
    // This call takes two corners, unlike InvalidateRect, which is given a corner with a width and
    // a height.
    InvalidateRectInPoints(button.x, button.y, button.x + button.width, button.y + button.height);
}

void LTabbedToolBarPrivate::InvalidateShareStrip() {
    // The strip is placed by its right end, so its left edge is worked out from the total width.
    InvalidateRect(shareStrip.rightEnd - shareStrip.totalWidth, shareStrip.top, shareStrip.totalWidth, iconSize);
}

void LTabbedToolBarPrivate::HideShareStrip() {
    shareStripAllowed = false;
    shareStrip.shown = false;
    // The two menu items are kept opposite: just the one that would change the present state can
    // be chosen. ShowShareStrip mirrors this.
    shareStrip.menu.EnableItem(kLShareHideIcons, false);
    shareStrip.menu.EnableItem(kLShareShowIcons, true);
    InvalidateShareStrip();
}

void LTabbedToolBarPrivate::ShowShareStrip() {
    shareStripAllowed = true;
    shareStrip.shown = true;
    shareStrip.menu.EnableItem(kLShareHideIcons, true);
    shareStrip.menu.EnableItem(kLShareShowIcons, false);
    InvalidateShareStrip();
}

void LTabbedToolBarPrivate::SetViewToolTip(const char* text) { LViewSetToolTip(hostView, text); }

void LTabbedToolBarPrivate::Post(std::uint32_t command) {
    // Command 0 means no command and is dropped, so a button without one can be clicked with no
    // effect on the window.
    if (parent && command > 0) LViewPostCommandToWindow(static_cast<std::int32_t>(command), 0, parent);
}

// Sets the text with the help shortcut in brackets when the table has an entry for help: "Help"
// with a key shown as F1 becomes "Help (F1)". The first such entry wins; with a null table or no
// entry the text is used alone.
void LTabbedToolBarPrivate::SetButtonTooltip(const char* text, const LAcceleratorEntry* table, int count) {
    for (int i = 0; table && i < count; ++i) {
        // The help command's entry gives the help button its shortcut text.
        if (table[i].command == static_cast<std::uint32_t>(kLCommandHelp)) {
            char shortcut[kLShortStringSize] = {};
            LKey::GetDisplayText(table[i].key, shortcut);
            LShortString full;
            full.Format("%s (%s)", text, shortcut);
            SetViewToolTip(full.c_str());
            return;
        }
    }
    SetViewToolTip(text);
}

void LTabbedToolBarPrivate::ClearTooltipFlags() {
    // With the flags down, the next OnMouseMove that reaches a button in its last step sets the
    // tooltip text again instead of taking it as already set.
    if (LToolBarTab* tab = ActiveTab())
        for (const auto& button : tab->buttons) button->tooltipShown = false;
}

// --- Mouse --------------------------------------------------------------------------

void LTabbedToolBarPrivate::OnMouseEnter() {
    for (const auto& tab : tabs) tab->flags &= static_cast<std::uint8_t>(~kLTabPressed);
}

// Clears all hover and press marks, both when the pointer leaves and when pressResetTimer runs
// out. Each part is invalidated only if its look changed.
void LTabbedToolBarPrivate::OnMouseLeave() {
    if (hoveredTab >= 0 && hoveredTab < static_cast<int>(tabs.size())) {
        const LToolBarTab& tab = *tabs[static_cast<std::size_t>(hoveredTab)];
        // The invalidated width includes one extra pixel at scale 1, or two at scale 2, past the
        // caption's right edge.
        InvalidateRect(tab.x, captionStripHeight - captionHeight, tab.width + LTruncToPixels(scale), captionHeight);
    }
    hoveredTab = -1;
    for (const auto& tab : tabs) tab->flags &= static_cast<std::uint8_t>(~kLTabPressed);
    if (LToolBarTab* tab = ActiveTab()) {
        bool tooltip = false;
        for (const auto& button : tab->buttons) {
            bool changed = button->hovered;
            button->hovered = false;
            // A button whose fired flag is set keeps its pressed look. OnLeftDown holds that flag
            // while ShowOverflowMenu runs, so the pointer can leave the bar for the menu without
            // the button popping up.
            if (!button->fired) {
                changed = changed || button->pressed || button->arrowPressed;
                button->pressed = button->arrowPressed = false;
            }
            tooltip = tooltip || button->tooltipShown;
            button->tooltipShown = false;
            if (changed) InvalidateButton(*button);
        }
        if (tooltip) SetViewToolTip(nullptr);
    }
    if (helpHover) {
        helpHover = false;
        helpPress = 0;
        helpPressedInside = false;
        helpTooltip = false;
        SetViewToolTip(nullptr);
        InvalidateRect(helpX, helpY, iconSize + 1, iconSize + 1);
    }
    if (shareStrip.shown && shareStrip.ClearHover()) InvalidateShareStrip();
}

// A tab caption takes the press for itself. Otherwise the help button, the buttons of the active
// tab and the share strip are tried in turn. Tabs, help and ordinary buttons act only on release;
// arrows and the overflow button act at once.
void LTabbedToolBarPrivate::OnLeftDown(std::int32_t x, std::int32_t y) {
    if (!parent) return;
    hoveredTab = -1;
    helpHover = false;
    const int tab = TabAt(x, y);
    if (tab >= 0) {
        tabs[static_cast<std::size_t>(tab)]->flags |= kLTabPressed;
        // OnLeftUp decides by pressedTab; the pressed flag on the tab is a separate mark that
        // OnMouseEnter and OnMouseLeave clear.
        pressedTab = tab;
        return;
    }
    helpPress = HitHelp(x, y) ? 1 : 0;
    helpPressedInside = helpPress == 1;
    if (helpPress) Invalidate();

    LToolBarTab* active = ActiveTab();
    if (active && InButtonArea(y)) {
        // Buttons that act on the press itself.
        for (const auto& owned : active->buttons) {
            LToolBarButton& button = *owned;
            if (!button.shown || button.hidden || button.IsGap() || !button.active) continue;
            if (x < button.x || x >= button.x + button.width) continue;
            bool arrowPart = false, acts = false;
            // An arrow button acts wherever it is pressed. If it is also split, the arrow part is
            // marked and the drop-down command posted; otherwise the whole button is marked and
            // its own command posted.
            if (button.style & kLToolArrow) {
                acts = true;
                if (button.style & kLToolSplit)
                    button.arrowPressed = arrowPart = true;
                else
                    button.pressed = true;
            } else if (button.style & kLToolSplit) {
                // The arrow part of a split button starts 19 pixels right of its middle. For a
                // button at x 100 that is 60 wide, this is 100 + 30 + 19 = 149, so 149 to 159 open
                // the drop-down and 148 is left to the second loop.
                if (button.overflow || x >= button.x + button.width / 2 + 19) {
                    button.arrowPressed = arrowPart = acts = true;
                }
            } else if (button.overflow) {
                button.pressed = acts = true;
            }
            if (!acts) continue;
            button.fired = true;
            InvalidateButton(button);
            if (button.overflow) {
                ShowOverflowMenu();
            } else {
                Post(arrowPart ? button.dropDownCommand : button.command);
                // The pressed look ends after 300 ms through OnMouseLeave. That works because
                // fired is cleared just below; a fired button would keep its look.
                pressResetTimer.Arm(kPressResetMs);
            }
            button.fired = false;
        }
        // Buttons that act on release.
        for (const auto& owned : active->buttons) {
            LToolBarButton& button = *owned;
            if (!button.shown || button.hidden || button.IsGap() || !button.active) continue;
            const bool inside = x >= button.x && x < button.x + button.width;
            // The opposite of the arrow test in the first loop. Together with the arrow and
            // overflow checks below, it keeps one press from acting in both loops.
            const bool leftOfArrow = !(button.style & kLToolSplit) ||
                                     (!button.overflow && x < button.x + button.width / 2 + 19);
            if (inside && !(button.style & kLToolArrow) && leftOfArrow && !button.overflow) {
                // With the capture held, the release reaches OnLeftUp even when the pointer has
                // left the view.
                CaptureMouse();
                // A borrowed pointer: the tab owns the button. It stays set until OnLeftUp clears
                // it, or OnMouseMove finds the capture gone and the button no longer pressed.
                pressedButton = &button;
                button.pressed = true;
                button.hovered = false;
                InvalidateButton(button);
            } else if (button.hovered) {
                button.hovered = false;
                InvalidateButton(button);
            }
        }
    }
    if (shareStrip.Press(x, y)) {
        CaptureMouse();
        InvalidateShareStrip();
    }
}

void LTabbedToolBarPrivate::OnLeftUp(std::int32_t x, std::int32_t y) {
    ReleaseCapture();
    if (!parent) return;
    // The release must fall on the tab that was pressed, but may miss it by one dialog unit on any
    // side, so a small slip of the hand still selects it.
    if (pressedTab >= 0 && HitTab(pressedTab, x, y, LRoundToPixels(parent->dialogUnitX))) {
        const int tab = pressedTab;
        pressedTab = -1;
        SelectTab(tab);
        return;
    }
    pressedTab = -1;
    // A nonzero result is the command of the icon that was clicked; zero means no icon was
    // completed, and the strip is then repainted only if it is visible.
    if (const std::uint32_t command = shareStrip.Release(x, y)) {
        InvalidateShareStrip();
        LViewSendCommandUnchecked(hostView, static_cast<std::int32_t>(command), 0, parent);
    } else if (shareStrip.shown) {
        InvalidateShareStrip();
    }
    if (HitHelp(x, y) && helpPress == 1) {
        // Reset before OnHelp is called, so mouse events that arrive while help opens do not find
        // the button still held.
        helpPress = 0;
        Invalidate();
        parent->OnHelp();
        return;
    }
    if (helpPress) {
        helpPress = 0;
        Invalidate();
    }
    LToolBarTab* active = ActiveTab();
    if (active && InButtonArea(y)) {
        for (const auto& owned : active->buttons) {
            LToolBarButton& button = *owned;
            // The pressed flag ties the release to its press: OnMouseMove clears it while the
            // pointer is off the button and sets it again on return, so dragging away and letting
            // go posts nothing.
            if (!button.shown || button.IsGap() || (button.style & kLToolArrow) || !button.active ||
                !button.pressed)
                continue;
            // The arrow part already posted its drop-down command on the press, so a release there
            // must not post the main command too.
            if ((button.style & kLToolSplit) && x >= button.x + button.width / 2 + 19 && x < button.x + button.width)
                continue;
            if (x < button.x || x >= button.x + button.width) continue;
            // All radio buttons of a tab form one group. Clicking one checks it and unchecks the
            // rest, and clicking the checked one again leaves it checked.
            if ((button.style & kLToolCheck) && (button.style & kLToolRadio)) {
                button.checked = true;
                for (const auto& other : active->buttons) {
                    if (other.get() == &button || !(other->style & kLToolRadio)) continue;
                    if (other->checked || other->fired) InvalidateButton(*other);
                    other->fired = other->checked = false;
                }
                button.pressed = false;
            } else if (button.style & kLToolCheck) {
                button.checked = !button.checked;
                button.pressed = false;
            }
            button.fired = true;
            Post(button.command);
            if (!((button.style & (kLToolCheck | kLToolRadio)) && button.checked)) {
                button.pressed = button.arrowPressed = false;
            }
            InvalidateButton(button);
            break;
        }
    }
    // Also covers a release away from the button, where the loop above found nothing to fire but
    // the pressed look must still go.
    if (pressedButton) {
        pressedButton->pressed = false;
        InvalidateButton(*pressedButton);
        pressedButton = nullptr;
    }
    Invalidate();
}

// Works down a fixed order: held help button, held toolbar button, marks left from the last move,
// captions, help, buttons, share strip. Most steps return once they own the pointer, so a new area
// must be placed with that order in mind.
void LTabbedToolBarPrivate::OnMouseMove(std::int32_t x, std::int32_t y) {
    if (helpPress) {
        helpPressedInside = (HitHelp(x, y) ? 1 : 0) == helpPress;
        Invalidate();
        return;
    }
    if (pressedButton) {
        if (HoldsCapture()) {
            const bool over = InButtonArea(y) && x >= pressedButton->x && x < pressedButton->x + pressedButton->width;
            if (pressedButton->pressed != over) {
                pressedButton->pressed = over;
                InvalidateButton(*pressedButton);
            }
        } else if (!pressedButton->pressed) {
            // The capture ended without OnLeftUp and the mark is already gone, so the press is
            // forgotten and the next move tracks hovering again.
            pressedButton = nullptr;
        }
        return;
    }
    LToolBarTab* active = ActiveTab();
    const bool inArea = InButtonArea(y);
    // 1. Buttons still marked from before.
    if (active) {
        for (const auto& owned : active->buttons) {
            LToolBarButton& button = *owned;
            const bool over = inArea && x >= button.x && x < button.x + button.width;
            if (button.pressed || button.arrowPressed) {
                button.hovered = false;
                // The pointer is still on the button that carries the mark, so its look and
                // tooltip already fit and the rest can be skipped.
                if (over) return;
                if (!button.fired) button.pressed = false;
                InvalidateButton(button);
            } else if (button.hovered) {
                if (over) return;
                button.hovered = false;
                InvalidateButton(button);
            }
        }
    }
    // 2. The caption band.
    if (y >= captionStripHeight - captionHeight && y <= captionStripHeight) {
        if (active)
            for (const auto& button : active->buttons)
                if (button->tooltipShown) {
                    // Dropped so that the button sets its tooltip again when the pointer comes
                    // back from the captions.
                    button->tooltipShown = false;
                    break;
                }
        for (int i = 0; i < static_cast<int>(tabs.size()); ++i) {
            const LToolBarTab& tab = *tabs[static_cast<std::size_t>(i)];
            if ((tab.flags & kLTabHidden) || x < tab.x || x > tab.x + tab.width) continue;
            // The active tab gets no hover look, and a tab already hovered needs no second repaint
            // or tooltip.
            if (i == activeTab || i == hoveredTab) return;
            auto invalidateCaption = [&](int index) {
                if (index < 0 || index >= static_cast<int>(tabs.size())) return;
                const LToolBarTab& t = *tabs[static_cast<std::size_t>(index)];
                InvalidateRect(t.x, captionStripHeight - captionHeight, t.width + LTruncToPixels(scale), captionHeight);
            };
            // The old caption must be invalidated before hoveredTab is overwritten, or its hover
            // look would stay on screen. An index of -1 is ignored.
            invalidateCaption(hoveredTab);
            hoveredTab = i;
            invalidateCaption(i);
            SetViewToolTip(tab.caption[0] ? tab.caption : nullptr);
            return;
        }
    }
    // 3. The help button.
    const bool overHelp = HitHelp(x, y);
    if (overHelp != helpHover) {
        helpHover = overHelp;
        Invalidate();
    }
    if (hoveredTab >= 0) {
        const LToolBarTab& t = *tabs[static_cast<std::size_t>(hoveredTab)];
        InvalidateRect(t.x, captionStripHeight - captionHeight, t.width + LTruncToPixels(scale), captionHeight);
        hoveredTab = -1;
        SetViewToolTip(nullptr);
    }
    if (helpHover) {
        // The flag lets the text be set once on entering, not on every move over the button.
        if (!helpTooltip) {
            SetButtonTooltip(kHelpToolTip, accelerators, acceleratorCount);
            helpTooltip = true;
        }
        return;
    }
    if (helpTooltip) {
        helpTooltip = false;
        SetViewToolTip(nullptr);
    }
    // 4. The buttons.
    bool tooltipClaimed = false;
    if (active && inArea) {
        const bool mouseHeld = LMouseButtonHeld();
        for (const auto& owned : active->buttons) {
            LToolBarButton& button = *owned;
            if (!button.shown || button.hidden || button.IsGap()) continue;
            if (x >= button.x && x < button.x + button.width) {
                // A pointer dragged in with the mouse button down does not light up buttons it
                // passes, though they still set their tooltip.
                if (!mouseHeld && !button.pressed && !button.hovered) {
                    button.hovered = true;
                    InvalidateButton(button);
                }
                if (!button.tooltipShown) {
                    button.tooltipShown = true;
                    if (button.shortcutText[0]) {
                        LShortString text;
                        text.Format("%s (%s)", button.tooltip, button.shortcutText);
                        SetViewToolTip(text.c_str());
                    } else {
                        SetViewToolTip(button.tooltip);
                    }
                    // Leaves before the final line of this method, which would otherwise take the
                    // new tooltip away again, as tooltipClaimed is not set yet.
                    return;
                }
                tooltipClaimed = true;
            } else {
                button.tooltipShown = false;
            }
        }
    }
    // 5. The share strip.
    if (shareStrip.TrackHover(x, y)) InvalidateShareStrip();
    if (const char* tip = shareStrip.GetHoveredTooltip()) {
        // The text is set only when the pointer has come to another icon; on later moves over the
        // same one it is left alone.
        if (shareStrip.hovered != shareStrip.previousHovered) SetViewToolTip(tip);
        tooltipClaimed = true;
    } else if (shareStrip.previousHovered >= 0 && !helpTooltip) {
        shareStrip.previousHovered = -1;
        SetViewToolTip(nullptr);
    }
    if (!tooltipClaimed) SetViewToolTip(nullptr);
}

void LTabbedToolBarPrivate::OnRightDown(std::int32_t x, std::int32_t y) {
    if (!parent) return;
    // The hit test works even while the icons are hidden. Otherwise the menu could not be opened
    // to choose the item that shows them again.
    if (shareStrip.IconAtIgnoringShown(x, y) < 0) return;
    SetViewToolTip(nullptr);
    shareStrip.menu.PopUp(parent, x, y);
}

void LTabbedToolBarPrivate::OnBackingScaleChanged(double newScale) {
    shareStrip.Rescale(std::max(1.0, newScale));
    // Reads the scale from the parent's view where there is one; newScale itself goes only to the
    // share strip. CreateFonts follows because it uses the scale set here.
    ComputeMetrics();
    Invalidate();
    CreateFonts();
}

void LTabbedToolBarPrivate::ShowOverflowMenu() {
    LToolBarTab* active = ActiveTab();
    if (!active || !parent) return;
    LPopupMenu menu;
    menu.accelerators = accelerators;
    menu.acceleratorCount = acceleratorCount;
    bool separatorDue = false;
    bool any = false;
    for (const auto& owned : active->buttons) {
        const LToolBarButton& button = *owned;
        // Lists just the buttons that are neither placed on the bar nor hidden on purpose, and
        // never the overflow button itself.
        if (button.shown || button.hidden || button.overflow) continue;
        if (button.IsGap()) {
            // A separator is only noted here and added when another item follows. Gap, Cut, gap,
            // gap, Paste, gap gives Cut, one separator, Paste: none at either end and none
            // doubled.
            separatorDue = any;
            continue;
        }
        if (separatorDue) {
            menu.AddSeparator();
            separatorDue = false;
        }
        const bool split = (button.style & kLToolSplit) != 0;
        // A split button has a single row in the menu, which stands for its drop-down part and
        // carries three dots after the caption.
        const std::uint32_t command =
            split && !(button.style & kLToolArrow) ? button.dropDownCommand : button.command;
        LShortString title;
        title.Format(split ? "%s..." : "%s", button.caption);
        if (button.shortcut.code != 0)
            menu.AddItemWithKey(command, title.c_str(), button.shortcut);
        else
            menu.AddItem(command, title.c_str());
        menu.EnableItem(command, button.active);
        if (button.checked) menu.CheckItem(command, true);
        any = true;
    }
    if (!any) return;
    // A click that closes the menu can arrive again as a press on the overflow button, and this
    // gap keeps it from reopening. The unsigned difference survives the wrap: closed at 4294967295
    // and now 0 gives 1, which is below 2.
    if (static_cast<std::uint32_t>(NowMs() - theLastMenuClosed) < kMenuReopenGapMs) return;
    menu.PopUpRightAligned(parent, overflowAnchor[2], overflowAnchor[3]);
    // Taken after the pop-up call returns, so the gap is not counted from the moment the menu
    // opened.
    theLastMenuClosed = NowMs();
}

// --- The handle ----------------------------------------------------------------------

LTabbedToolBar::~LTabbedToolBar() { delete impl; }

void LTabbedToolBar::Construct() {
    // A second call keeps the existing object, so it neither leaks nor loses state.
    if (!impl) impl = new LTabbedToolBarPrivate();
}

bool LTabbedToolBar::Create(LWindow* parent, const LToolBarTabDef* tabDefs, const LAcceleratorEntry* table,
                            int count, std::int32_t id) {
    if (!impl || !parent) return false;
    impl->handle = this;
    impl->parent = parent;
    impl->controlId = id;
    // Only the pointer is kept, and tooltips and the overflow menu read the table later, so it
    // must outlive the tool bar.
    impl->accelerators = table;
    impl->acceleratorCount = count;
    // A missing picture does not stop creation; HitHelp then reports no hit.
    if (LTabbedToolBarPrivate::LoadImage(kLToolHelpImage, &impl->helpImage.image)) impl->helpImage.Build();
    impl->ComputeMetrics();
    impl->Build(tabDefs);
    if (!parent->AddPaintControl(id, LPaintControlFlags{}) || !impl->Attach(parent, id)) return false;
    impl->ComputeMetrics();
    impl->CreateFonts();
    impl->shareStrip.Build(impl);
    // Comes after Build, since the shortcuts are stored in the buttons themselves.
    if (table) SetButtonShortcuts(table, count);
    return true;
}

// Places the bar across the given width and moves *y down by its height, so the caller can stack
// the next control under it. At scale 1, a *y of 100 becomes 185. A null y puts the bar at the
// top.
void LTabbedToolBar::SetPosition(std::int32_t* y, std::int32_t width) {
    if (!impl) return;
    // The height read below depends on these sizes, so they are brought up to date first.
    impl->ComputeMetrics();
    if (!impl->parent) return;
    const std::int32_t height = GetHeight();
    impl->parent->PlaceControl(impl->controlId, 0, y ? *y : 0, width, height);
    impl->UpdateSize();
    if (y) *y += height;
    impl->Invalidate();
    impl->InvalidateShareStrip();
}

std::int32_t LTabbedToolBar::GetHeight() const {
    return impl ? impl->captionStripHeight + impl->buttonAreaHeight : 0;
}

std::int32_t LTabbedToolBar::GetActiveTab() const { return impl ? impl->activeTab : 0; }

void LTabbedToolBar::SelectTab(int index) {
    if (!impl) return;
    // Index 0 is the hidden tab made by Build, so it only causes a repaint.
    if (index != 0) impl->SelectTab(index);
    impl->Invalidate();
}

// Acts on every tab, as one command may have a button in several of them; the suite button, for
// one, is in each tab of the table.
void LTabbedToolBar::HideButton(std::uint32_t command, bool hide) {
    if (!impl) return;
    for (std::size_t t = 0; t < impl->tabs.size(); ++t) {
        for (const auto& button : impl->tabs[t]->buttons) {
            if (button->command != command || button->hidden == hide) continue;
            button->hidden = hide;
            if (static_cast<int>(t) == impl->activeTab) impl->InvalidateButton(*button);
        }
    }
    impl->Invalidate();
}

void LTabbedToolBar::HideTabButton(int tab, std::uint32_t command, bool hide) {
    if (!impl) return;
    int index = -1;
    // The local copy of tab is overwritten with the tab where the match lies. Asked for tab 2 with
    // a command found only in tab 4, this changes the button in tab 4.
    if (!impl->FindButton(command, &tab, &index)) return;
    LToolBarButton& button = *impl->tabs[static_cast<std::size_t>(tab)]->buttons[static_cast<std::size_t>(index)];
    if (button.hidden != hide) {
        button.hidden = hide;
        if (tab == impl->activeTab) impl->InvalidateButton(button);
    }
    impl->Invalidate();
}

void LTabbedToolBar::EnableButton(std::uint32_t command, bool enable) {
    if (!impl) return;
    for (std::size_t t = 0; t < impl->tabs.size(); ++t) {
        for (const auto& button : impl->tabs[t]->buttons) {
            if (button->command != command || button->disabled == !enable) continue;
            button->disabled = !enable;
            if (static_cast<int>(t) == impl->activeTab) impl->InvalidateButton(*button);
        }
    }
}

void LTabbedToolBar::SetButtonText(std::uint32_t command, const char* text) {
    if (!impl || !text) return;
    for (std::size_t t = 0; t < impl->tabs.size(); ++t) {
        for (const auto& button : impl->tabs[t]->buttons) {
            if (button->command != command || std::strcmp(button->caption, text) == 0) continue;
            Utf8SafeCopy(button->caption, text, sizeof button->caption);
            // Repaints from the button to the right edge of the bar, because a caption of another
            // width moves the buttons after it.
            if (static_cast<int>(t) == impl->activeTab)
                impl->InvalidateRect(button->x, button->y, impl->Width() - button->x, button->height);
        }
    }
}

void LTabbedToolBar::SetDropDownCommand(std::uint32_t command) {
    if (!impl) return;
    for (const auto& tab : impl->tabs)
        for (const auto& button : tab->buttons)
            if (button->command == command) button->dropDownCommand = command;
}

void LTabbedToolBar::SetButtonShortcuts(const LAcceleratorEntry* table, int count) {
    if (!impl || !table) return;
    // Walks the table backwards so that the earliest entry wins. If entries 0 and 3 name the same
    // command, 3 is written first and 0 then replaces it. Buttons with command 0, such as
    // separators, take no shortcut.
    for (int i = count - 1; i >= 0; --i) {
        for (const auto& tab : impl->tabs) {
            for (const auto& button : tab->buttons) {
                if (button->command == 0 || button->command != table[i].command) continue;
                button->shortcut = table[i].key;
                LKey::GetDisplayText(table[i].key, button->shortcutText);
            }
        }
    }
}

double LTabbedToolBar::GetBackingScale() const {
    return impl && impl->parent ? LViewGetBackingScale(impl->parent->view) : 1.0;
}

// Finds the screen point for a tip about a button of the active tab: centred on the button, at the
// bar's lower edge. Returns false, with x and y untouched, when the button is not in that tab or
// nothing on screen can stand for it.
bool LTabbedToolBar::BubbleTipPoint(std::uint32_t command, std::int32_t* x, std::int32_t* y) const {
    if (!impl || !impl->parent || impl->tabs.empty()) return false;
    const int active = impl->activeTab;
    if (active < 0 || active >= static_cast<int>(impl->tabs.size())) return false;
    const LToolBarTab& tab = *impl->tabs[static_cast<std::size_t>(active)];
    const LToolBarButton* target = nullptr;
    for (const auto& button : tab.buttons)
        if (button->command == command) {
            target = button.get();
            break;
        }
    if (!target || tab.buttons.empty()) return false;
    // A button that was moved to the overflow menu is pointed at through the overflow button, but
    // one hidden on purpose gets no tip.
    if (!target->shown) {
        const LToolBarButton& overflow = *tab.buttons.back();
        if (target->hidden || !overflow.shown) return false;
        target = &overflow;
    }
    std::int32_t viewX = 0, viewY = 0;
    LWindowGetViewScreenPos(impl->parent, impl->hostView, &viewX, &viewY);
    const std::int32_t frameWidth = static_cast<std::int32_t>(impl->Width());
    // Keeps the point 1.25 dialog units inside the right edge. With the view at 100, a width of
    // 800 and a unit of 8, the limit is 890, so a button centred at 910 gives 890.
    const std::int32_t limit = viewX + frameWidth - LRoundToPixels(1.25 * impl->parent->dialogUnitX);
    if (x) *x = std::min(viewX + target->x + target->width / 2, limit);
    if (y) *y = viewY + impl->captionStripHeight + impl->buttonAreaHeight;
    return true;
}

void LTabbedToolBar::ShowBubbleTip(std::uint32_t command, const char* text, const char* title) {
    // The tab may have been chosen just now: its buttons take their places first.
    if (impl) impl->LayoutButtons();
    std::int32_t x = 0, y = 0;
    // A true result implies that impl and its parent exist, so they can be used here without
    // another test.
    if (BubbleTipPoint(command, &x, &y)) LTooltipShowAtPoint(impl->parent, text, x, y, title);
}
