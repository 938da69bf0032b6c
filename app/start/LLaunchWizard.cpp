/*
 * Shows a small start window with two large buttons, one to open and one to create an archive, and
 * passes the choice to the main window as a command. The window owns a page that holds the
 * controls; the page saves the "don't show again" choice on each command it gets and hands its
 * button clicks to the window. The window then destroys the page, closes itself and only after
 * that sends the command. The object can be shown again once it has closed, as Show resets the
 * state of the last run.
 */
#include "app/start/LLaunchWizard.h"

#include <algorithm>
#include <cstring>

#include "foundation/settings/Settings.h"
#include "foundation/text/LUtf.h"
#include "graphics/LPaintContext.h"
#include "platform/cocoa/controls/LButtonFunctions.h"
#include "platform/cocoa/controls/LControlFunctions.h"
#include "platform/cocoa/controls/LWindowFunctions.h"
#include "ui/framework/LHelpTopic.h"
#include "ui/framework/LPixelRounding.h"

namespace {

constexpr std::int32_t kOpenArchiveCommand = 3035;
constexpr std::int32_t kCreateArchiveCommand = 3157;

void DrawText(LPaintContext& context, const char* text, float points, bool bold, const LGuiColorAlpha& colour,
              float x, float y, float width, float height) {
    LFontDescription font;
    font.size = points;
    font.style = bold ? kLFontBold : 0;
    context.SetFont(font);
    char16_t units[kLShortStringSize];
    // UTF-8 text never needs more UTF-16 units than it has bytes, so a buffer with a short
    // string's count of units has room for a short string.
    Utf8ToUtf16(units, text, kLShortStringSize);
    LGuiSolidBrush ink(colour);
    // Width and height are held to at least 1, so a button too narrow for its text still gives a
    // valid rectangle.
    context.DrawTextInRect(units, LBoundingBox2T<float>{x, y, x + std::max(width, 1.0f), y + std::max(height, 1.0f)},
                           0, 1, 0, 3, &ink);
}

}  // namespace

// ---- The page -----------------------------------------------------------------------

LaunchWizDlg::LaunchWizDlg() = default;

// The surface is a member of the page, so it is detached from the view before it goes.
LaunchWizDlg::~LaunchWizDlg() { surface.DetachView(); }

void LaunchWizDlg::OnInitDialog() {
    // The dark look paints the page in its own dark grey; the light look
    // keeps the window's background.
    if (UsesDarkTheme()) {
        surface.kind = kLSurfaceColor;
        surface.SetBackgroundColor(LRGBColor{backgroundRed, backgroundGreen, backgroundBlue});
        surface.AttachView(this);
    }
    drawer_.SetWindow(this);
    LTextStaticCreate(this, kLaunchPrompt, "Please select what you want to do:", LTextStaticFormat{}, 0, 0, 10, 10);
    // The line break separates title from description; DrawBigButton splits the text there and
    // draws the halves in different sizes.
    LButtonCreateCool(this, kLaunchOpen, "Open\nOpen an existing archive");
    LButtonCreateCool(this, kLaunchCreate, "Create\nCreate a new archive");
    for (std::int32_t id : {kLaunchOpen, kLaunchCreate}) {
        drawer_.AttachToButton(id);
        drawer_.SetBorderOnHover(id, true);
    }
    LButtonCreateCheckBox(this, kLaunchDontShow, "Don't show this window again.", 0, 0, 10, 10);
    LButtonSetCheck(this, kLaunchDontShow, 0);
    LButtonCreatePush(this, kLaunchClose, "Close", 0, 0, 10, 10);
}

