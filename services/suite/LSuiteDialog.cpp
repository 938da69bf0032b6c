/*
 * Builds the suite window and turns what the user does in it into started programs, opened web
 * pages and usage counts. OnInitDialog lays out the controls, then builds the tabs; the selected
 * tab decides what FillPanels puts into both panels. Clicks in a panel travel as live-window
 * events through PanelEvents to OnPanelEvent, while the button, links, logo, menu item and tab
 * changes arrive as commands in OnCommand. The popup menu's target waits in launchTile_ until its
 * command comes. OnDestroy saves the tab and the time the window was open.
 */
#include "services/suite/LSuiteDialog.h"

#include <strings.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "foundation/settings/Settings.h"
#include "graphics/LGraphicsTypes.h"
#include "platform/cocoa/controls/LButtonFunctions.h"
#include "platform/cocoa/controls/LControlBubble.h"
#include "platform/cocoa/controls/LControlFunctions.h"
#include "platform/cocoa/controls/LControlTextFunctions.h"
#include "platform/cocoa/controls/LLiveWindows.h"
#include "platform/cocoa/controls/LTabViewFunctions.h"
#include "platform/cocoa/controls/LViewHandlers.h"
#include "platform/cocoa/controls/LViewServices.h"
#include "platform/cocoa/controls/LWindowFunctions.h"
#include "services/LServiceRandom.h"
#include "services/core/LRelatedPrograms.h"
#include "services/suite/LSuiteLaunch.h"
#include "ui/drawn/LPopupMenu.h"
#include "ui/framework/LDarkTheme.h"
#include "ui/framework/LHelpTopic.h"
#include "ui/framework/LPixelRounding.h"

namespace {

constexpr int kSearchIconResource = 332;
constexpr int kLogoResource = 333;
constexpr int kMoreIconResource = 334;
constexpr int kDiscountIconResource = 335;
constexpr int kDiscountIconDarkResource = 336;
constexpr int kNewsletterIconResource = 337;

struct ControlTooltip {
    std::int32_t id;
    const char* text;
};

constexpr ControlTooltip kLinkTooltips[] = {
    {kSuiteMoreLinkId, "See the complete list of products made by Orvel Software"},
    {kSuiteNewsletterLinkId, "Subscribe to our newsletter announcing new and updated products"},
    {kSuiteDiscountLinkId, "See the list of products that are currently discounted"},
};

// Widens 8-bit components to 16 bits: times 257 maps 0 to 0, 160 to 41120 and 255 to 65535.
// Components must lie in 0 to 255, or the cast wraps.
LRGBColor Rgb8(int r, int g, int b) {
    return LRGBColor{static_cast<std::uint16_t>(r * 257), static_cast<std::uint16_t>(g * 257),
                     static_cast<std::uint16_t>(b * 257)};
}

// Finds each view by its control id, so the controls must have been created before the call.
void SetControlTooltips(LWindow* window, const ControlTooltip* table, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) LViewSetToolTip(LWindowGetControlView(window, table[i].id), table[i].text);
}

}  // namespace

// A null name becomes an empty one, which later makes BuildTabs read the saved tab. A task list
// click carries a program but no task; a featured click passes its whole tile on.
LSuiteDialog::LSuiteDialog(const char* initialTab)
    : initialTab_(initialTab ? std::string(initialTab).substr(0, 259) : std::string()),
      taskList_([this](int event, const LLauncherGroup& group) { SendPanelEvent(event, LSuiteTile{group.program, nullptr}); },
                [this] { RunLaunchMenu(); }),
      featured_([this](int event, const LSuiteTile& tile) { SendPanelEvent(event, tile); }, [this] { RunLaunchMenu(); }) {}

// The tile's address crosses the event as an integer and is turned back in HandleMessage, so a
// receiver that needs the tile after the call has to copy it.
void LSuiteDialog::SendPanelEvent(int event, const LSuiteTile& tile) {
    // On the main thread the event is handled before this returns, so the
    // tile may live on the sender's stack.
    LViewSendEvent(view, static_cast<std::uint32_t>(event), static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(&tile)),
                   0);
}

void LSuiteDialog::PanelEvents::HandleMessage(std::uint32_t eventId, std::int64_t data1, std::int64_t) {
    // Data 1 is cast to a tile address below, so other event ids and a zero address are dropped
    // first.
    if ((eventId != 1 && eventId != 2) || data1 == 0) return;
    dialog_->OnPanelEvent(static_cast<int>(eventId), *reinterpret_cast<const LSuiteTile*>(static_cast<std::intptr_t>(data1)));
}

