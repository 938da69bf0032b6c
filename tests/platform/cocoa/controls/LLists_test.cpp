// Pull-down lists and combo boxes: item numbering, selection, separators,
// and the commands of choosing and editing.
#include <QAbstractItemView>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "graphics/qt/LQtGraphicsHandles.h"
#include "platform/cocoa/controls/LButtonFunctions.h"
#include "platform/cocoa/controls/LCocoaComboBoxImpl.h"
#include "platform/cocoa/controls/LCocoaPullDownListImpl.h"
#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LControlBubble.h"
#include "platform/cocoa/controls/LControlCommandKeys.h"
#include "tests/support/qt/BubbleRecorder.h"
#include "tests/support/qt/WindowTestKit.h"

using tessary::test::CreateShown;
using tessary::test::RecordingWindow;
using tessary::test::RunPendingEvents;
using tessary::test::ViewOf;
using tessary::test::WaitFor;

namespace {

class Lists : public tessary::test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        CreateShown(window);
    }
    LCocoaPullDownListImpl* PullDown() {
        auto* list = new LCocoaPullDownListImpl(QRect(10, 10, 200, 24), &window, ViewOf(window));
        list->SetID(60);
        return list;
    }
    LCocoaComboBoxImpl* Combo() {
        auto* box = new LCocoaComboBoxImpl(QRect(10, 50, 200, 24), &window, ViewOf(window));
        box->SetID(61);
        box->SetManager(new LCocoaComboBoxManager(box));
        return box;
    }
    static std::vector<std::string> Titles(const LCocoaPullDownListImpl* list) {
        std::vector<std::string> titles;
        for (int index = 0; index < list->GetItemCount(); ++index) titles.push_back(list->GetItemTitleAtIndex(index));
        return titles;
    }

    RecordingWindow window;
};

using Strings = std::vector<std::string>;

TEST_F(Lists, PullDownItemsAreNumberedByPlace) {
    LCocoaPullDownListImpl* list = PullDown();
    EXPECT_EQ(list->AddItem(""), -1);
    EXPECT_EQ(list->AddItem("A"), 0);
    EXPECT_EQ(list->AddItem("B", 20), 1);
    EXPECT_EQ(list->AddItem("C"), 2);
    EXPECT_EQ(list->GetItemCount(), 3);
    EXPECT_EQ(list->MenuItemCount(), 4) << "the hidden title row";
    list->SelectAtIndex(2);
    EXPECT_EQ(list->InsertItem("X", 1), 1);
    EXPECT_EQ(Titles(list), (Strings{"A", "X", "B", "C"}));
    EXPECT_EQ(list->GetSelectedItemTitle(), "C");
    EXPECT_EQ(list->GetSelectedItem(), 3);
    EXPECT_EQ(list->GetItemDataAtIndex(2), 20);
    EXPECT_EQ(list->GetItemDataAtIndex(1), -1);
    EXPECT_EQ(list->FindItemWithData(20), 2);

    // A title that appears earlier does not steal the inserted item's number.
    EXPECT_EQ(list->InsertItem("A", 3), 3);
    EXPECT_EQ(Titles(list), (Strings{"A", "X", "B", "A", "C"}));
    EXPECT_EQ(list->GetItemTitleAtIndex(4), "C");
    EXPECT_EQ(list->FindItem("A"), 0);

    // Deleting an earlier item keeps the selection on the same item.
    list->SelectAtIndex(2);
    list->DeleteItemAtIndex(0);
    EXPECT_EQ(list->GetSelectedItem(), 1);
    EXPECT_EQ(list->GetSelectedItemTitle(), "B");
    EXPECT_TRUE(list->IsItemChecked(1));
    EXPECT_FALSE(list->IsItemChecked(0));
    // Deleting the selected item selects the one before it.
    list->DeleteItemAtIndex(1);
    EXPECT_EQ(list->GetSelectedItemTitle(), "X");
    EXPECT_EQ(Titles(list), (Strings{"X", "A", "C"}));
}

TEST_F(Lists, PullDownSeparatorsAreNotCounted) {
    LCocoaPullDownListImpl* list = PullDown();
    list->AddItem("A");
    list->AddItem("B");
    list->AddItemSeparator();
    EXPECT_EQ(list->AddItem("C"), 2);
    list->InsertItemSeparatorAtIndex(0);
    EXPECT_EQ(list->GetItemCount(), 3);
    EXPECT_EQ(list->MenuItemCount(), 6);
    EXPECT_EQ(Titles(list), (Strings{"A", "B", "C"}));
    list->ClearSeparators();
    EXPECT_EQ(list->MenuItemCount(), 4);
    list->DeleteAllItems();
    EXPECT_EQ(list->GetItemCount(), 0);
    EXPECT_EQ(list->GetSelectedItem(), -1);
}

