#pragma once
// The launch wizard: the small "Launch Tessary" window that asks at start-up
// whether to open an existing archive or create a new one. It is an owned
// window over the main window (closing as a cancel when the user clicks into
// the main window) holding one page with two large drawn buttons, "Close"
// and "Don't show this window again.", which writes "ShowLaunchWizard".

#include <cstdint>

#include "platform/cocoa/controls/LCustomButtonDrawer.h"
#include "platform/cocoa/controls/LOffscreenSurface.h"
#include "ui/framework/LOwnedWindow.h"
#include "ui/framework/LPropertySheet.h"

inline constexpr std::int32_t kLaunchOpen = 105;
inline constexpr std::int32_t kLaunchCreate = 106;
inline constexpr std::int32_t kLaunchDontShow = 9994;
inline constexpr std::int32_t kLaunchClose = 9995;
inline constexpr std::int32_t kLaunchPrompt = 9996;
// The page's size in points.
inline constexpr std::int32_t kLaunchPageWidth = 420;
inline constexpr std::int32_t kLaunchPageHeight = 300;

class LaunchWizDlg : public LPropertyPage {
public:
    LaunchWizDlg();
    ~LaunchWizDlg() override;

    void OnInitDialog() override;
    void LayoutControls(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) override;
    // Writes "ShowLaunchWizard" first, then hands the buttons to the window.
    void OnCommand(std::int32_t id, std::int32_t detail) override;
    void OnHelp() override;
    // Paints one of the two big buttons.
    void DrawBigButton(LPaintContext& context, std::int32_t id);

    LWindow* owningWindow = nullptr;
    LOffscreenSurface surface;
    // Dark grey (75 x 256 in each channel): the dark look's background.
    std::uint16_t backgroundRed = 19200, backgroundGreen = 19200, backgroundBlue = 19200;

private:
    class Drawer : public LCustomButtonDrawer {
    public:
        explicit Drawer(LaunchWizDlg* page) : page_(page) {}
        void DrawButton(LPaintContext& context, std::int32_t id) override { page_->DrawBigButton(context, id); }

    private:
        LaunchWizDlg* page_;
    };
    Drawer drawer_{this};
};

class LauncWizEmbeddedWindow : public LOwnedWindow {
public:
    // 0 none, 1 open, 2 create.
    std::int32_t choice = 0;
    LaunchWizDlg page;
    LWindow* mainWindow = nullptr;

    // Makes the window over the main window and shows it.
    bool Show(LWindow* main);
    void OnInitDialog() override;
    void OnCommand(std::int32_t id, std::int32_t detail) override;
    void EndDialog(std::int32_t code) override;
};
