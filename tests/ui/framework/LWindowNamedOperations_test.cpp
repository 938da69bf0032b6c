// The window operations that add controls for the layout, set their look by
// id and find them again, and the small shared operations beside them.
#include <QFontMetricsF>
#include <QWidget>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>
#include <string>

#include "graphics/LGuiBrush.h"
#include "graphics/LGuiFont.h"
#include "platform/cocoa/controls/LButtonFunctions.h"
#include "platform/cocoa/controls/LCocoaButtonImpl.h"
#include "platform/cocoa/controls/LCocoaHyperLinkImpl.h"
#include "platform/cocoa/controls/LCocoaPaintControlImpl.h"
#include "platform/cocoa/controls/LCocoaTextFields.h"
#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LControlAccess.h"
#include "platform/cocoa/controls/LControlFunctions.h"
#include "platform/cocoa/controls/LControlTextFunctions.h"
#include "platform/cocoa/controls/LListViewFunctions.h"
#include "platform/cocoa/controls/LPaintControlViews.h"
#include "platform/cocoa/controls/LTextStaticColors.h"
#include "platform/cocoa/controls/LViewServices.h"
#include "platform/cocoa/controls/LWindowFunctions.h"
#include "platform/cocoa/desktop/LCocoaListView.h"
#include "platform/cocoa/desktop/LCocoaTreeView.h"
#include "platform/cocoa/desktop/LViewLookups.h"
#include "platform/qt/LQtViews.h"
#include "tests/support/qt/WindowTestKit.h"
#include "ui/framework/LAuthDialog.h"
#include "ui/framework/LDialog.h"
#include "ui/framework/LGUILayoutWindow.h"

using tessary::test::CreateShown;
using tessary::test::RecordingWindow;

namespace {

// Each test gets a fresh fixture with its own shown window of 500 by 400, so the tests can reuse
// small control ids without meeting each other's controls.
class WindowOperations : public tessary::test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        CreateShown(window, 500, 400);
    }
    template <typename T>
    T* Control(std::int32_t id) {
        // The cast gives null when the widget is of another class, so a non-null result also
        // proves which kind of control was made.
        return dynamic_cast<T*>(LQtWidget(LFindControlView(window.view, id)));
    }
    RecordingWindow window;
};

// The entry with the null title ends the table, which is handed over without a count. Columns are
// addressed by their index here: 0 is Name and 1 is Size.
const LListViewColumn kColumns[] = {
    {"Name", 8, kLTextAlignLeft, false}, {"Size", 8, kLTextAlignLeft, false}, {nullptr, 0, 0, false}};

}  // namespace

TEST_F(WindowOperations, AddedControlsWaitOutOfSightForTheLayout) {
    window.AddStaticText(1, "Label");
    window.AddHyperlink(2, "Link");
    window.AddControlWide(3, "Wide");
    window.AddControlFlagged(4, "Flagged");
    auto* label = Control<LCocoaTextStaticImpl>(1);
    auto* link = Control<LCocoaHyperLinkImpl>(2);
    auto* wide = Control<LCocoaButtonImpl>(3);
    auto* flagged = Control<LCocoaButtonImpl>(4);
    ASSERT_TRUE(label && link && wide && flagged);
    // The expected height of a one-line label is 1.23 vertical dialog units, rounded; the check
    // below allows one pixel either way.
    const int oneLine = static_cast<int>(std::lround(1.23 * window.dialogUnitY));
    // A negative y puts the control above the window's visible area, where it stays until
    // something places it.
    EXPECT_LT(label->y(), 0);
    EXPECT_LT(link->y(), 0);
    EXPECT_LT(flagged->y(), 0);
    EXPECT_EQ(label->text(), QString("Label"));
    EXPECT_NEAR(label->height(), oneLine, 1);
    EXPECT_TRUE(wide->IsTypePushButton());
    EXPECT_GE(wide->width(), 96);

    // The look by id.
    window.SetControlTextColor(1, LMakeRGBColor(200, 10, 20));
    EXPECT_EQ(label->TextColor(), QColor(200, 10, 20));
    // Id 3 is a push button. The call has to return quietly, as text colours set by id apply to
    // static texts only.
    window.SetControlTextColor(3, LMakeRGBColor(1, 2, 3));  // not a static text: nothing
    // Being the default button shows as the Return key, "\r", becoming the button's key
    // equivalent.
    window.SetDefaultButton(4);
    EXPECT_EQ(flagged->KeyEquivalent(), "\r");
    EXPECT_TRUE(flagged->IsTypePushButton());
    // Explicit dark colours only while the window draws dark.
    LGuiSolidBrush background(LMakeColorAlpha(75, 75, 75));
    LTextStaticSetDarkColors(&window, 1, LMakeRGBColor(255, 255, 255), background);
    // The dark colour is stored apart from the ordinary one. In a light window it stays an invalid
    // QColor, and in both themes the ordinary colour set earlier must survive.
    EXPECT_EQ(label->DarkTextColor(), window.UsesDarkTheme() ? QColor(255, 255, 255) : QColor());
    EXPECT_EQ(label->TextColor(), QColor(200, 10, 20));

    // Where a placed control lies, in pixels.
    LWindowPlaceControl(&window, 3, 20, 30, 100, 24);
    // Starting at -1 makes sure that values found afterwards were written by the call.
    std::int32_t x = -1, y = -1, w = -1, h = -1;
    window.GetControlRect(3, &x, &y, &w, &h);
    // GetControlRect answers in pixels while the Qt widget is measured in points, so each value is
    // multiplied by the backing scale: a width of 100 points at scale 2 is 200 pixels. The
    // position is rounded, the size is cut to a whole number, and y also counts the toolbar's
    // height.
    const double scale = LViewGetBackingScale(window.view);
    EXPECT_EQ(x, static_cast<std::int32_t>(std::lround(wide->x() * scale)));
    EXPECT_EQ(y, static_cast<std::int32_t>(std::lround(wide->y() * scale)) + LWindowGetToolbarHeight(window.view));
    EXPECT_EQ(w, static_cast<std::int32_t>(wide->width() * scale));
    EXPECT_EQ(h, static_cast<std::int32_t>(wide->height() * scale));
    // For an id without a control the four values are overwritten too, so the rectangle of control
    // 3 does not linger in them.
    window.GetControlRect(99, &x, &y, &w, &h);
    EXPECT_EQ(x + y + w + h, 0);

    ASSERT_NE(window.AddPaintControl(5, LPaintControlFlags{}), nullptr);
    EXPECT_NE(Control<LCocoaPaintControlImpl>(5), nullptr);
}

