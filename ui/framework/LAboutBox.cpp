/*
 * Builds the about box from one set of controls and shows, hides and resizes them for each tab.
 * The constructor loads the texts, Run opens the dialog, and OnInitDialog creates the controls,
 * decides which tabs remain and shows the first. Later selections arrive through OnCommand, which
 * hands the index to ShowTab. The vector tabs_ translates tab view indexes into Tab values, so it
 * must keep the order in which the tabs were added; when it is empty, the tab view is hidden and
 * the About contents stand alone.
 */
#include "ui/framework/LAboutBox.h"

#include <cstring>

#include "foundation/components/LComponentNotices.h"
#include "foundation/settings/SharedSettings.h"
#include "platform/cocoa/controls/LControlAccess.h"
#include "platform/cocoa/controls/LControlFunctions.h"
#include "platform/cocoa/controls/LControlTextFunctions.h"
#include "platform/cocoa/controls/LTabViewFunctions.h"
#include "platform/cocoa/controls/LWindowFunctions.h"
#include "platform/cocoa/desktop/LEditView.h"
#include "ui/framework/LPixelRounding.h"

namespace {

constexpr const char* kProductName = "Tessary";
constexpr const char* kVersionText = "Version 12.00";
constexpr const char* kDefaultDistributor = "Orvel Software";

constexpr const char* kLicenseAgreement =
    "Tessary End-User License Agreement\n\n"
    "Tessary is provided \"as is\", without warranty of any kind, express or implied, including but not "
    "limited to the warranties of merchantability, fitness for a particular purpose and noninfringement. "
    "In no event shall the authors or the distributor be liable for any claim, damages or other liability "
    "arising from, out of or in connection with the software or its use.\n\n"
    "You may install and use Tessary on any number of computers. You may not sell it, rent it out or "
    "distribute altered copies of it under its name.\n\n"
    "The external tools that Tessary runs are licensed by their own authors under their own terms; "
    "their notices are listed under Credits.";

// Indexed by the value of Tab, not by the position in tabs_, so the order must follow the enum.
const char* const kTabLabels[] = {"About", "License Terms", "Credits"};

}  // namespace

LString LAboutBoxWebPageUrl(const char* settingValue, const char* productPage) {
    LString url;
    // A null setting counts as an empty one, so both lead to the product page; if that is null
    // too, the result is empty.
    const char* value = settingValue ? settingValue : "";
    if (*value == 0) {
        url = productPage ? productPage : "";
    } else if (std::strstr(value, "http://")) {
        url = value;
    } else {
        url.Format("http://%s", value);
    }
    return url;
}

LAboutBox::LAboutBox() {
    licenseText = kLicenseAgreement;
    LString unused;
    LJoinComponentNotices(creditsText, unused);
}

void LAboutBox::Run(LNativeView* ownerView) {
    LDialogSpec spec;
    spec.Fill("About Tessary", 340, 255, nullptr, 1);
    DoModal(ownerView, spec);
}

