// The about box's tabs and sizes, the owned window that follows its owner,
// and the icon list keyed by extension.
#include "ui/framework/LAboutBox.h"

#include "graphics/bitmap/LBitmap.h"
#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LDialogControls.h"
#include "platform/cocoa/controls/LDialogWindows.h"
#include "platform/cocoa/controls/LNativeWindowWidget.h"
#include "platform/cocoa/controls/LWindowBinding.h"
#include "platform/cocoa/controls/LWindowFunctions.h"
#include "tests/support/qt/DialogTestKit.h"
#include "tests/support/qt/WindowTestKit.h"
#include "ui/framework/LLVFileExtensionImageList.h"
#include "platform/cocoa/controls/LCocoaPanelImpl.h"
#include "platform/qt/LModalGate.h"
#include "ui/framework/LOwnedWindow.h"

using tessary::test::ScriptedModalResponder;
using tessary::test::WaitFor;

namespace {

class AboutBox : public tessary::test::WindowTest {};

std::int32_t Round(float value) { return static_cast<std::int32_t>(value + 0.5f); }

}  // namespace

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
        int tabCount = -1;
        std::vector<std::pair<std::int32_t, std::int32_t>> sizes;
        std::vector<bool> aboutShown;
        std::string lastText;
        responder.Then([&](LWindow& window) {
            tabCount = LControlGetTabCount(&window, LAboutBox::kTabViewId);
            auto record = [&] {
                // The width is the frame's, the height the content's.
                std::int32_t height = 0;
                LWindowGetSize(&window, nullptr, &height);
                sizes.emplace_back(LTopLevelOf(&window)->FrameRect().width(), height);
                aboutShown.push_back(LControlIsShown(&window, LAboutBox::kNameId) &&
                                     LControlIsShown(&window, LAboutBox::kWebPageId) &&
                                     !LControlIsShown(&window, LAboutBox::kTextId));
            };
            record();
            for (int tab = 1; tab < tabCount; ++tab) {
                LControlSelectTab(&window, LAboutBox::kTabViewId, tab);
                record();
                char text[260] = {};
                window.GetControlText(LAboutBox::kTextId, text);
                lastText = text;
            }
            window.SendCommand(kLCommandCancel);
        });
        box.Run(nullptr);
        EXPECT_EQ(box.Tabs(), c.tabs);
        EXPECT_EQ(tabCount, static_cast<int>(c.tabs.size()));
        ASSERT_FALSE(sizes.empty());
        EXPECT_TRUE(aboutShown[0]);
        const float h = box.dialogUnitX, v = box.dialogUnitY;
        EXPECT_EQ(sizes[0], std::make_pair(Round(42.5f * h), Round(15 * v)));
        for (std::size_t i = 1; i < sizes.size(); ++i) {
            EXPECT_FALSE(aboutShown[i]);
            EXPECT_EQ(sizes[i], std::make_pair(Round(62.5f * h), Round(35.3f * v)));
        }
        if (c.tabs.size() > 1) {
            EXPECT_EQ(lastText, c.tabs.back() == LAboutBox::Tab::Credits ? c.credits : c.license);
        }
        EXPECT_EQ(responder.titles(), std::vector<std::string>{"About Tessary"});
    }
}

TEST(AboutBoxWebPage, HttpIsPutInFrontUnlessTheValueHasIt) {
    EXPECT_STREQ(LAboutBoxWebPageUrl("www.example.org/tool").c_str(), "http://www.example.org/tool");
    EXPECT_STREQ(LAboutBoxWebPageUrl("http://example.org").c_str(), "http://example.org");
    EXPECT_STREQ(LAboutBoxWebPageUrl("see http://example.org").c_str(), "see http://example.org");
}

namespace {

class RecordingOwned : public LOwnedWindow {
public:
    std::vector<std::int32_t> ends;
    void EndDialog(std::int32_t code) override {
        if (view) ends.push_back(code);
        LOwnedWindow::EndDialog(code);
    }
};

void MakeOwner(tessary::test::RecordingWindow& owner) {
    LWindowCreate(&owner, 400, 300, kLWindowTitled | kLWindowClosable | kLWindowResizable, false, nullptr);
    owner.OpenModeless(nullptr, kLShowCentredOnScreen, true);
}

}  // namespace

TEST_F(AboutBox, AnOwnedWindowFollowsItsOwnerAndClosesWithIt) {
    tessary::test::RecordingWindow owner;
    MakeOwner(owner);
    RecordingOwned owned;
    LWindowCreate(&owned, 200, 100, kLWindowTitled | kLWindowClosable, false, owner.view);
    ASSERT_TRUE(owned.Create(&owner, kLShowCentredOnOwner));
    ASSERT_TRUE(WaitFor([&] { return LWindowIsVisible(&owned); }));

    LTopLevelOf(&owner)->showMinimized();
    ASSERT_TRUE(WaitFor([&] { return !LWindowIsVisible(&owned); })) << "hides with its minimised owner";
    LTopLevelOf(&owner)->showNormal();
    ASSERT_TRUE(WaitFor([&] { return LWindowIsVisible(&owned); })) << "comes back with it";

    owner.Close();
    ASSERT_TRUE(WaitFor([&] { return owned.view == nullptr; })) << "closes with its owner";
    EXPECT_EQ(owned.ends, std::vector<std::int32_t>{kLCommandCancel});
}