LSuiteDialog::~LSuiteDialog() {
    // OnDestroy removes the record and clears this flag, so the removal here serves a dialog that
    // was registered but did not go through OnDestroy.
    if (registered_) LRemoveLiveWindowRecord(this);
    // The panels and the logo's handler leave their views before the window goes.
    taskList_.Detach();
    featured_.Detach();
    logo_.Detach();
}

// Creates the controls from top to bottom, each row placed from the one above. The panels must
// exist before BuildTabs, which fills them. The tab command is set after BuildTabs, since the
// first selection has its panels filled there directly.
void LSuiteDialog::OnInitDialog() {
    openedAt_ = std::time(nullptr);
    LRegisterLiveWindow(this, &panelEvents_, &registered_);
    SetWindowText(kSuiteTitle);
    const double h = dialogUnitX, v = dialogUnitY;
    // Sizes follow the dialog units, so the layout scales with them. With a horizontal unit of 8,
    // the window width W is 680, the margin m 10 and the search button 100 pixels.
    const std::int32_t W = LRoundToPixels(85 * h), m = LRoundToPixels(1.25 * h), gap = LRoundToPixels(0.59 * v),
                       line = LRoundToPixels(1.23 * v);
    const std::int32_t icon = std::min(LRoundToPixels(4 * h), line), button = LRoundToPixels(12.5 * h);
    const std::int32_t listHeight = LRoundToPixels(16 * v), featuredHeight = LRoundToPixels(5 * v),
                       logoWidth = LRoundToPixels(12 * h);

    // Controls are created at a provisional y of -300; the placing call that follows gives each
    // its real rectangle.
    LTabViewCreate(this, kSuiteTabsId, 0, -300, 100, 30);
    PlaceControl(kSuiteTabsId, m, gap, W - 2 * m, line);
    taskList_.Create(this, kSuiteTaskListId);
    taskList_.Place(2 * m, 3 * gap + line, W - 4 * m, listHeight);
    // The task list ends at 3 * gap + line + listHeight, so y0 lies one gap below it.
    const std::int32_t y0 = line + 4 * gap + listHeight;
    featured_.Create(this, kSuiteFeaturedId);
    PlaceControl(kSuiteFeaturedId, m, y0 + 2 * gap, W - 2 * m, featuredHeight);
    // The featured panel is placed through the dialog and not by a method of its own, so it has to
    // be told to take up the new size.
    featured_.UpdateSize();
    const std::int32_t ys = y0 + 3 * gap + featuredHeight;

    LImageControlCreate(this, kSuiteSearchIconId, kSearchIconResource, 0, -300, icon, icon);
    PlaceControl(kSuiteSearchIconId, m, ys, icon, icon);
    const std::int32_t inputY = ys + (icon - line) / 2;
    LTextInputCreate(this, kSuiteSearchInputId, LTextInputFormat{}, 0, -300, 100);
    // The field ends one margin before the button: it starts at icon + 2 * m and reaches W - 2 * m
    // - button, while the button starts at W - m - button.
    PlaceControl(kSuiteSearchInputId, icon + 2 * m, inputY, W - 4 * m - button - icon, line);
    LButtonCreatePush(this, kSuiteSearchId, "Search", 0, -300, button, line);
    PlaceControl(kSuiteSearchId, W - m - button, inputY, button, line);
    SetDefaultButton(kSuiteSearchId);
    SetControlPrompt(kSuiteSearchInputId, "Search for more software");

    const std::int32_t y1 = inputY + line + 2 * gap, step = gap / 2 + line;
    // Link text starts at icon + 2 * m, so with this width it ends exactly where the logo begins.
    const std::int32_t linkWidth = W - 3 * m - icon - logoWidth;
    const bool dark = UsesDarkTheme();
    const struct {
        std::int32_t iconId, linkId;
        int resource;
        const char* text;
    } links[] = {
        {kSuiteMoreIconId, kSuiteMoreLinkId, kMoreIconResource, "See more of our software"},
        {kSuiteNewsletterIconId, kSuiteNewsletterLinkId, kNewsletterIconResource, "Subscribe to our newsletter"},
        {kSuiteDiscountIconId, kSuiteDiscountLinkId, dark ? kDiscountIconDarkResource : kDiscountIconResource,
         "See the latest discounts for purchase"},
    };
    for (std::size_t i = 0; i < std::size(links); ++i) {
        const std::int32_t y = y1 + static_cast<std::int32_t>(i) * step;
        LImageControlCreate(this, links[i].iconId, links[i].resource, 0, -300, icon, icon);
        PlaceControl(links[i].iconId, m, y, icon, icon);
        // No address of their own: the dialog opens them.
        LHyperLinkCreate(this, links[i].linkId, links[i].text, "", 0, -300, linkWidth, line);
        PlaceControl(links[i].linkId, icon + 2 * m, y + (icon - line) / 2, linkWidth, line);
    }
    ApplyLinkColours();

    LImageControlCreate(this, kSuiteLogoId, kLogoResource, 0, -300, logoWidth, 3 * (gap + line));
    PlaceControl(kSuiteLogoId, W - m - logoWidth, y1, logoWidth, 3 * (gap + line));
    if (LNativeView* logoView = LWindowGetControlView(this, kSuiteLogoId)) {
        LViewSetMouseHandler(logoView, &logo_);
        logo_.window = this;
        // One region covers the whole logo, counted from the logo's own corner; clicks and
        // hovering come back as commands to OnCommand.
        logo_.AddRegion({kSuiteLogoId, 0, 0, logoWidth, 3 * (gap + line), kSuiteLogoClickCommand, kSuiteLogoHoverCommand});
    }

    // The third link row starts at y1 + 2 * step; its line and a double gap below it complete the
    // height.
    LWindowSetSize(this, W, y1 + 2 * step + line + 2 * gap, false);
    BuildTabs();
    LTabViewSetSelectedCommand(this, kSuiteTabsId, kSuiteTabSelectedCommand);
    SetControlTooltips(this, kLinkTooltips, std::size(kLinkTooltips));
}

