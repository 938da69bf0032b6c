// The about box's tabs and sizes, and the icon list keyed by extension.
#include "ui/framework/LAboutBox.h"

#include <QScreen>

#include "graphics/bitmap/LBitmap.h"
#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LControlAccess.h"
#include "platform/cocoa/controls/LTabViewFunctions.h"
#include "platform/cocoa/controls/LDialogWindows.h"
#include "platform/cocoa/controls/LNativeWindowWidget.h"
#include "platform/cocoa/controls/LWindowBinding.h"
#include "platform/cocoa/controls/LWindowFunctions.h"
#include "tests/support/qt/DialogTestKit.h"
#include "tests/support/qt/WindowTestKit.h"
#include "ui/framework/LLVFileExtensionImageList.h"

using tessary::test::ScriptedModalResponder;
using tessary::test::WaitFor;

namespace {

class AboutBox : public tessary::test::WindowTest {};

// Adds a half and cuts off the fraction, so 297.5 becomes 298. This rounds correctly only for
// values that are not negative, which sizes are.
std::int32_t Round(float value) { return static_cast<std::int32_t>(value + 0.5f); }

}  // namespace

// Runs the box once for each mix of license and credits text. The responder steps through the tabs
// while the box is open and records what it sees; the checks follow after Run has returned. An
// empty text leaves out its tab, and with both empty there are no tabs at all, only the plain
// about contents.
TEST_F(AboutBox, EachTabSizesTheBoxAndShowsItsContents) {
    struct Case {
        const char* license;
        const char* credits;
        std::vector<LAboutBox::Tab> tabs;
    } cases[] = {
        {"The terms", "The notices", {LAboutBox::Tab::About, LAboutBox::Tab::License, LAboutBox::Tab::Credits}},
        {"The terms", "", {LAboutBox::Tab::About, LAboutBox::Tab::License}},
        {"", "The notices", {LAboutBox::Tab::About, LAboutBox::Tab::Credits}},
        {"", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.license) + " / " + c.credits);
        LAboutBox box;
        box.licenseText = c.license;
        box.creditsText = c.credits;
        ScriptedModalResponder responder;
        // Starts at -1 so that a responder that never ran is not taken for the last case, where 0
        // tabs are expected.
        int tabCount = -1;
        std::vector<std::pair<std::int32_t, std::int32_t>> sizes;
        std::vector<bool> aboutShown;
        std::string lastText;
        responder.Then([&](LWindow& window) {
            tabCount = LTabViewGetCount(&window, LAboutBox::kTabViewId);
            auto record = [&] {
                // The width is the frame's, the height the content's.
                std::int32_t height = 0;
                LWindowGetSize(&window, nullptr, &height);
                sizes.emplace_back(LTopLevelOf(&window)->FrameRect().width(), height);
                // The about contents count as shown only if the name and the web page are visible
                // and the text field, which the other tabs use, is hidden.
                aboutShown.push_back(LControlIsShown(&window, LAboutBox::kNameId) &&
                                     LControlIsShown(&window, LAboutBox::kWebPageId) &&
                                     !LControlIsShown(&window, LAboutBox::kTextId));
            };
            // Records the state the box opens in; the loop then starts at 1 because tab 0 is
            // already showing. Without tabs this is the only record.
            record();
            for (int tab = 1; tab < tabCount; ++tab) {
                LTabViewSelect(&window, LAboutBox::kTabViewId, tab);
                record();
                char text[kLShortStringSize] = {};
                window.GetControlText(LAboutBox::kTextId, text);
                lastText = text;
            }
            // Run returns only when the box is closed, so the responder has to end it.
            window.SendCommand(kLCommandCancel);
        });
        box.Run(nullptr);
        EXPECT_EQ(box.Tabs(), c.tabs);
        EXPECT_EQ(tabCount, static_cast<int>(c.tabs.size()));
        ASSERT_FALSE(sizes.empty());
        EXPECT_TRUE(aboutShown[0]);
        const float h = box.dialogUnitX, v = box.dialogUnitY;
        // The sizes are multiples of the box's own dialog units, read back after Run. With units
        // of 8 and 17, the about contents would take 42.5 * 8 = 340 by 15 * 17 = 255, and a text
        // tab 500 by 35.3 * 17 = 600.1, rounded to 600.
        EXPECT_EQ(sizes[0], std::make_pair(Round(42.5f * h), Round(15 * v)));
        for (std::size_t i = 1; i < sizes.size(); ++i) {
            EXPECT_FALSE(aboutShown[i]);
            EXPECT_EQ(sizes[i], std::make_pair(Round(62.5f * h), Round(35.3f * v)));
        }
        if (c.tabs.size() > 1) {
            // The loop ends on the last tab, so the text read last is the credits where there are
            // any, and otherwise the license.
            EXPECT_EQ(lastText, c.tabs.back() == LAboutBox::Tab::Credits ? c.credits : c.license);
        }
        EXPECT_EQ(responder.titles(), std::vector<std::string>{"About Tessary"});
    }
}