void LaunchWizDlg::LayoutControls(std::int32_t, std::int32_t, std::int32_t width, std::int32_t height) {
    std::int32_t clientWidth = 0, clientHeight = 0;
    LWindowGetSize(this, &clientWidth, &clientHeight);
    // Until both the given size and the window's own size are known, nothing is placed, since the
    // formulas below would give negative sizes.
    if (width <= 0 || height <= 0 || clientWidth <= 0 || clientHeight <= 0) return;
    const float ux = dialogUnitX, uy = dialogUnitY;
    const std::int32_t line = LRoundToPixels(1.23f * uy);
    const std::int32_t gap = LRoundToPixels(0.59f * uy);
    const std::int32_t left = LRoundToPixels(2 * ux);
    const std::int32_t top = LRoundToPixels(3 * uy);
    PlaceControl(kLaunchPrompt, left, top - (line + gap), width, line);
    // Half of the window's height, less a share for the prompt and the bottom row, goes to each
    // button. With uy 10 and both heights 300, line is 12, gap 6 and top 30. A button is then 150
    // - 3 - 42 = 105 high, Open covers 30 to 135, Create 143 to 248, and the bottom row starts at
    // 264.
    const std::int32_t buttonHeight = clientHeight / 2 - 3 - LRoundToPixels(4.2f * uy);
    const std::int32_t buttonWidth = clientWidth - LRoundToPixels(4 * ux);
    PlaceControl(kLaunchOpen, left, top, buttonWidth, buttonHeight);
    PlaceControl(kLaunchCreate, left, top + gap + buttonHeight + 2, buttonWidth, buttonHeight);
    const std::int32_t bottom = height - 2 * (line + gap);
    PlaceControl(kLaunchDontShow, LRoundToPixels(3 * ux), bottom, LRoundToPixels(34 * ux), line);
    // The button is placed from the right edge: with ux 8 it is 72 wide and starts at width - 92,
    // which leaves a margin of 20.
    PlaceControl(kLaunchClose, width - LRoundToPixels(9 * ux) - 2 * LRoundToPixels(1.25f * ux), bottom,
                 LRoundToPixels(9 * ux), line);
}

void LaunchWizDlg::OnCommand(std::int32_t id, std::int32_t detail) {
    // The setting is written before the command is passed on, because the window's handler
    // destroys this page and its check box. A checked box stores "0", an unchecked one "1".
    SettingsWriteStringCurrentUser("Settings", "ShowLaunchWizard", LButtonIsChecked(this, kLaunchDontShow) ? "0" : "1");
    if ((id == kLaunchOpen || id == kLaunchCreate || id == kLaunchClose) && owningWindow) {
        owningWindow->OnCommand(id, detail);
        return;
    }
    LPropertyPage::OnCommand(id, detail);
}

void LaunchWizDlg::OnHelp() { LOpenHelpTopic(view, "introduction"); }

