#pragma once
// The "Orvel Software Suite" window: the maker's programs by task, in tabs
// ("Popular", "Audio", ... "Converters"), in a task list with a run button
// per program and a "Featured Tasks" panel of up to three tasks drawn at
// random; a web search of the maker's catalogue; links to the product list,
// the newsletter and the discounts; the maker's logo. A task's program is
// run when it is installed, else offered for installation first. Usage is
// counted under "SuiteUsage".

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

#include "services/suite/LFeaturedPanel.h"
#include "services/suite/LLauncherPanel.h"
#include "ui/framework/LDialog.h"
#include "ui/framework/LHotSpotMouseHandler.h"
#include "ui/framework/LInterWinMessageHandler.h"

// Controls.
inline constexpr std::int32_t kSuiteTabsId = 101;
inline constexpr std::int32_t kSuiteTaskListId = 102;
inline constexpr std::int32_t kSuiteFeaturedId = 103;
inline constexpr std::int32_t kSuiteSearchIconId = 104;
inline constexpr std::int32_t kSuiteSearchInputId = 105;
inline constexpr std::int32_t kSuiteSearchId = 106;
inline constexpr std::int32_t kSuiteMoreIconId = 107;
inline constexpr std::int32_t kSuiteMoreLinkId = 108;
inline constexpr std::int32_t kSuiteNewsletterIconId = 109;
inline constexpr std::int32_t kSuiteNewsletterLinkId = 110;
inline constexpr std::int32_t kSuiteDiscountIconId = 111;
inline constexpr std::int32_t kSuiteDiscountLinkId = 112;
inline constexpr std::int32_t kSuiteLogoId = 113;
// Commands.
inline constexpr std::int32_t kSuiteLaunchItem = 1001;
inline constexpr std::int32_t kSuiteLaunchMenuCommand = 5011;
inline constexpr std::int32_t kSuiteTabSelectedCommand = 5012;
inline constexpr std::int32_t kSuiteLogoClickCommand = 5020;
inline constexpr std::int32_t kSuiteLogoHoverCommand = 5021;

inline constexpr const char kSuiteTitle[] = "Orvel Software Suite";
// What the links say when the maker's web host is not configured.
inline constexpr const char kSuiteWebNotSetUp[] =
    "The Orvel Software web site is not set up: no web host is configured in the \"Endpoints\" settings.";

class LSuiteDialog : public LDialog {
public:
    // An empty or null tab name opens the tab saved at the last close.
    explicit LSuiteDialog(const char* initialTab);
    ~LSuiteDialog() override;

    void OnInitDialog() override;
    void OnDestroy() override;
    bool OnOK() override;
    void OnCommand(std::int32_t id, std::int32_t detail) override;
    void OnHelp() override;
    void OnDarkThemeChanged() override;
    // A panel's event: 1 runs the tile's program, any other opens its page.
    virtual void OnPanelEvent(int event, const LSuiteTile& tile);

    // The label of the selected tab ("" none).
    std::string CurrentTab();
    // The "Launch..." menu for the featured panel's hovered task, else the
    // task list's hovered program.
    void RunLaunchMenu();
    // Both panels afresh for the selected tab.
    void FillPanels();

    LLauncherPanel& TaskList() { return taskList_; }
    LFeaturedPanel& Featured() { return featured_; }
    bool IsClosing() const { return closing_; }

    bool openedWithoutWindow = false;  // this program's own tasks are shown only then

private:
    void BuildTabs();
    void Search();
    void OpenLink(const std::string& url);
    void ApplyLinkColours();

    // Takes the panels' events 1 and 2 (data 1: the tile) as the live
    // window it registers as.
    class PanelEvents final : public LInterWinMessageHandler {
    public:
        explicit PanelEvents(LSuiteDialog* dialog) : dialog_(dialog) {}
        void HandleMessage(std::uint32_t eventId, std::int64_t data1, std::int64_t data2) override;

    private:
        LSuiteDialog* dialog_;
    };
    // Sends a panel's event to this window through its live-window record.
    void SendPanelEvent(int event, const LSuiteTile& tile);

    std::string initialTab_;
    PanelEvents panelEvents_{this};
    bool registered_ = false;
    std::time_t openedAt_ = 0;
    bool closing_ = false;
    LLauncherPanel taskList_;
    LFeaturedPanel featured_;
    LSuiteTile launchTile_;
    LHotSpotMouseHandler logo_;
};

// The main window's suite command: the dialog on the tab, modal over the
// owner (none: opened without a window).
void LOpenSuiteDialog(LWindow* owner, const char* tab);