TEST_F(WindowOperations, ClientSizeFontMetricsTextHeightsSeparatorsAndParkedCheckBoxes) {
    // A top-level window takes the client size; an embedded one sizes its view.
    window.SetClientSize(420, 260);
    // The new size is read back only after the pending window events have been handled.
    tessary::test::RunPendingEvents();
    std::int32_t width = 0, height = 0;
    LWindowGetSize(&window, &width, &height);
    EXPECT_EQ(width, 420);
    EXPECT_EQ(height, 260);
    RecordingWindow inner;
    ASSERT_NE(LWindowCreateEmbeddedView(&inner, &window, false, false), nullptr);
    tessary::test::RunPendingEvents();
    inner.SetClientSize(150, 90);
    LWindowGetSize(&inner, &width, &height);
    EXPECT_EQ(width, 150);
    EXPECT_EQ(height, 90);
    // The embedded window shares the outer one's native window, so this checks that sizing the
    // inner view left the outer client width at 420.
    LWindowGetSize(&window, &width, &height);
    EXPECT_EQ(width, 420);

    // Font metrics: the larger bold font has the larger ascent; a missing
    // control has none.
    window.AddStaticText(1, "Plain");
    window.AddStaticText(2, "Title");
    // A factor of 15/13 takes a 13 point font to 15 points; the last argument makes it bold as
    // well.
    LControlSetFontScale(&window, 2, 15.0 / 13.0, true);
    std::int32_t plainAscent = 0, plainDescent = 0, titleAscent = 0, titleDescent = 0;
    window.GetControlFontMetrics(1, &plainAscent, &plainDescent);
    window.GetControlFontMetrics(2, &titleAscent, &titleDescent);
    EXPECT_GT(plainAscent, 0);
    EXPECT_GT(plainDescent, 0);
    EXPECT_GT(titleAscent, plainAscent);
    // Both start at 7, so a zero sum shows that the call cleared them for the missing control.
    std::int32_t none = 7, noneDescent = 7;
    window.GetControlFontMetrics(99, &none, &noneDescent);
    EXPECT_EQ(none + noneDescent, 0);

    // The control's own text, wrapped at a width: a long text needs more
    // lines at a narrow width; an empty one is measured as empty.
    window.AddStaticText(3, "word word word word word word word word word word word word word word word");
    const std::int32_t wide = window.GetControlTextHeight(3, 2000);
    // More than twice the height means at least three lines. With a 13 point font at scale 1, one
    // line measures 13 + 2 x 4 = 21, two measure 26 + 3 x 4 = 38, which is still below 42, and
    // three measure 39 + 4 x 4 = 55.
    const std::int32_t narrow = window.GetControlTextHeight(3, 80);
    EXPECT_GT(wide, 0);
    EXPECT_GT(narrow, 2 * wide);
    window.AddStaticText(4, "");
    // The control's empty text has to give the same height as measuring an empty string directly,
    // whatever that height is.
    EXPECT_EQ(window.GetControlTextHeight(4, 200), window.MeasureTextHeight(4, "", 200));

    // A label placed at the height measured for its text holds every line it
    // draws: n lines of a p-point font measure n p + (n + 1) floor(p / 3)
    // points, a little more than the lines themselves.
    auto* label = Control<LCocoaTextStaticImpl>(3);
    ASSERT_NE(label, nullptr);
    const double scale = LViewGetBackingScale(window.view);
    const QFontMetricsF metrics(label->font());
    // A Qt font set in points reports a pixel size of -1, so the point size is used then;
    // otherwise the pixel size is the one that counts.
    const double p = label->font().pixelSize() > 0 ? label->font().pixelSize() : label->font().pointSizeF();
    // The widths shrink so that the same text wraps into more lines from one round to the next,
    // checking the formula at several line counts.
    for (const std::int32_t width : {400, 160, 90}) {
        SCOPED_TRACE(width);
        const std::int32_t measured = window.GetControlTextHeight(3, width);
        // The label gets exactly the measured height at the width it was measured for; any other
        // width could wrap differently.
        window.PlaceControl(3, 0, 0, width, measured);
        // The huge height leaves the label's width as the only limit, so Qt wraps the text as far
        // as it needs. Dividing the result by the line spacing gives the number of lines.
        const QRectF drawn =
            metrics.boundingRect(QRectF(0, 0, label->width(), 1e6), Qt::TextWordWrap, label->text());
        const auto lines = static_cast<int>(std::lround(drawn.height() / metrics.lineSpacing()));
        ASSERT_GE(lines, 2);
        // Two lines of 13 points at scale 1 give 26 + 3 x 4 = 38. Taking off 1e-9 before rounding
        // up keeps a floating-point remainder from turning an exact 38 into 39.
        EXPECT_EQ(measured, static_cast<std::int32_t>(
                                std::ceil((lines * p + (lines + 1) * std::floor(p / 3)) * scale - 1e-9)));
        EXPECT_LE(drawn.height(), label->height()) << "the last line is not cut";
    }

    window.AddCheckBoxOffscreen(5, "Select all");
    window.AddSeparator(6);
    auto* box = Control<LCocoaButtonImpl>(5);
    QWidget* separator = LQtWidget(LFindControlView(window.view, 6));
    ASSERT_TRUE(box && separator);
    EXPECT_EQ(box->y(), -300);
    // The window is only 420 wide by now, so the 500 is a width of the parked control's own and
    // does not follow the window. The same holds for the separator.
    EXPECT_EQ(box->width(), 500);
    EXPECT_EQ(box->height(), 30);
    EXPECT_EQ(box->text(), QString("Select all"));
    EXPECT_EQ(separator->y(), -300);
    EXPECT_EQ(separator->width(), 500);
}