void LSuiteDialog::ApplyLinkColours() {
    const LRGBColor colour = UsesDarkTheme() ? Rgb8(160, 217, 255) : Rgb8(0, 50, 198);
    for (std::int32_t id : {kSuiteMoreLinkId, kSuiteNewsletterLinkId, kSuiteDiscountLinkId}) {
        LHyperLinkSetColor(this, id, colour);
    }
}

// The link colours are set explicitly, so they must be chosen again for the new theme; the panels
// only need repainting.
void LSuiteDialog::OnDarkThemeChanged() {
    ApplyLinkColours();
    taskList_.Invalidate();
    featured_.Invalidate();
}

void LSuiteDialog::BuildTabs() {
    while (LTabViewGetCount(this, kSuiteTabsId) > 0) LTabViewRemoveTab(this, kSuiteTabsId, 0);
    const std::vector<std::string> tabs = LSuiteTabNames();
    for (const std::string& tab : tabs) LTabViewAddTab(this, kSuiteTabsId, tab.c_str(), nullptr);
    char saved[kSettingsTextSize] = {};
    // A tab name given by the caller wins over the saved one. A name that matches no tab selects
    // the first, as LSuiteTabIndex answers 0.
    const char* wanted = initialTab_.c_str();
    if (initialTab_.empty()) {
        SettingsReadStringCurrentUser("Settings", "SelectedTab", kLSuiteDefaultTab, saved);
        wanted = saved;
    }
    LTabViewSelect(this, kSuiteTabsId, static_cast<int>(LSuiteTabIndex(tabs, wanted)));
    FillPanels();
}

// Looks the selected index up in a fresh list of names. This holds because BuildTabs adds the tabs
// in the order of that same list; an index outside it gives "".
std::string LSuiteDialog::CurrentTab() {
    const int index = LTabViewGetSelected(this, kSuiteTabsId);
    const std::vector<std::string> tabs = LSuiteTabNames();
    return index >= 0 && static_cast<std::size_t>(index) < tabs.size() ? tabs[static_cast<std::size_t>(index)]
                                                                       : std::string();
}

void LSuiteDialog::FillPanels() {
    const std::string tab = CurrentTab();
    const LSuitePanels panels = LFillSuitePanels(tab.c_str(), openedWithoutWindow,
                                                 [] { return static_cast<int>(LServiceRandom() & 0x7fffffff); },
                                                 IsRelatedProgramInstalled);
    // A menu target picked from the old contents must not be launched after the panels change.
    launchTile_ = {};
    taskList_.SetGroups(panels.list);
    featured_.SetGroups(panels.featured);
}

void LSuiteDialog::OnPanelEvent(int event, const LSuiteTile& tile) {
    if (!tile.program) return;
    if (event == 1) {
        RunSuiteTask(*this, tile);
    } else {
        OpenProgramWebPage(*tile.program, view);
    }
}

