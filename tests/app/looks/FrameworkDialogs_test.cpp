// Every dialog of the window framework, opened as the program opens it: its
// controls are the framework's control classes and nothing else, and its
// look (grabbed, sampled by pixel) is light or dark as the dialog chooses.
// The same file makes two programs, the light look and the dark one
// (tests/support/qt/LookTestKit.h).
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/dialogs/ExtractOptionsDialog.h"
#include "app/dialogs/LZipPasswordDialog.h"
#include "app/dialogs/LPar2Dialog.h"
#include "foundation/interaction/LInteraction.h"
#include "foundation/interaction/LProgressTask.h"
#include "platform/cocoa/controls/LButtonFunctions.h"
#include "platform/cocoa/controls/LCocoaButtonBoxes.h"
#include "platform/cocoa/controls/LCocoaButtonImpl.h"
#include "platform/cocoa/controls/LCocoaComboBoxImpl.h"
#include "platform/cocoa/controls/LCocoaCommandLinkButton.h"
#include "platform/cocoa/controls/LCocoaHyperLinkImpl.h"
#include "platform/cocoa/controls/LCocoaProgressBarImpl.h"
#include "platform/cocoa/controls/LCocoaPullDownListImpl.h"
#include "platform/cocoa/controls/LCocoaTabViewImpl.h"
#include "platform/cocoa/controls/LCocoaTextFields.h"
#include "platform/cocoa/controls/LCocoaViewBase.h"
#include "platform/cocoa/controls/LCommands.h"
#include "platform/cocoa/controls/LControlFunctions.h"
#include "platform/cocoa/controls/LCustomCocoaScrollView.h"
#include "platform/cocoa/desktop/LCocoaEditViewImpl.h"
#include "platform/qt/LQtViews.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/UrlOpenRecorder.h"
#include "tests/support/qt/DialogTestKit.h"
#include "tests/support/qt/LookTestKit.h"
#include "tests/support/qt/WindowTestKit.h"
#include "ui/framework/LAboutBox.h"
#include "ui/framework/LDarkTheme.h"
#include "ui/framework/LMessageBoxDialog.h"
#include "ui/framework/LModalDialog.h"
#include "ui/framework/LPropertySheet.h"
#include "ui/framework/LTextInputDialog.h"
#include "ui/framework/LWindowInteraction.h"
#include "ui/framework/LWizard.h"

namespace tessary::test {
namespace {

// The control classes of the framework.
bool IsControlClass(QWidget* widget) {
    return dynamic_cast<LCocoaButtonImpl*>(widget) || dynamic_cast<LCocoaTextStaticImpl*>(widget) ||
           dynamic_cast<LCocoaTextFieldBase*>(widget) || dynamic_cast<LCocoaPullDownListImpl*>(widget) ||
           dynamic_cast<LCocoaComboBoxImpl*>(widget) || dynamic_cast<LCocoaTabViewImpl*>(widget) ||
           dynamic_cast<LCocoaProgressBarImpl*>(widget) || dynamic_cast<LCocoaCommandLinkButton*>(widget) ||
           dynamic_cast<LCocoaHyperLinkImpl*>(widget) || dynamic_cast<LCocoaGroupImpl*>(widget) ||
           dynamic_cast<LCocoaSeparatorImpl*>(widget) || dynamic_cast<LCocoaImageControlImpl*>(widget) ||
           dynamic_cast<LCustomCocoaScrollView*>(widget) || dynamic_cast<LCocoaEditViewImpl*>(widget);
}

// The views that hold controls: window and page views, radio groups.
bool IsHolderView(QWidget* widget) {
    return dynamic_cast<LCocoaViewBase*>(widget) || dynamic_cast<LCocoaRadioButtonGroupImpl*>(widget);
}

// The classes of the widgets that are neither a control of the framework,
// nor a view that holds controls, nor a part inside a control.
std::vector<std::string> ForeignWidgets(QWidget* top) {
    std::vector<std::string> foreign;
    for (QWidget* widget : top->findChildren<QWidget*>()) {
        bool insideControl = false;
        for (QWidget* up = widget->parentWidget(); up && up != top && !insideControl; up = up->parentWidget())
            insideControl = IsControlClass(up);
        if (insideControl || IsControlClass(widget) || IsHolderView(widget)) continue;
        foreign.emplace_back(widget->metaObject()->className());
    }
    return foreign;
}

int ControlCount(QWidget* top) {
    int count = 0;
    for (QWidget* widget : top->findChildren<QWidget*>()) count += IsControlClass(widget);
    return count;
}

struct Seen {
    std::vector<std::string> foreign;
    int controls = 0;
    QImage image;
};

Seen Look(QWidget* top, const char* name) {
    Seen seen;
    seen.foreign = ForeignWidgets(top);
    seen.controls = ControlCount(top);
    seen.image = GrabLook(top, name);
    return seen;
}

QWidget* TopOf(LWindow& window) { return ViewOf(window)->window(); }

// A pixel of the window's own background, away from every control.
QColor Background(const Seen& seen) {
    const QImage& image = seen.image;
    return image.pixelColor(static_cast<int>(2 * image.devicePixelRatio()),
                            image.height() - static_cast<int>(2 * image.devicePixelRatio()));
}

bool IsLight(const QColor& colour) { return colour.lightness() > 200; }

// The window background of the dark look.
const QColor kDarkBackground(75, 75, 75);

class FrameworkDialogs : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_TRUE(theLookIsChosen);
        ASSERT_EQ(IsDarkTheme(), kDarkLook);
    }
    // A dialog that follows the look, and one that is always drawn light.
    static void ExpectFollowsTheLook(const Seen& seen) {
        if (kDarkLook) {
            EXPECT_EQ(Background(seen), kDarkBackground);
        } else {
            EXPECT_TRUE(IsLight(Background(seen))) << Background(seen).name().toStdString();
        }
    }
    static void ExpectLight(const Seen& seen) {
        EXPECT_TRUE(IsLight(Background(seen))) << Background(seen).name().toStdString();
    }
    static void ExpectOnlyControlClasses(const Seen& seen, int atLeast) {
        EXPECT_TRUE(seen.foreign.empty()) << ::testing::PrintToString(seen.foreign);
        EXPECT_GE(seen.controls, atLeast);
    }
};

