// The native tool bar: items made from records, labels, showing and hiding
// items, and the commands a click sends (split buttons send one command left
// of their separator and another right of it).
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>
#include <vector>

#include "platform/cocoa/desktop/LCocoaToolbarImpl.h"
#include "tests/support/qt/WindowTestKit.h"

using tessary::test::CreateShown;
using tessary::test::RecordingWindow;
using tessary::test::WaitFor;

namespace {

class Toolbar : public tessary::test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        CreateShown(window, 600, 300);
        toolbar = std::make_unique<LCocoaToolbarImpl>(&window, "Main");
        toolbar->SetItems(&table);
        toolbar->CreateItems();
        toolbar->ShowToolbar(true);
        window.commands.clear();
    }

    const LToolbarItemRecord add{0, 100, 0, 0, "Add", "Add files"};
    const LToolbarItemRecord separator{kLToolbarSeparator, 0, 0, 0, "", ""};
    const LToolbarItemRecord extract{3, 200, 0, 0, "Extract", ""};
    const LToolbarItemRecord share{9, 300, 0, 0, "Share", ""};
    const LToolbarItemRecord wide{0, 400, 0, 0, "A label much wider than its button", ""};
    const LToolbarItemRecord* records[5] = {&add, &separator, &extract, &share, &wide};
    LToolbarItemTable table{records, 5};
    RecordingWindow window;
    std::unique_ptr<LCocoaToolbarImpl> toolbar;
};

TEST_F(Toolbar, ItemsAreMadeFromTheRecords) {
    ASSERT_NE(toolbar->FindItem(100), nullptr);
    EXPECT_EQ(toolbar->FindItem(0), nullptr) << "a separator makes no item";
    EXPECT_EQ(toolbar->GetItemIdentifier(2), "Main_Extract_200");
    EXPECT_EQ(toolbar->GetItemIdentifier(1), "NSToolbarSeparatorItem");
    EXPECT_EQ(toolbar->FindItem(200)->width(), 65);
    EXPECT_EQ(toolbar->FindItem(300)->width(), 58);
    LCocoaToolbarItemImpl* wideItem = toolbar->FindItem(400);
    EXPECT_EQ(wideItem->width(), wideItem->Label()->fontMetrics().horizontalAdvance(wideItem->Label()->text()) + 8);
    EXPECT_EQ(toolbar->FindItem(100)->toolTip(), "Add files");
    EXPECT_TRUE(toolbar->IsToolbarVisible());

    toolbar->ShowItem(100, true);
    EXPECT_TRUE(toolbar->IsItemVisible(100)) << "showing a shown item changes nothing";
    toolbar->ShowItem(100, false);
    toolbar->ShowItem(100, false);
    EXPECT_FALSE(toolbar->IsItemVisible(100));
    toolbar->ShowItem(100, true);
    EXPECT_TRUE(toolbar->IsItemVisible(100));
    EXPECT_FALSE(toolbar->IsItemVisible(999));

    toolbar->EnableItem(100, false);
    EXPECT_FALSE(toolbar->IsItemEnabled(100));
    EXPECT_FALSE(toolbar->FindItem(100)->Button()->isEnabled());
    EXPECT_FALSE(toolbar->IsItemEnabled(999));
    toolbar->SelectItem(200, true);
    EXPECT_TRUE(toolbar->IsItemSelected(200));
    EXPECT_FALSE(toolbar->IsItemSelected(100));
    toolbar->SetItemLabel(100, "Add more");
    EXPECT_EQ(toolbar->FindItem(100)->Label()->text(), "Add more");
    EXPECT_EQ(toolbar->GetDropDownItemBounds(999), QRect());
    EXPECT_EQ(toolbar->GetDropDownItemBounds(200).y(), 0);
}