TEST(AboutBoxWebPage, HttpIsPutInFrontUnlessTheValueHasIt) {
    const char* product = "http://www.tessary.org";
    EXPECT_STREQ(LAboutBoxWebPageUrl("www.example.org/tool", product).c_str(), "http://www.example.org/tool");
    EXPECT_STREQ(LAboutBoxWebPageUrl("http://example.org", product).c_str(), "http://example.org");
    // The prefix is looked for anywhere in the value, not just at its start, so this one is left
    // as it is.
    EXPECT_STREQ(LAboutBoxWebPageUrl("see http://example.org", product).c_str(), "see http://example.org");
    // Without the distributor's address: the product's own page.
    EXPECT_STREQ(LAboutBoxWebPageUrl("", product).c_str(), product);
    EXPECT_STREQ(LAboutBoxWebPageUrl(nullptr, product).c_str(), product);
}

namespace {

class RecordingImageList : public LLVFileExtensionImageList {
public:
    RecordingImageList() : LLVFileExtensionImageList(nullptr, 0) {}
    std::vector<std::size_t> handed;  // the length of every hand-over
protected:
    // Notes how many icons would be handed over instead of passing them on, so the list can be
    // tested without a control.
    void HandIcons(const std::vector<const LGuiCocoaImage*>& icons) override { handed.push_back(icons.size()); }
};

LGuiCocoaImage SomeImage() {
    LBitmap bitmap(LPixelFormat::BGRA32, 2, 2);
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one. The pixels are left unset, since the tests need only an image
    // that is not empty.
    EXPECT_TRUE(bitmap.EnsureAllocated());
    LGuiCocoaImage image;
    image.SetFromCGImages(&bitmap, nullptr);
    return image;
}

}  // namespace

TEST(ExtensionImageList, OneIndexPerExtensionWhateverItsCaseAndAtMost260IconsHandedOver) {
    RecordingImageList list;
    const LGuiCocoaImage image = SomeImage();
    ASSERT_FALSE(image.IsEmpty());
    // Without an image the extension is not remembered either: the count stays 0, and zip can
    // still get index 0 on the next call.
    EXPECT_EQ(list.GetImageIndex(nullptr, "zip"), LLVFileExtensionImageList::kNoImage);
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_EQ(list.GetImageIndex(&image, "zip"), 0u);
    EXPECT_EQ(list.GetImageIndex(&image, "ZIP"), 0u);
    EXPECT_EQ(list.GetImageIndex(&image, "Txt"), 1u);
    EXPECT_EQ(list.GetImageIndex(&image, "txt"), 1u);
    // An image added without an extension takes index 2, but the call returns the new count, 3.
    // The three hand-overs checked next show that finding a known extension again hands over
    // nothing.
    EXPECT_EQ(list.AddImageNode(&image), 3u);
    EXPECT_EQ(list.handed, (std::vector<std::size_t>{1, 2, 3}));
    for (int i = 0; i < 300; ++i) {
        std::string extension = "e";
        extension += std::to_string(i);
        list.GetImageIndex(&image, extension.c_str());
    }
    // Indexes 0 to 2 are taken, so e0 has 3 and e299 has 3 + 299 = 302. The list then holds 303
    // icons, yet a hand-over stops at 260.
    EXPECT_EQ(list.GetImageIndex(&image, "e299"), 302u) << "indexes go on past the 260th";
    EXPECT_EQ(list.handed.back(), 260u);
}

// Placed low on its screen, the box that grows for its License tab moves up
// rather than reach below the screen's edge.
TEST_F(AboutBox, GrowingForItsLongTabTheBoxStaysOnItsScreen) {
    LAboutBox box;
    box.licenseText = "The terms";
    ScriptedModalResponder responder;
    // Both stay null if the responder does not get far enough, and contains() is false for a null
    // rectangle, so the final check fails instead of passing unnoticed.
    QRect area, grown;
    responder.Then([&](LWindow& window) {
        LNativeWindowWidget* top = LTopLevelOf(&window);
        area = top->screen()->availableGeometry();
        const QRect frame = top->FrameRect();
        // QRect's bottom() is the last row inside, top + height - 1, hence the + 1. In an area of
        // rows 0 to 899, a frame 300 high goes to y = 600 and ends on row 899.
        top->move(frame.x(), area.bottom() + 1 - frame.height());
        // The window system may move and resize a window some time after being asked, so both
        // steps wait for the frame to change before going on.
        ASSERT_TRUE(WaitFor([&] { return top->FrameRect().bottom() == area.bottom(); }));
        LTabViewSelect(&window, LAboutBox::kTabViewId, 1);
        ASSERT_TRUE(WaitFor([&] { return top->FrameRect().height() > frame.height(); }));
        grown = top->FrameRect();
        window.SendCommand(kLCommandCancel);
    });
    box.Run(nullptr);
    EXPECT_TRUE(area.contains(grown)) << grown.y() << "+" << grown.height() << " in " << area.y() << "+"
                                      << area.height();
}