TEST_F(FrameworkDialogs, AboutBox) {
    ScriptedModalResponder responder;
    UrlOpenRecorder opened;
    Seen seen;
    responder.Then([&](LWindow& window) {
        seen = Look(TopOf(window), "about");
        // The web-page link is the framework's hyperlink: a click opens its page.
        QWidget* link = LQtWidget(LFindControlView(window.view, LAboutBox::kWebPageId));
        ASSERT_NE(dynamic_cast<LCocoaHyperLinkImpl*>(link), nullptr);
        QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(3, 3));
        RunPendingEvents();
        window.SendCommand(kLCommandCancel);
    });
    LAboutBox box;
    box.licenseText = "The terms";
    box.creditsText = "The notices";
    box.productPage = "http://pages.example.test";
    box.Run(nullptr);
    EXPECT_EQ(opened.opened(), (std::vector<std::string>{"http://pages.example.test"}));
    ExpectOnlyControlClasses(seen, 7);
    ExpectLight(seen);  // the about box is always drawn light
}

TEST_F(FrameworkDialogs, MessageBox) {
    const LMessageBoxDialogButton rows[] = {{1, "Free Up Space", "Delete files you no longer need"},
                                            {2, "Choose Another Disk", "Save the archive somewhere else"},
                                            {0, nullptr, nullptr}};
    ScriptedModalResponder responder;
    Seen seen;
    responder.Then([&](LWindow& window) {
        seen = Look(TopOf(window), "message-box");
        window.SendCommand(kLCommandCancel);
    });
    LMessageBoxDialog box(nullptr, "Low Disk Space", "The disk is almost full.", "The archive needs 2 GB more.", rows,
                          1, false);
    box.checkBoxShown = true;
    EXPECT_EQ(box.DoModal(), -1);
    ExpectOnlyControlClasses(seen, 6);
    ExpectLight(seen);  // the box always uses the light appearance
}