void LaunchWizDlg::DrawBigButton(LPaintContext& context, std::int32_t id) {
    int width = 0, height = 0;
    context.GetSizeInPixels(&width, &height);
    // A button that has no area yet is not drawn; the sizes below are all derived from these two.
    if (width <= 0 || height <= 0) return;
    const bool dark = UsesDarkTheme();
    const double scale = LViewGetBackingScale(view);
    context.FillVerticalGradient(dark ? LMakeColorAlpha(76, 76, 76) : LMakeColorAlpha(255, 255, 255),
                                 dark ? LMakeColorAlpha(54, 54, 54) : LMakeColorAlpha(240, 240, 240), 0, 0, width,
                                 height);
    // The half-pixel offset and the size less one keep a one-pixel line on the outermost pixels
    // instead of spreading it over two rows.
    context.StrokeRectXYWH(dark ? LMakeColorAlpha(32, 32, 32) : LMakeColorAlpha(173, 173, 173), nullptr, 0.5f, 0.5f,
                           float(width - 1), float(height - 1), float(scale));

    LGuiCocoaImage picture;
    // The picture takes at most three fifths of the height. With height 100 and dialogUnitY 13 it
    // is min(60, 39) = 39 and starts at (100 - 39) / 2 = 30.
    const std::int32_t side = std::min(height * 3 / 5, LRoundToPixels(3 * dialogUnitY));
    const std::int32_t pictureLeft = LRoundToPixels(3.5f * dialogUnitX);
    // If the picture cannot be loaded or resized, the text is still drawn, at the same indent.
    if (picture.LoadResource(dark ? "429" : "430") && picture.ResizeTo(side, side))
        picture.DrawAlpha(&context, pictureLeft, (height - side) / 2, side, side, 1.0f);

    char text[kLShortStringSize] = {};
    LButtonGetText(this, id, text);
    char* description = std::strchr(text, '\n');
    // The text is cut in place: the title ends at the line break and the description starts behind
    // it. Without a break the whole text is the title.
    if (description) *description++ = '\0';
    const float normal = float(13 * scale);
    const float textLeft = float(pictureLeft + side + LRoundToPixels(1.5f * dialogUnitX));
    const float textWidth = float(width) - textLeft - float(dialogUnitX);
    const float titleHeight = normal * 1.3f * 1.4f;
    const float descriptionHeight = normal * 1.4f;
    // Title and description are centred as one block. At scale 1 their heights are 23.66 and 18.2,
    // so in a button 100 high the title starts near 29. The space for a description is kept even
    // when there is none.
    const float textTop = (float(height) - titleHeight - descriptionHeight) / 2;
    const LGuiColorAlpha ink = dark ? LMakeColorAlpha(240, 240, 240) : LMakeColorAlpha(30, 30, 30);
    DrawText(context, text, normal * 1.3f, true, ink, textLeft, textTop, textWidth, titleHeight);
    if (description)
        DrawText(context, description, normal, false,
                 dark ? LMakeColorAlpha(200, 200, 200) : LMakeColorAlpha(90, 90, 90), textLeft, textTop + titleHeight,
                 textWidth, descriptionHeight);
}

// ---- The window ---------------------------------------------------------------------

bool LauncWizEmbeddedWindow::Show(LWindow* main) {
    // A second call while the window is up returns false and leaves the shown one alone.
    if (!main || !main->view || IsAlive()) return false;
    mainWindow = main;
    choice = 0;
    // EndDialog set this flag when the window last closed; the page is reused, so it has to be
    // cleared before the page is bound again.
    page.destroying = false;
    const double scale = LViewGetBackingScale(main->view);
    LWindowCreate(this, static_cast<std::int32_t>(kLaunchPageWidth * scale),
                  static_cast<std::int32_t>(kLaunchPageHeight * scale), kLWindowTitled, false, main->view);
    return Create(main, kLShowCentredOnOwner);
}

void LauncWizEmbeddedWindow::OnInitDialog() {
    SetWindowText("Launch Tessary");
    SetAutoClose(true);
    // The page passes its clicks on through this pointer and would fall back to the base handling
    // without it, so it is set before the page is shown.
    page.owningWindow = this;
    page.Bind(this, kLaunchPageWidth, kLaunchPageHeight);
    page.ShowWindow(true);
}

void LauncWizEmbeddedWindow::OnCommand(std::int32_t id, std::int32_t detail) {
    switch (id) {
        case kLaunchClose:
            EndDialog(0);
            return;
        case kLaunchOpen:
        case kLaunchCreate: {
            // The window goes before the command runs, so that the file
            // chooser it may open is not under it.
            choice = id == kLaunchOpen ? 1 : 2;
            // The pointer is copied first, so nothing after EndDialog depends on this window's
            // members.
            LWindow* main = mainWindow;
            EndDialog(1);
            if (main) main->SendCommand(id == kLaunchOpen ? kOpenArchiveCommand : kCreateArchiveCommand);
            return;
        }
        default:
            LOwnedWindow::OnCommand(id, detail);
    }
}

void LauncWizEmbeddedWindow::EndDialog(std::int32_t code) {
    // A call without a view, or while the window is already being destroyed, does nothing, so the
    // page is not torn down twice.
    if (!view || destroying) return;
    if (page.view) {
        // The page goes before the window that holds it: it is marked as going, its surface leaves
        // the view, and only then is the view destroyed.
        page.destroying = true;
        page.surface.DetachView();
        LWindowDestroy(&page);
    }
    LOwnedWindow::EndDialog(code);
}