TEST_F(Toolbar, ClicksSendTheItemsCommands) {
    toolbar->SetDropDownCommand(200, 201);
    auto* split = qobject_cast<LCocoaDropDownButton*>(toolbar->FindItem(200)->Button());
    ASSERT_NE(split, nullptr);
    const int separator = static_cast<int>(split->SeparatorX());
    QTest::mouseClick(split, Qt::LeftButton, {}, QPoint(separator - 5, 20));
    QTest::mouseClick(split, Qt::LeftButton, {}, QPoint(separator, 20));
    QTest::mouseClick(split, Qt::LeftButton, {}, QPoint(separator + 8, 20));
    QTest::mouseClick(toolbar->FindItem(300)->Button(), Qt::LeftButton, {}, QPoint(50, 20));
    QTest::mouseClick(toolbar->FindItem(100)->Button(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(window.Ids(), (std::vector<std::int32_t>{200, 201, 201, 300, 100}));

    // A press that leaves the button sends nothing; a disabled item neither.
    window.commands.clear();
    QTest::mousePress(split, Qt::LeftButton, {}, QPoint(5, 20));
    QTest::mouseRelease(split, Qt::LeftButton, {}, QPoint(200, 20));
    toolbar->EnableItem(100, false);
    toolbar->FindItem(100)->menuForm->trigger();
    EXPECT_EQ(window.Ids(), std::vector<std::int32_t>{});
    toolbar->FindItem(300)->menuForm->trigger();
    EXPECT_EQ(window.Ids(), (std::vector<std::int32_t>{300}));
}

// Nothing ties the tool bar object to its window's life, and its bar lives with
// the window's widgets, which the toolkit deletes after the window object: a
// window deleted in full screen leaves them up, and taking clicks, until full
// screen has been left. A click or menu choice meanwhile sends nothing.
TEST_F(Toolbar, AnItemChosenAfterItsWindowWentSendsNothing) {
    auto* gone = new RecordingWindow;
    CreateShown(*gone, 600, 300);
    LCocoaToolbarImpl bar(gone, "Gone");
    bar.SetItems(&table);
    bar.CreateItems();
    bar.ShowToolbar(true);
    QPointer<QWidget> top = tessary::test::ShowFullScreen(*gone);
    ASSERT_FALSE(top.isNull());
    QAbstractButton* add = bar.FindItem(100)->Button();
    QTest::mouseClick(add, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(gone->Ids(), (std::vector<std::int32_t>{100})) << "a click reaches the window while it exists";

    delete gone;
    ASSERT_TRUE(add->isVisible());
    QTest::mouseClick(add, Qt::LeftButton, {}, QPoint(20, 20));
    bar.FindItem(100)->menuForm->trigger();
    ASSERT_TRUE(WaitFor([&] { return top.isNull(); }));
    EXPECT_EQ(bar.Toolbar(), nullptr) << "the bar went with the window's widgets";
    EXPECT_TRUE(window.commands.empty());
}

}  // namespace

// The window's tool bar brings its shown items' buttons to their items'
// states whenever the window becomes or stops being the active window.
TEST_F(Toolbar, TheWindowValidatesItsToolBarWhenItsActivationChanges) {
    toolbar->EnableItem(100, false);
    toolbar->EnableItem(200, true);
    QAbstractButton* add = toolbar->FindItem(100)->Button();
    QAbstractButton* extract = toolbar->FindItem(200)->Button();
    QWidget* top = tessary::test::ViewOf(window)->window();
    for (QEvent::Type change : {QEvent::WindowDeactivate, QEvent::WindowActivate}) {
        add->setEnabled(true);  // a button out of step with its item
        extract->setEnabled(false);
        QEvent event(change);
        QCoreApplication::sendEvent(top, &event);
        EXPECT_FALSE(add->isEnabled()) << change;
        EXPECT_TRUE(extract->isEnabled()) << change;
    }
    // A hidden item is left as it is: its button is not disabled by itself
    // (it is only greyed with its hidden item).
    toolbar->ShowItem(100, false);
    add->setEnabled(true);
    QEvent event(QEvent::WindowActivate);
    QCoreApplication::sendEvent(top, &event);
    EXPECT_FALSE(add->testAttribute(Qt::WA_ForceDisabled));
}