TEST_F(AboutBox, AnAutoClosingWindowEndsAsACancelWhenItLosesTheFocusOrItsOwnerIsMinimisedOrSized) {
    tessary::test::RecordingWindow owner;
    MakeOwner(owner);
    enum class Trigger { FocusLost, OwnerMinimised, OwnerSizedByTheUser };
    for (Trigger trigger : {Trigger::OwnerSizedByTheUser, Trigger::FocusLost, Trigger::OwnerMinimised}) {
        SCOPED_TRACE(static_cast<int>(trigger));
        RecordingOwned owned;
        owned.SetAutoClose(true);
        LWindowCreate(&owned, 200, 100, kLWindowTitled, false, owner.view);
        ASSERT_TRUE(owned.Create(&owner, kLShowCentredOnOwner));
        ASSERT_TRUE(WaitFor([&] { return LWindowIsVisible(&owned); }));
        QWidget* ownerWindow = LTopLevelOf(&owner);
        switch (trigger) {
            case Trigger::FocusLost:
                owned.OnDeactivate();  // the focus went to the owner
                break;
            case Trigger::OwnerMinimised:
                ownerWindow->showMinimized();
                break;
            case Trigger::OwnerSizedByTheUser:
                // The program sizing the owner is no live resize.
                LWindowSetSize(&owner, 420, 320, false);
                tessary::test::RunPendingEvents();
                ASSERT_NE(owned.view, nullptr) << "still open before the user sizes the owner";
                ownerWindow->resize(ownerWindow->size() + QSize(30, 20));
                break;
        }
        ASSERT_TRUE(WaitFor([&] { return owned.view == nullptr; }));
        EXPECT_EQ(owned.ends, std::vector<std::int32_t>{kLCommandCancel});
        ownerWindow->showNormal();
    }
    owner.Close();
}

TEST_F(AboutBox, AnAutoClosingPanelSitsAtThePopUpLevelAndTakesWorkWhileAnotherWindowIsModal) {
    tessary::test::RecordingWindow owner;
    MakeOwner(owner);
    RecordingOwned owned;
    owned.SetAutoClose(true);
    LWindowCreate(&owned, 200, 100, kLWindowTitled, true, owner.view);
    ASSERT_TRUE(owned.Create(&owner, kLShowCentredOnOwner));
    auto* panel = dynamic_cast<LCocoaPanelImpl*>(LTopLevelOf(&owned));
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->AutoCloseOnFocusLost());
    EXPECT_EQ(panel->Level(), LNativeWindowWidget::kPopUpMenuLevel);

    QWidget modal;
    LModalGate::Instance().Begin(&modal);
    EXPECT_TRUE(panel->WorksWhenModal());
    EXPECT_TRUE(LModalGate::Instance().Admits(panel));
    EXPECT_FALSE(LModalGate::Instance().Admits(LTopLevelOf(&owner)));
    owned.SetAutoClose(false);
    EXPECT_FALSE(panel->AutoCloseOnFocusLost());
    EXPECT_FALSE(LModalGate::Instance().Admits(panel));
    LModalGate::Instance().End(&modal);
    owned.EndDialog(kLCommandOK);
    owner.Close();
}

namespace {

class RecordingImageList : public LLVFileExtensionImageList {
public:
    RecordingImageList() : LLVFileExtensionImageList(nullptr, 0) {}
    std::vector<std::size_t> handed;  // the length of every hand-over
protected:
    void HandIcons(const std::vector<const LGuiCocoaImage*>& icons) override { handed.push_back(icons.size()); }
};

LGuiCocoaImage SomeImage() {
    LBitmap bitmap(LPixelFormat::BGRA32, 2, 2);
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
    EXPECT_EQ(list.GetImageIndex(nullptr, "zip"), LLVFileExtensionImageList::kNoImage);
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_EQ(list.GetImageIndex(&image, "zip"), 0u);
    EXPECT_EQ(list.GetImageIndex(&image, "ZIP"), 0u);
    EXPECT_EQ(list.GetImageIndex(&image, "Txt"), 1u);
    EXPECT_EQ(list.GetImageIndex(&image, "txt"), 1u);
    EXPECT_EQ(list.AddImageNode(&image), 3u);
    EXPECT_EQ(list.handed, (std::vector<std::size_t>{1, 2, 3}));
    for (int i = 0; i < 300; ++i) {
        std::string extension = "e";
        extension += std::to_string(i);
        list.GetImageIndex(&image, extension.c_str());
    }
    EXPECT_EQ(list.GetImageIndex(&image, "e299"), 302u) << "indexes go on past the 260th";
    EXPECT_EQ(list.handed.back(), 260u);
}