TEST_F(FrameworkDialogs, TextInput) {
    ScriptedModalResponder responder;
    Seen seen;
    QRect label, field, separator;
    responder.Then([&](LWindow& window) {
        seen = Look(TopOf(window), "text-input");
        auto rect = [&](std::int32_t id) {
            std::int32_t x = 0, y = 0, w = 0, h = 0;
            window.GetControlRect(id, &x, &y, &w, &h);
            return QRect(x, y, w, h);
        };
        label = rect(LTextInputDialog::kLabelId);
        field = rect(LTextInputDialog::kFieldId);
        separator = rect(kLSeparatorId);
        // The label was made with the dark look's colours in the dark look
        // only, and its text follows a switch of the look.
        auto* text =
            dynamic_cast<LCocoaTextStaticImpl*>(LQtWidget(LFindControlView(window.view, LTextInputDialog::kLabelId)));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->DarkTextColor(), kDarkLook ? QColor(255, 255, 255) : QColor());
        EXPECT_EQ(text->DarkBackgroundColor(), kDarkLook ? kDarkBackground : QColor());
        // The lightness of the text's pixels farthest from its background's.
        auto textLightness = [&](bool dark) {
            const QImage image = text->grab().toImage();
            int far = dark ? 0 : 255;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width() / 2; ++x) {
                    const int lightness = image.pixelColor(x, y).lightness();
                    far = dark ? std::max(far, lightness) : std::min(far, lightness);
                }
            return far;
        };
        auto expectTextOf = [&](bool dark) {
            if (dark) {
                EXPECT_GT(textLightness(true), 240) << "white text";
            } else {
                EXPECT_LT(textLightness(false), 80) << "dark text";
            }
        };
        expectTextOf(kDarkLook);
        OtherLookWhileAlive other;
        expectTextOf(!kDarkLook);
        window.SendCommand(kLCommandCancel);
    });
    char text[kLShortStringSize] = "My Archive";
    EXPECT_FALSE(LTextInputDialog::Run(text, "Rename", nullptr, "New name:", "rename", nullptr, nullptr, false));
    ExpectOnlyControlClasses(seen, 6);
    ExpectFollowsTheLook(seen);
    // The label, the field and the separator are laid out as wide as they
    // were made, and drawn: text in the label and the field, a line across.
    for (const QRect& control : {label, field, separator}) EXPECT_GE(control.width(), 444) << control.x();
    const QColor background = Background(seen);
    auto unlike = [&](const QRect& area, int slack = 40) {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = seen.image.pixelColor(x, y);
                count += std::abs(c.lightness() - background.lightness()) > slack;
            }
        return count;
    };
    EXPECT_GT(unlike(label.adjusted(0, 0, -label.width() / 2, 0)), 30) << "the label's text";
    EXPECT_GT(unlike(field), 100) << "the field's frame and text";
    // The dark look's line is a faint one.
    EXPECT_GT(unlike(QRect(separator.x(), separator.y() - 1, separator.width(), 4), 8), separator.width() / 2)
        << "the separator's line";
}

class OneSettingPage : public LPropertyPage {
public:
    void OnInitDialog() override {
        LTextStaticCreateForLayout(this, 1, "Compression level", LTextStaticFormat{});
        PlaceControl(1, 20, 20, 200, 21);
        LButtonCreateCheckBox(this, 2, "Keep the folder structure", 20, 50, 220, 21);
    }
};

TEST_F(FrameworkDialogs, PropertySheet) {
    LPropertySheet sheet;
    OneSettingPage general, extract;
    sheet.AddPage(&general, 260, 120, "General");
    sheet.AddPage(&extract, 260, 120, "Extract");
    ScriptedModalResponder responder;
    Seen seen;
    QRect tabs, ok;
    int height = 0;
    QRect paneInTop;
    responder.Then([&](LWindow& window) {
        seen = Look(TopOf(window), "property-sheet");
        QWidget* tabView = LQtWidget(LFindControlView(window.view, kLSheetTabViewId));
        tabs = tabView->geometry();
        paneInTop = QRect(tabView->mapTo(TopOf(window), QPoint(0, 0)), tabView->size());
        ok = LQtWidget(LFindControlView(window.view, kLCommandOK))->geometry();
        height = ViewOf(window)->height();
        window.SendCommand(kLCommandCancel);
    });
    EXPECT_FALSE(sheet.Run(nullptr, "Settings", 0));
    ExpectOnlyControlClasses(seen, 7);
    ExpectFollowsTheLook(seen);
    // The same layout in both looks: the tab view half a margin below the
    // top, the buttons clear of its frame.
    EXPECT_GT(tabs.top(), 0);
    EXPECT_GE(ok.top(), tabs.bottom() + 4) << "the button row is clear of the tab frame";
    // Below the tab view: a margin, the button row and a margin (the top's
    // half margin is the margin's half).
    EXPECT_GE(height - (tabs.bottom() + 1), ok.height() + 3 * tabs.top() - 2) << height;
    // The pane's frame (its bottom rows, mid-width) in the look: no near-white
    // line around the dark pages.
    const double ratio = seen.image.devicePixelRatio();
    for (int y = paneInTop.bottom() - 3; kDarkLook && y <= paneInTop.bottom(); ++y) {
        const QColor frame = seen.image.pixelColor(int(paneInTop.center().x() * ratio), int(y * ratio));
        EXPECT_LT(frame.lightness(), 128) << "row " << y << " " << frame.name().toStdString();
    }
}