void LSuiteDialog::RunLaunchMenu() {
    // The target is stored before the menu opens, because the choice arrives later as
    // kSuiteLaunchItem, when the pointer may hover over something else.
    launchTile_ = featured_.HoveredTile();
    if (!launchTile_.program && taskList_.Model().HoveredGroup() >= 0) {
        launchTile_ = {taskList_.Model().Groups()[static_cast<std::size_t>(taskList_.Model().HoveredGroup())].program,
                       nullptr};
    }
    if (!launchTile_.program) return;
    std::int32_t x = 0, y = 0;
    const bool featured = featured_.HoveredTile().program != nullptr;
    const LPaintControlMouseHandler& handler = featured ? featured_.mouseHandler : taskList_.mouseHandler;
    std::int32_t cx = 0, cy = 0, cw = 0, ch = 0;
    GetControlRect(featured ? kSuiteFeaturedId : kSuiteTaskListId, &cx, &cy, &cw, &ch);
    // The event location is relative to the panel, so the panel's corner is added. Without a
    // location the menu opens at the panel's centre: x 10 and width 300 give 160.
    if (handler.GetEventLocation(&x, &y)) {
        x += cx;
        y += cy;
    } else {
        x = cx + cw / 2;
        y = cy + ch / 2;
    }
    LPopupMenu menu;
    menu.AddItem(kSuiteLaunchItem, "Launch...");
    menu.PopUp(this, x, y);
}

void LSuiteDialog::Search() {
    char text[kLShortStringSize] = {};
    GetControlText(kSuiteSearchInputId, text);
    std::string keywords = text;
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!keywords.empty() && blank(keywords.back())) keywords.pop_back();
    std::size_t start = 0;
    while (start < keywords.size() && blank(keywords[start])) ++start;
    // Input of nothing but spaces and tabs counts as empty: the user is asked for keywords and no
    // page is opened.
    if (start == keywords.size()) {
        LControlShowBubble(this, kSuiteSearchId, "Please enter keywords to search for");
        return;
    }
    LOpenSuiteUrl(LSuiteSearchUrl(keywords.c_str()), view);
}

void LSuiteDialog::OnCommand(std::int32_t id, std::int32_t detail) {
    switch (id) {
    case kSuiteSearchId:
        Search();
        return;
    case kSuiteMoreLinkId:
        LOpenSuiteUrl(LSuiteProductListUrl(), view);
        return;
    case kSuiteNewsletterLinkId:
        OpenNewsletterSignupPage(view);
        return;
    case kSuiteDiscountLinkId:
        LOpenSuiteUrl(LSuiteDiscountUrl(), view);
        return;
    case kSuiteLogoId:
    case kSuiteLogoClickCommand:
        LOpenSuiteUrl(LSuiteHomeUrl(), view);
        return;
    case kSuiteLaunchMenuCommand:
        RunLaunchMenu();
        return;
    case kSuiteLaunchItem: {
        // The tile is copied and the member cleared before the run, which opens modal windows; a
        // repeated command then finds no program and does nothing.
        const LSuiteTile tile = launchTile_;
        launchTile_ = {};
        if (tile.program) RunSuiteTask(*this, tile);
        return;
    }
    case kSuiteTabSelectedCommand:
        FillPanels();
        return;
    case kSuiteLogoHoverCommand:
        LControlShowBubble(this, kSuiteLogoId, "Click to visit our website");
        return;
    default:
        LDialog::OnCommand(id, detail);
    }
}

// The search is posted as the button's command, so Return and a click take the same path through
// OnCommand. The answer is false wherever the focus is.
bool LSuiteDialog::OnOK() {
    // Return in the search field searches; the window stays open.
    if (LTextInputGetFocusEditor(this, kSuiteSearchInputId) != nullptr) PostCommand(kSuiteSearchId);
    return false;
}

void LSuiteDialog::OnHelp() { LOpenHelpTopic(view, "suite"); }

void LSuiteDialog::OnDestroy() {
    // Ends the wait for a freshly installed program in RunSuiteTask, which tests IsClosing.
    closing_ = true;
    // CurrentTab asks the tab control, so this comes before the base class's OnDestroy.
    SettingsWriteStringCurrentUser("Settings", "SelectedTab", CurrentTab().c_str());
    // Adds the seconds the window was open, not one use: 90 seconds add 90.
    LCountSuiteUsage("os", std::llround(std::difftime(std::time(nullptr), openedAt_)));
    // Events still queued for the window find no record and are dropped.
    LRemoveLiveWindowRecord(this);
    registered_ = false;
    LDialog::OnDestroy();
}

void LOpenSuiteDialog(LWindow* owner, const char* tab) {
    LSuiteDialog dialog(tab);
    // Must be set before the window is created, since filling the panels reads it. An owner
    // without a view counts as no owner.
    dialog.openedWithoutWindow = owner == nullptr || owner->view == nullptr;
    dialog.CreateDialogWindow(owner ? owner->view : nullptr, 200, 200);
}