TEST_F(WindowOperations, ListAndTreeLookupsAndListColumns) {
    LListViewCreate(&window, 10);
    // The list has to exist before its columns can be attached, because the manager is found
    // through the list's id.
    LListViewAttachManagerNoSettings(&window, 10, kColumns);
    LTreeViewCreate(&window, 11, 0);
    // Each lookup answers only for its own kind of view: the tree's id gives no list and the
    // list's id gives no tree, instead of a view of the wrong class.
    EXPECT_NE(LGetListViewImpl(&window, 10), nullptr);
    EXPECT_EQ(LGetListViewImpl(&window, 11), nullptr);
    EXPECT_NE(LGetTreeViewImpl(&window, 11), nullptr);
    EXPECT_EQ(LGetTreeViewImpl(&window, 10), nullptr);
    EXPECT_TRUE(LControlIsListView(&window, 10));
    EXPECT_FALSE(LControlIsListView(&window, 11));
    EXPECT_FALSE(LControlIsListView(&window, 99));

    EXPECT_TRUE(LListViewIsColumnShown(&window, 10, 1));
    // Hiding column 1 must leave column 0 shown, and showing it again must bring back the same
    // index.
    window.ShowListColumn(10, 1, false);
    EXPECT_FALSE(LListViewIsColumnShown(&window, 10, 1));
    EXPECT_TRUE(LListViewIsColumnShown(&window, 10, 0));
    window.ShowListColumn(10, 1, true);
    EXPECT_TRUE(LListViewIsColumnShown(&window, 10, 1));
    window.ShowListColumn(11, 0, false);  // not a list: nothing
}

