#include "platform/cocoa/controls/LAlert.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

#include "platform/cocoa/controls/LMenuLook.h"
#include "platform/qt/LModalGate.h"
#include "platform/qt/LQtViews.h"
#include "graphics/qt/LDisplayText.h"
#include "ui/framework/LDarkTheme.h"

namespace {

QMessageBox::Icon IconOf(std::int64_t style) {
    switch (style) {
        case 0:
            return QMessageBox::Warning;
        case 2:
            return QMessageBox::Critical;
        default:
            return QMessageBox::Information;
    }
}

bool Given(const char* title) { return title && *title; }

// The box wraps its texts at word boundaries and is no wider than the
// screen allows, so a long word (a path, a file name) that does not fit one
// line would be cut. Such a word gets break opportunities, zero-width
// spaces, after each folder separator and then every so many characters;
// shorter words are left as they are.
QString Breakable(const char* text) {
    constexpr int kLongWord = 32;
    const QChar kBreak(0x200B);
    const QString given = LDisplayText(text);
    QString shown;
    shown.reserve(given.size() + given.size() / 8);
    int start = 0;
    while (start < given.size()) {
        int end = start;
        while (end < given.size() && !given.at(end).isSpace()) ++end;
        if (end - start <= kLongWord) {
            shown += given.mid(start, end - start);
        } else {
            int run = 0;
            for (int i = start; i < end; ++i) {
                const QChar c = given.at(i);
                shown += c;
                ++run;
                const bool separator = c == QChar('/') || c == QChar('\\');
                // Only between whole characters: never inside a surrogate
                // pair, never before a combining mark.
                if (i + 1 < end && (separator || run >= kLongWord) && !c.isHighSurrogate() &&
                    !given.at(i + 1).isMark()) {
                    shown += kBreak;
                    run = 0;
                }
            }
        }
        while (end < given.size() && given.at(end).isSpace()) shown += given.at(end++);
        start = end;
    }
    return shown;
}

// The box sizes itself by its headline: under a short one the message would
// wrap in a narrow column, a short sentence on four or five lines. The
// message's label is given the width of its widest line, up to half the
// screen (at most 500 pixels), as the box allows its headline.
void GiveTheTextRoom(QMessageBox* box) {
    auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
    if (!label || label->text().isEmpty()) return;
    const QScreen* screen = box->screen() ? box->screen() : QGuiApplication::primaryScreen();
    const int limit = std::min(screen ? screen->availableGeometry().width() / 2 : 500, 500);
    const QFontMetrics metrics(label->font());
    int widest = 0;
    for (const QString& line : label->text().split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line.trimmed()));
    label->setMinimumWidth(std::min(widest + 1, limit));
}

}  // namespace

int LAlertRunModal(LAlertRequest& request) {
    QWidget* owner = LQtWidget(request.ownerView);
    QWidget* ownerWindow = owner ? owner->window() : nullptr;
    // The box is the heap's and watched: a quit may end the owner window
    // while the box runs, and the box must never be freed by both.
    QPointer<QMessageBox> box = new QMessageBox(ownerWindow);
    // The title bar names the program, as the desktop's own boxes do; left
    // empty, the toolkit would put the executable's file name there.
    box->setWindowTitle(QStringLiteral("Tessary"));
    box->setIcon(IconOf(request.style));
    box->setText(Breakable(request.message));
    box->setInformativeText(Breakable(request.informative));
    box->setTextFormat(Qt::PlainText);
    GiveTheTextRoom(box);
    // In the look of the window it is shown over, or the program's when alone.
    LApplyBoxLook(box, ownerWindow ? LWindowOfWidgetIsDark(ownerWindow) : IsDarkTheme());

    // The first button answers 1, the second 2, the third 3; pressed-button
    // identity decides, never the role.
    QPushButton* buttons[3] = {};
    const QMessageBox::ButtonRole roles[3] = {QMessageBox::AcceptRole, QMessageBox::RejectRole,
                                              QMessageBox::ActionRole};
    buttons[0] = box->addButton(LDisplayText(Given(request.buttons[0]) ? request.buttons[0] : "OK"), roles[0]);
    for (int i = 1; i < 3; ++i) {
        if (Given(request.buttons[i])) buttons[i] = box->addButton(LDisplayText(request.buttons[i]), roles[i]);
    }
    const int chosenDefault = request.defaultButton;
    QPushButton* defaultButton = chosenDefault >= 1 && chosenDefault <= 3 ? buttons[chosenDefault - 1] : nullptr;
    box->setDefaultButton(defaultButton ? defaultButton : buttons[0]);
    box->setEscapeButton(buttons[1] ? buttons[1] : buttons[0]);
    QPointer<QCheckBox> check;
    if (request.suppressionShown) {
        check = new QCheckBox(LDisplayText(request.suppressionTitle));
        check->setChecked(request.suppressionState);
        box->setCheckBox(check);
    }

    // Ended for a quit the way Escape ends it: no button pressed.
    QMessageBox* shown = box;
    LModalGate::Instance().Begin(shown, [box](bool) {
        if (box) box->reject();
    });
    // Shown over its owner and given the keyboard: a box left under another
    // window would take a blind Return meant for something else.
    box->setWindowModality(Qt::ApplicationModal);
    box->show();
    box->raise();
    box->activateWindow();
    if (box->defaultButton()) box->defaultButton()->setFocus(Qt::ActiveWindowFocusReason);
    box->exec();
    LModalGate::Instance().End(shown);

    const int cancelled = buttons[1] ? 2 : 1;
    if (!box) {
        request.suppressionState = false;
        return cancelled;
    }
    request.suppressionState = check && check->isChecked();
    QAbstractButton* chosen = box->clickedButton();
    delete box.data();
    if (chosen && chosen == buttons[0]) return 1;
    if (chosen && chosen == buttons[2]) return 3;
    if (chosen && chosen == buttons[1]) return 2;
    return cancelled;
}