TEST_F(Lists, PullDownTitlesAreCutToTheWidthLess30Points) {
    LCocoaPullDownListImpl* list = PullDown();
    list->resize(120, 24);
    list->AddItem("A title far too long for a narrow list");
    list->SelectAtIndex(0);
    const std::string cut = list->GetTruncatedItemTitle();
    ASSERT_GT(cut.size(), 3u);
    EXPECT_EQ(cut.substr(cut.size() - 3), "...");
    const QFontMetricsF metrics(list->font());
    EXPECT_LE(metrics.horizontalAdvance(QString::fromStdString(cut)), 90);
    const std::string longer = cut.substr(0, cut.size() - 3) + "A...";
    EXPECT_GT(metrics.horizontalAdvance(QString::fromStdString(longer)), 90);
}

TEST_F(Lists, PullDownCommandsForChoosingAndTheMenu) {
    LCocoaPullDownListImpl* list = PullDown();
    list->SetSelectionChangeCommand(70);
    list->SetCommandId(71, &kLMenuOpenCommandKey);
    list->SetCommandId(72, &kLMenuCloseCommandKey);
    list->AddItem("A");
    list->AddItem("B");
    list->SelectAtIndex(0);
    window.commands.clear();
    // Opening and closing without a choice leaves the check mark.
    list->showPopup();
    list->hidePopup();
    EXPECT_TRUE(list->IsItemChecked(0));
    EXPECT_EQ(window.Ids(), (std::vector<std::int32_t>{71, 72}));
    // Choosing from the open menu.
    window.commands.clear();
    list->showPopup();
    QAbstractItemView* menu = list->view();
    ASSERT_TRUE(tessary::test::WaitFor([&] { return menu->isVisible(); }));
    const QModelIndex second = menu->model()->index(2, 0);
    menu->setCurrentIndex(second);
    QTest::keyClick(menu, Qt::Key_Return);
    RunPendingEvents();
    EXPECT_EQ(window.Ids(), (std::vector<std::int32_t>{71, 72, 70}));
    EXPECT_EQ(list->GetSelectedItemTitle(), "B");
    EXPECT_TRUE(list->IsItemChecked(1));
    EXPECT_EQ(list->Title(), QString("B"));
}

// The open menu draws the check mark on the selected item only, also while
// the pointer rests on another row: dark ink in the check column of that
// row and nowhere else in the column.
TEST_F(Lists, PullDownMenuDrawsTheCheckMarkOnTheSelectedItem) {
    LCocoaPullDownListImpl* list = PullDown();
    for (const char* title : {"Alpha", "Beta", "Gamma"}) list->AddItem(title);
    list->SelectAtIndex(1);
    list->showPopup();
    QAbstractItemView* menu = list->view();
    ASSERT_TRUE(WaitFor([&] { return menu->isVisible(); }));
    menu->setCurrentIndex(menu->model()->index(3, 0));  // the pointer on "Gamma"
    RunPendingEvents();
    const QImage image = menu->viewport()->grab().toImage();
    if (const char* folder = std::getenv("TESSARY_GRAB_DIR")) {
        image.save(QString::fromUtf8(folder) + "/pull-down-check-mark.png");
    }
    const QColor base = menu->viewport()->palette().color(QPalette::Base);
    // Pixels of the check column of a row that differ clearly from the
    // menu's background (the hovered row is left out: its own fill).
    auto inkInCheckColumn = [&](int row) {
        const QRect rect = menu->visualRect(menu->model()->index(row, 0));
        int ink = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            for (int x = rect.left(); x < rect.left() + rect.height(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                if (std::abs(pixel.lightness() - base.lightness()) > 80) ++ink;
            }
        }
        return ink;
    };
    EXPECT_GT(inkInCheckColumn(2), 6) << "no mark beside the selected item";
    EXPECT_EQ(inkInCheckColumn(1), 0) << "a mark beside an item not selected";
    EXPECT_TRUE(list->IsItemChecked(1));
    EXPECT_FALSE(list->IsItemChecked(0));
    list->hidePopup();
    // Choosing another item moves the mark.
    list->SelectAtIndex(0);
    EXPECT_TRUE(list->IsItemChecked(0));
    EXPECT_FALSE(list->IsItemChecked(1));
}