TEST_F(WindowOperations, ThePullDownListsSelectedTitle) {
    LPullDownListCreate(&window, 20, 10, 10, 150, 22);
    LPullDownListAddItem(&window, 20, "First");
    LPullDownListAddItem(&window, 20, "Second");
    // The buffer starts with a text that no item has, so the answer must really have been written.
    char text[kLShortStringSize] = "x";
    LPullDownListSelect(&window, 20, 1);
    LPullDownListGetSelectedText(&window, 20, text);
    EXPECT_STREQ(text, "Second");
    // Index -1 clears the selection, and the title then reads as an empty string, not as the last
    // one chosen.
    LPullDownListSelect(&window, 20, -1);
    LPullDownListGetSelectedText(&window, 20, text);
    EXPECT_STREQ(text, "");
    // The buffer is already empty after the previous call. Without filling it again, a call that
    // wrote nothing for the missing control would pass too.
    std::strcpy(text, "x");
    LPullDownListGetSelectedText(&window, 99, text);
    EXPECT_STREQ(text, "");
}

TEST_F(WindowOperations, FontsScaledForTheViewAndTheWindow) {
    const double scale = LViewGetBackingScale(window.view);
    LGuiFont title;
    // The size is given in points and multiplied by the window's backing scale, so 10 points at
    // scale 2 make a font of 20. The three flags are bold, italic and underline, in that order.
    title.CreateScaled(&window, nullptr, true, false, false, kLSystemFontSize + 2);
    EXPECT_FLOAT_EQ(title.GetPointSize(), static_cast<float>((kLSystemFontSize + 2) * scale));
    EXPECT_TRUE(title.IsBold());
    LGuiFont scaled;
    scaled.CreateScaled(&window, "DejaVu Sans", false, true, true, 10.0f);
    EXPECT_FLOAT_EQ(scaled.GetPointSize(), static_cast<float>(10.0 * scale));
    EXPECT_TRUE(scaled.IsItalic());
    EXPECT_TRUE(scaled.underline);
}

namespace {

// Records the codes and ends nothing, so several outcomes can be tried on one dialog, even before
// it has a native window.
class ClosingDialog : public LDialog {
public:
    void EndDialog(std::int32_t code) override { codes.push_back(code); }
    std::vector<std::int32_t> codes;
};

}  // namespace

TEST_F(WindowOperations, SignInDialogsCloseByTheirOutcomeAndLayOutTheirRoot) {
    ClosingDialog dialog;
    LAuthDialogClose(&dialog, true);
    LAuthDialogClose(&dialog, false);
    EXPECT_EQ(dialog.codes, (std::vector<std::int32_t>{kLCommandOK, kLCommandCancel}));
    // A null dialog is accepted and ignored; the test only has to get past this call.
    LAuthDialogClose(nullptr, true);

    // The layout root, with a nested table made by the shared helper.
    CreateShown(dialog, 300, 200);
    LButtonCreatePush(&dialog, 7, "Go", 0, 0, 50, 21);
    // The helper puts the new table inside the root, so laying out or hiding the root reaches the
    // nested items as well.
    LGUILayoutTableTemplateW* nested = LAddNestedLayoutTable(&dialog.layoutRoot, &dialog);
    ASSERT_NE(nested, nullptr);
    nested->AddRow();
    // A control is added between AddRow and FinishRow. AddControl returns the new item, which lets
    // its alignment be set at once; the button with id 7 already exists in the dialog.
    nested->AddControl(7, 80, 24, 0, 0)->alignX = 0;
    nested->FinishRow();
    // The search from the root goes down into nested tables and returns the very same item, not a
    // copy.
    EXPECT_EQ(dialog.layoutRoot.FindItem(7), nested->FindItem(7));
    LAuthDialogLayoutControls(&dialog, 0, 0, 300, 200);
    auto* button = dynamic_cast<LCocoaButtonImpl*>(LQtWidget(LFindControlView(dialog.view, 7)));
    ASSERT_NE(button, nullptr);
    // The cell has a width only because the root has just been laid out, which passed space on to
    // the nested table.
    EXPECT_GT(nested->GetLastCellWidth(), 0);
    EXPECT_TRUE(dialog.layoutRoot.IsAnyItemShown(&dialog));
    // Hiding the root hides the button in the nested table, the only control here, so no shown
    // item is left.
    dialog.layoutRoot.Show(&dialog, false);
    EXPECT_FALSE(dialog.layoutRoot.IsAnyItemShown(&dialog));
    LAuthDialogLayoutControls(nullptr, 0, 0, 1, 1);
    // Nothing above has closed the dialog, as its EndDialog only records, so the native window is
    // released by hand.
    LWindowReleaseNative(&dialog);
}