class OneSettingWizardPage : public LWizardPage {
public:
    void OnInitDialog() override {
        LTextStaticCreateForLayout(this, 1, "Where should archives go?", LTextStaticFormat{});
        PlaceControl(1, 20, 20, 240, 21);
    }
};

TEST_F(FrameworkDialogs, Wizard) {
    LWizard wizard;
    OneSettingWizardPage first, second;
    wizard.AddPage(&first, "Welcome", "Set up the program", 220, 110, true);
    wizard.AddPage(&second, "Archives", "Choose a folder", 220, 110, true);
    ScriptedModalResponder responder;
    Seen seen;
    responder.Then([&](LWindow& window) {
        ASSERT_TRUE(WaitFor([&] { return wizard.CurrentPage() != nullptr; }));
        seen = Look(TopOf(window), "wizard");
        window.SendCommand(kLCommandCancel);
    });
    EXPECT_FALSE(wizard.Create(nullptr, "Setup"));
    ExpectOnlyControlClasses(seen, 9);
    ExpectLight(seen);  // the wizard takes no dark look
}

TEST_F(FrameworkDialogs, ProgressWindow) {
    LInstallProgressWindowRunner(true);
    Seen seen;
    LRunProgressTask(nullptr, "Compressing", 0, [&](LWaitable& progress) {
        progress.SetStatusText("Adding files", 0);
        progress.SetStatusText("report.pdf", 1);
        progress.SetProgress(0.4);
        QWidget* top = nullptr;
        EXPECT_TRUE(WaitFor([&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (widget->isVisible() && widget->windowTitle() == "Compressing") top = widget;
            }
            return top != nullptr;
        }));
        if (top) seen = Look(top, "progress");
        return LTaskResult::Done;
    });
    LInstallProgressWindowRunner(false);
    ExpectOnlyControlClasses(seen, 6);
    ExpectFollowsTheLook(seen);
}

// Pixels of a menu row's check column (a square at its left end, left of
// the title) that stand out clearly from the row's own fill.
int InkLeftOfText(const QImage& image, const QRect& row) {
    const QColor fill = image.pixelColor(row.right() - 2, row.center().y());
    int ink = 0;
    for (int y = row.top(); y <= row.bottom(); ++y) {
        for (int x = row.left(); x < row.left() + row.height(); ++x) {
            if (std::abs(image.pixelColor(x, y).lightness() - fill.lightness()) > 80) ++ink;
        }
    }
    return ink;
}

TEST_F(FrameworkDialogs, Par2Dialog) {
    ScopedTempDir dir;
    ASSERT_TRUE(WriteFile(dir / "a.zip", "not read"));
    ScriptedModalResponder responder;
    Seen seen;
    std::vector<std::string> cut;
    QColor listBackground;
    int checkInk[2] = {-1, -1};
    responder.Then([&](LWindow& window) {
        seen = Look(TopOf(window), "par2");
        // Each choice's text whole and inside the window, Cancel and OK too.
        QWidget* top = TopOf(window);
        for (std::int32_t id : std::initializer_list<std::int32_t>{kPar2CreateButton, kPar2VerifyButton, kPar2RepairButton,
                                                                    kLCommandCancel, kLCommandOK}) {
            auto* button = dynamic_cast<QAbstractButton*>(LQtWidget(LFindControlView(window.view, id)));
            if (!button) {
                cut.push_back("no control " + std::to_string(id));
                continue;
            }
            QStyleOptionButton option;
            option.initFrom(button);
            const QSize text = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
            const bool radio = id != kLCommandCancel && id != kLCommandOK;
            // A radio: its indicator, the gap and the text, with the few pixels
            // more the dark look's shadowed label takes.
            const int needed =
                radio ? button->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, &option, button) +
                            button->style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, &option, button) +
                            text.width() + 4
                      : button->sizeHint().width();
            // What shows of it: clipped by every view it lies in.
            const QRect shown = button->visibleRegion().boundingRect();
            const QRect place(button->mapTo(top, shown.topLeft()), shown.size());
            if (shown.width() < needed || !top->rect().contains(place))
                cut.push_back(button->text().toStdString());
        }
        // The open pull-down list in the look of the window, the pointer on
        // "Custom": the chosen "Default" carries the check mark, "Custom" none.
        if (auto* list = dynamic_cast<QComboBox*>(LQtWidget(LFindControlView(window.view, kPar2RedundancyList)))) {
            list->showPopup();
            QAbstractItemView* menu = list->view();
            QWidget* popup = menu->window();
            if (WaitFor([&] { return popup->isVisible(); })) {
                const QImage open = GrabLook(popup, "par2-open-list");
                listBackground = open.pixelColor(open.width() - 4, open.height() - 4);
                const QModelIndex custom = menu->model()->index(list->findText("Custom"), 0);
                menu->setCurrentIndex(custom);
                const QImage rows = GrabLook(menu->viewport(), "par2-open-list-pointer-on-custom");
                checkInk[0] = InkLeftOfText(rows, menu->visualRect(menu->model()->index(list->findText("Default"), 0)));
                checkInk[1] = InkLeftOfText(rows, menu->visualRect(custom));
            }
            list->hidePopup();
        }
        window.SendCommand(kLCommandCancel);
    });
    LPar2Dialog dialog((dir / "a.zip").c_str());
    EXPECT_FALSE(dialog.Run(nullptr));
    EXPECT_TRUE(cut.empty()) << ::testing::PrintToString(cut);
    ASSERT_TRUE(listBackground.isValid());
    EXPECT_EQ(IsLight(listBackground), !kDarkLook) << listBackground.name().toStdString();
    EXPECT_GT(checkInk[0], 6) << "no check mark beside the chosen item";
    EXPECT_EQ(checkInk[1], 0) << "a check mark beside the item under the pointer";
    ExpectOnlyControlClasses(seen, 17);
    ExpectFollowsTheLook(seen);
}

}  // namespace
}  // namespace tessary::test