TEST_F(Lists, ComboEntriesAreUniqueAndSeparatorsAreCountedOnlyByPosition) {
    LCocoaComboBoxImpl* box = Combo();
    LCocoaComboBoxManager* manager = box->Manager();
    EXPECT_EQ(manager->AddItem("a", 1), 0);
    EXPECT_EQ(manager->AddItem("b"), 1);
    EXPECT_EQ(manager->AddItem("a"), 0);
    EXPECT_EQ(manager->GetItemCount(), 2);
    manager->DeleteAllItems();
    manager->AddItem("a", 1);
    manager->AddSeparator();
    manager->AddItem("b", 2);
    EXPECT_EQ(manager->GetItemCount(), 2);
    EXPECT_EQ(manager->NumberOfItems(), 3);
    EXPECT_EQ(manager->GetItemWithText("b"), 2);
    EXPECT_EQ(manager->GetItemDataAtIndex(1), 2u);
    char text[kLShortStringSize];
    manager->GetItemText(text, 1, true);
    EXPECT_STREQ(text, "b");
    manager->GetItemText(text, 1, false);
    EXPECT_STREQ(text, kLComboBoxSeparator);

    // Selecting item 1 selects the row after the separator and reads back.
    manager->SelectItemAtIndex(1);
    EXPECT_EQ(box->IndexOfSelectedItem(), 2);
    EXPECT_EQ(manager->GetSelectedItem(), 1);
    manager->GetCurrentText(text);
    EXPECT_STREQ(text, "b");
    manager->SelectItemAtIndex(0);
    EXPECT_EQ(box->IndexOfSelectedItem(), 0);
    EXPECT_EQ(manager->GetSelectedItem(), 0);

    // A row chosen in the list: its text, its item index, the command.
    manager->SetSelectionChangeCommand(62);
    window.commands.clear();
    emit box->activated(2);
    manager->GetCurrentText(text);
    EXPECT_STREQ(text, "b");
    EXPECT_EQ(manager->GetSelectedItem(), 1);
    EXPECT_EQ(window.Ids(), (std::vector<std::int32_t>{62}));

    manager->DeleteItemAtIndex(1);
    EXPECT_EQ(manager->GetItemWithText("b"), -1);
    EXPECT_EQ(manager->GetItemCount(), 1);

    // Images only on an extended box; they show in its list.
    QImage red(16, 16, QImage::Format_ARGB32_Premultiplied);
    red.fill(Qt::red);
    std::vector<LGuiCocoaImage> images(2);
    images[1].image = LImageHandleCreate({red});
    manager->SetImageList(&images);
    EXPECT_EQ(manager->AddItem("picture", 0, 1, 1), -1);
    box->SetIsExtended(true);
    const int position = manager->AddItem("picture", 0, 1, 1);
    ASSERT_GE(position, 0);
    EXPECT_FALSE(box->itemIcon(position).isNull());
    manager->SetImageList(nullptr);
}

TEST_F(Lists, ComboTypingNumbersPromptsAndEndingTheEdit) {
    tessary::test::BubbleRecorder bubbles;
    LCocoaComboBoxImpl* box = Combo();
    LCocoaComboBoxManager* manager = box->Manager();
    box->SetIsNumeric(true);
    box->SetPrompt("Size");
    EXPECT_EQ(box->lineEdit()->placeholderText(), QString("Size"));
    box->lineEdit()->setFocus();
    QTest::keyClicks(box->lineEdit(), "12a");
    EXPECT_EQ(box->currentText(), QString("12"));
    EXPECT_EQ(bubbles.Lines(), (std::vector<std::string>{"61:You can only type a number here."}));
    QTest::keyClick(box->lineEdit(), Qt::Key_Backspace);
    EXPECT_EQ(box->currentText(), QString("1"));
    // Ending the edit adds the typed text, once.
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(manager->GetItemCount(), 1);
    EXPECT_EQ(manager->GetItemWithText("1"), 0);
}

// A combo box can be typed in after the window object it belongs to went: the
// widgets of a window deleted in full screen stay up, and take keys, until
// full screen has been left. Typing, a rejected key and ending the edit still
// work on the box and reach nothing of the gone window.
TEST_F(Lists, TypingInAComboWhoseWindowWentReachesNothing) {
    tessary::test::BubbleRecorder bubbles;
    auto* gone = new RecordingWindow;
    CreateShown(*gone);
    auto* box = new LCocoaComboBoxImpl(QRect(10, 50, 200, 24), gone, ViewOf(*gone));
    box->SetID(62);
    box->SetManager(new LCocoaComboBoxManager(box));
    box->SetIsNumeric(true);
    QPointer<QWidget> top = tessary::test::ShowFullScreen(*gone);
    ASSERT_FALSE(top.isNull());
    box->lineEdit()->setFocus();
    ASSERT_TRUE(WaitFor([&] { return box->lineEdit()->hasFocus(); }));

    delete gone;
    ASSERT_TRUE(box->isVisible());
    QTest::keyClicks(box->lineEdit(), "12a");
    EXPECT_EQ(box->currentText(), QString("12"));
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(box->Manager()->GetItemWithText("12"), 0) << "the typed text joins the list";
    EXPECT_TRUE(bubbles.shown.empty());
    ASSERT_TRUE(WaitFor([&] { return top.isNull(); }));
    EXPECT_TRUE(window.commands.empty());
}

