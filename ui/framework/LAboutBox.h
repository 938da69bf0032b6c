#pragma once
// LAboutBox: the modal "About Tessary" dialog. Its "About" tab shows the
// application icon, the product's name, version and distributor and a link
// to the product's web page; "License Terms" and "Credits" show the licence
// agreement and the notices of the external tools in a text view. The window
// is small for "About" and larger for the two text tabs. A tab whose text is
// empty is left out, and a single remaining tab goes as well.

#include <cstdint>
#include <vector>

#include "foundation/text/LString.h"
#include "ui/framework/LDialog.h"

// The web page's address from the distributor's setting: "http://" put in
// front unless the value already holds it; without a setting the product's
// own page (none: no link target).
LString LAboutBoxWebPageUrl(const char* settingValue, const char* productPage);

class LAboutBox : public LDialog {
public:
    static constexpr std::int32_t kIconId = 101;
    static constexpr std::int32_t kNameId = 102;
    static constexpr std::int32_t kVersionId = 103;
    static constexpr std::int32_t kDistributorId = 104;
    static constexpr std::int32_t kWebPageId = 107;
    static constexpr std::int32_t kTabViewId = 108;
    static constexpr std::int32_t kTextId = 110;
    static constexpr int kIconResource = 338;

    // The tabs, as the showing knows them.
    enum class Tab { About, License, Credits };

    // The licence agreement and the notices of the external tools (joined).
    LAboutBox();

    // Runs the box modally over the owner view's window.
    void Run(LNativeView* ownerView);

    void OnInitDialog() override;
    void OnCommand(std::int32_t id, std::int32_t detail) override;

    // Shows the contents of the tab at the index of the tab view (the About
    // contents when there are no tabs); other indexes change nothing.
    void ShowTab(int index);
    const std::vector<Tab>& Tabs() const { return tabs_; }

    LString licenseText;
    LString creditsText;
    // The product's own web page, set by the program from its endpoint
    // table; the link's address unless the distributor names another.
    LString productPage;
    // What the work area gave when the box was made: its width, the vertical
    // centring offset and half its width.
    std::int32_t workAreaWidth = 0;
    std::int32_t centringOffset = 0;
    std::int32_t halfWorkAreaWidth = 0;
    bool aboutShown = false;

private:
    std::vector<Tab> tabs_;
};