void LAboutBox::OnInitDialog() {
    DisableDarkTheme();  // always drawn light
    const float h = dialogUnitX;
    const float v = dialogUnitY;
    const double scale = LViewGetBackingScale(view);
    const std::int32_t gap = LRoundToPixels(0.59f * v);
    // Must equal the About width in ShowTab, since the controls centred here are not placed again
    // when the tab changes.
    const std::int32_t width = LRoundToPixels(42.5f * h);

    // The rectangles given at creation are provisional; PlaceControl sets the real ones, here or
    // in ShowTab.
    LTabViewCreate(this, kTabViewId, 0, -300, 500, 30);
    // The tab view sends its own id as the command, which is how OnCommand recognises a change of
    // tab.
    LTabViewSetSelectedCommand(this, kTabViewId, kTabViewId);
    tabs_ = {Tab::About, Tab::License, Tab::Credits};

    // The side is 64 units times the backing scale, so a scale of 2 gives 128 pixels.
    const std::int32_t iconSide = static_cast<std::int32_t>(64 * scale);
    const std::int32_t iconTop = LRoundToPixels(1.2f * v) + 2 * gap;
    LImageControlCreate(this, kIconId, kIconResource, 0, -300, iconSide, iconSide);
    PlaceControl(kIconId, (width - iconSide) / 2, iconTop, iconSide, iconSide);

    const std::int32_t nameTop = iconTop + iconSide + gap;
    const std::int32_t nameHeight = LRoundToPixels(1.25f * v);
    LTextStaticFormat centred;
    centred.alignment = 1;
    LTextStaticCreate(this, kNameId, kProductName, centred, 0, -300, 8, nameHeight);
    LControlSetFontScale(this, kNameId, 1.25, true);
    PlaceControl(kNameId, 0, nameTop, width, nameHeight);

    std::int32_t lineTop = nameTop + nameHeight + gap;
    char distributor[kLShortStringSize] = {};
    SharedSettingsRead("Distributor", "Name", kDefaultDistributor, distributor);
    LString distributorLine;
    distributorLine.Format("Distributed by %s", distributor);
    // The array borrows the characters of distributorLine, which must stay unchanged until the
    // loop is done.
    const std::pair<std::int32_t, const char*> lines[] = {{kVersionId, kVersionText},
                                                          {kDistributorId, distributorLine.c_str()}};
    for (const auto& [id, text] : lines) {
        LTextStaticCreate(this, id, text, centred, 0, -300, 8, nameHeight);
        LControlSetFontScale(this, id, 0.8, false);
        // Measured after the font scale is set, because the height depends on it. A distributor
        // line that needs more height moves the link below it down.
        const std::int32_t lineHeight = MeasureTextHeight(id, text, width);
        PlaceControl(id, 0, lineTop, width, lineHeight);
        lineTop += lineHeight;
    }

    char address[kLShortStringSize] = {};
    SharedSettingsRead("Distributor", "URL", "", address);
    const LString url = LAboutBoxWebPageUrl(address, productPage.c_str());
    LHyperLinkCreate(this, kWebPageId, "Tessary Web Page", url.c_str(), 0, -300, 500, 30);
    const std::int32_t linkWidth = MeasureControlText(kWebPageId);
    // The added 12 shifts the link 6 pixels right of centre: width 400 and link width 112 give 150
    // instead of 144.
    PlaceControl(kWebPageId, (width + 12 - linkWidth) / 2, lineTop + gap - 3, linkWidth, LRoundToPixels(1.23f * v));

    LEditFlags textFlags;
    textFlags.resizable = true;
    textFlags.readOnly = true;
    textFlags.border = true;
    textFlags.verticalScroller = true;
    LEditViewCreate(this, kTextId, textFlags, 0, -300, 500, 30);

    LPixelRect area{};
    LGetWorkAreaForView(view, &area);
    workAreaWidth = area.right - area.left;
    centringOffset = (area.bottom - area.top - LRoundToPixels(35.3f * v) - area.top) / 2;
    halfWorkAreaWidth = workAreaWidth / 2;

    // Credits is the last entry and License sits at index 1 whether or not Credits was removed.
    // About always stays, so a single remaining tab is About.
    if (creditsText.IsEmpty()) tabs_.pop_back();
    if (licenseText.IsEmpty()) tabs_.erase(tabs_.begin() + 1);
    if (tabs_.size() == 1) tabs_.clear();
    // Adding in the order of tabs_ makes index i of the tab view mean tabs_[i], on which ShowTab
    // relies.
    for (Tab tab : tabs_) LTabViewAddTab(this, kTabViewId, kTabLabels[static_cast<int>(tab)], nullptr);
    SetControlText(kTextId, licenseText.c_str());

    SetWindowText("About Tessary");
    if (tabs_.empty()) {
        ShowControl(kTabViewId, false);
        // With no tabs the index is not looked at, so -1 still shows the About contents.
        ShowTab(-1);
    } else {
        LTabViewSelect(this, kTabViewId, 0);
        ShowTab(0);
    }
    // Comes last because ShowTab has only now given the window its size.
    CenterOnOwner();
}

void LAboutBox::OnCommand(std::int32_t id, std::int32_t detail) {
    if (id == kTabViewId) {
        ShowTab(LTabViewGetSelected(this, kTabViewId));
        return;
    }
    LDialog::OnCommand(id, detail);
}

void LAboutBox::ShowTab(int index) {
    Tab tab = Tab::About;
    if (!tabs_.empty()) {
        // An index outside the list, such as -1 for no selection, leaves the present contents
        // standing.
        if (index < 0 || index >= static_cast<int>(tabs_.size())) return;
        tab = tabs_[static_cast<std::size_t>(index)];
    }
    const float h = dialogUnitX;
    const float v = dialogUnitY;
    const std::int32_t sideGap = LRoundToPixels(1.25f * h);
    const std::int32_t gap = LRoundToPixels(0.59f * v);
    const std::int32_t aboutIds[] = {kIconId, kNameId, kVersionId, kDistributorId, kWebPageId};
    if (tab == Tab::About) {
        const std::int32_t width = LRoundToPixels(42.5f * h);
        const std::int32_t height = LRoundToPixels(15 * v);
        ShowControl(kTextId, false);
        PlaceControl(kTabViewId, sideGap, gap, width - 2 * sideGap, height - 2 * gap);
        for (std::int32_t id : aboutIds) ShowControl(id, true);
        aboutShown = true;
        LWindowSetSize(this, width, height, false);
        return;
    }
    // Both text tabs share one text view, so its text is replaced each time one of them is shown.
    SetControlText(kTextId, tab == Tab::License ? licenseText.c_str() : creditsText.c_str());
    const std::int32_t width = LRoundToPixels(62.5f * h);
    const std::int32_t height = LRoundToPixels(35.3f * v);
    LWindowSetSize(this, width, height, false);
    PlaceControl(kTabViewId, sideGap, gap, width - 2 * sideGap, height - 2 * gap);
    const std::int32_t textTop = LRoundToPixels(1.2f * v) + 2 * gap;
    // The view starts at the tab row's height plus two gaps and ends two gaps above the window's
    // bottom. The tab view ends one gap above it, so the text keeps one gap inside its frame.
    PlaceControl(kTextId, 2 * sideGap, textTop, width - 4 * sideGap, height - LRoundToPixels(1.2f * v) - 4 * gap);
    for (std::int32_t id : aboutIds) ShowControl(id, false);
    aboutShown = false;
    ShowControl(kTextId, true);
}