// A plain click through the window, as the desktop gives it: the release
// goes wherever the toolkit sends it once the press is handled (to the list,
// when the press opened one).
void ClickThroughTheWindow(QWidget* widget, QPoint at) {
    QWindow* window = widget->window()->windowHandle();
    const QPoint inWindow = widget->mapTo(widget->window(), at);
    QTest::mousePress(window, Qt::LeftButton, {}, inWindow);
    QTest::mouseRelease(window, Qt::LeftButton, {}, inWindow);
    RunPendingEvents();
}

TEST_F(Lists, AComboArrowClickedOpensTheListAndLeavesItOpen) {
    for (bool editable : {false, true}) {
        SCOPED_TRACE(editable ? "editable" : "not editable");
        LCocoaComboBoxImpl* box = Combo();
        box->Manager()->SetDropdownCommand(63);
        box->Manager()->AddItem("one");
        box->Manager()->AddItem("two");
        box->setEditable(editable);
        window.commands.clear();
        if (!editable) {
            ClickThroughTheWindow(box, QPoint(20, 12));
            EXPECT_TRUE(window.commands.empty()) << "the text area of a box that cannot be edited";
        }
        ClickThroughTheWindow(box, QPoint(box->width() - 8, 12));
        EXPECT_EQ(window.Ids(), (std::vector<std::int32_t>{63}));
        EXPECT_TRUE(box->Manager()->IsPopupMenuOpen());
        EXPECT_TRUE(box->view()->isVisible()) << "the release of the click leaves the list open";
        box->hidePopup();
        EXPECT_FALSE(box->Manager()->IsPopupMenuOpen());
        delete box;
    }
}

// Return and Escape in an open list choose and close the list only: the
// window's default and cancel buttons stay unpressed.
TEST_F(Lists, AnOpenListTakesItsOwnReturnAndEscape) {
    LButtonCreateStandardOK(&window, 300, 200, 80);
    LButtonCreateCancel(&window, 200, 200, 80);
    window.callBase = false;
    ViewOf(window)->window()->activateWindow();
    ASSERT_TRUE(WaitFor([&] { return ViewOf(window)->window()->isActiveWindow(); }));
    LCocoaPullDownListImpl* pullDown = PullDown();
    pullDown->AddItem("A");
    pullDown->AddItem("B");
    pullDown->SelectAtIndex(0);
    LCocoaComboBoxImpl* combo = Combo();
    combo->Manager()->AddItem("one");
    combo->Manager()->AddItem("two");
    combo->setEditable(false);
    combo->setCurrentIndex(0);
    struct Case {
        QComboBox* box;
        std::function<std::string()> chosen;
    };
    const Case cases[] = {
        {pullDown, [&] { return pullDown->GetSelectedItemTitle(); }},
        {combo, [&] { return combo->currentText().toStdString(); }},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.box->metaObject()->className());
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
            const std::string before = one.chosen();
            window.commands.clear();
            one.box->showPopup();
            QAbstractItemView* list = one.box->view();
            ASSERT_TRUE(WaitFor([&] { return list->isVisible() && list->window()->windowHandle(); }));
            QWindow* popup = list->window()->windowHandle();
            QTest::keyClick(popup, Qt::Key_Down);
            QTest::keyClick(popup, key);
            RunPendingEvents();
            EXPECT_FALSE(list->isVisible()) << "the key closes the list";
            const std::vector<std::int32_t> ids = window.Ids();
            EXPECT_EQ(std::count(ids.begin(), ids.end(), kLCommandOK), 0) << "Return pressed OK as well";
            EXPECT_EQ(std::count(ids.begin(), ids.end(), kLCommandCancel), 0) << "Escape pressed Cancel as well";
            if (key == Qt::Key_Return) {
                EXPECT_NE(one.chosen(), before) << "Return chooses the item";
            } else {
                EXPECT_EQ(one.chosen(), before) << "Escape leaves the choice";
            }
        }
    }
}

}  // namespace