namespace tessary::test {
namespace {

TEST_F(FrameworkDialogs, ExtractOptionsDialog) {
    ScriptedModalResponder responder;
    Seen seen;
    QRect field;
    responder.Then([&](LWindow& window) {
        window.SetControlText(kExtractFolderField, "/home/user/Documents");
        seen = Look(TopOf(window), "extract-options");
        if (QWidget* edit = LQtWidget(LFindControlView(window.view, kExtractFolderField))) {
            field = QRect(edit->mapTo(TopOf(window), QPoint(0, 0)), edit->size());
        }
        window.SendCommand(kLCommandCancel);
    });
    ExtractOptionsDialog dialog("archive");
    EXPECT_FALSE(dialog.Run(nullptr));
    // Two group boxes, the field, Browse, four radio buttons and the three
    // buttons of the bottom row.
    ExpectOnlyControlClasses(seen, 11);
    ExpectFollowsTheLook(seen);
    // The folder field's inside, right of its text: white in the light look,
    // darker than the window in the dark one.
    ASSERT_FALSE(field.isEmpty());
    const double ratio = seen.image.devicePixelRatio();
    const QColor inside = seen.image.pixelColor(static_cast<int>((field.right() - 6) * ratio),
                                                static_cast<int>(field.center().y() * ratio));
    if (kDarkLook) {
        EXPECT_LT(inside.lightness(), kDarkBackground.lightness()) << inside.name().toStdString();
    } else {
        EXPECT_EQ(inside, QColor(Qt::white)) << inside.name().toStdString();
    }
}

// The program's message box follows the look and gives a short message
// room: a sentence on one or two lines, not a narrow column.
TEST_F(FrameworkDialogs, AlertBox) {
    LMessageBoxParams params;
    params.Init(nullptr, "The archive could not be opened because it is damaged.", "Error opening file");
    params.button1.Set("OK");
    Seen seen;
    int lines = 0;
    QTimer::singleShot(0, [&] {
        auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!shown) return;
        seen = Look(shown, "alert");
        for (QLabel* label : shown->findChildren<QLabel*>()) {
            if (!label->text().contains("damaged")) continue;
            lines = label->height() / label->fontMetrics().lineSpacing();
        }
        shown->reject();
    });
    LShowAlert(params);
    ASSERT_FALSE(seen.image.isNull());
    ExpectFollowsTheLook(seen);
    EXPECT_GE(lines, 1);
    EXPECT_LE(lines, 2);
}

TEST_F(FrameworkDialogs, PasswordRequired) {
    ScriptedModalResponder responder;
    Seen seen;
    responder.Then([&](LWindow& window) {
        seen = Look(TopOf(window), "password-required");
        window.SendCommand(kLCommandCancel);
    });
    LShortString typed;
    EXPECT_FALSE(LZipPasswordDialog::Ask(nullptr, typed));
    // The two texts, the field, the separator and the three buttons.
    ExpectOnlyControlClasses(seen, 7);
    ExpectFollowsTheLook(seen);
}

}  // namespace
}  // namespace tessary::test
