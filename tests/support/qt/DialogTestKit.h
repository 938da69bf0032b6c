#pragma once
// What the dialog tests share: a scripted responder for modal runs, finding
// the modal window and its buttons, and pressing a button from a timer while
// the code under test runs. Header only, for test programs that link the
// window framework and the platform layer.

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/cocoa/controls/LCocoaProgressBarImpl.h"
#include "platform/cocoa/controls/LCocoaTextFields.h"
#include "platform/cocoa/controls/LControlLookup.h"
#include "ui/framework/LModalResponder.h"
#include "ui/framework/LWindow.h"

namespace tessary::test {

// Installed for its lifetime: answers each modal run with the next queued
// action (which acts on the window as a user would) and records the title of
// every window it saw. A run it has no action for fails the test and is
// cancelled.
class ScriptedModalResponder final : public LModalResponder {
public:
    using Action = std::function<void(LWindow&)>;

    ScriptedModalResponder() : previous_(LSetModalResponder(this)) {}
    ~ScriptedModalResponder() override { LSetModalResponder(previous_); }
    ScriptedModalResponder(const ScriptedModalResponder&) = delete;
    ScriptedModalResponder& operator=(const ScriptedModalResponder&) = delete;

    void Then(Action action) { actions_.push_back(std::move(action)); }
    const std::vector<std::string>& titles() const { return titles_; }
    bool ScriptDone() const { return actions_.empty(); }

    void RespondToModalRun(LWindow& window) override {
        titles_.emplace_back(window.title.c_str());
        if (actions_.empty()) {
            ADD_FAILURE() << "unexpected modal window \"" << window.title.c_str() << "\"";
            window.SendCommand(kLCommandCancel);
            return;
        }
        Action action = std::move(actions_.front());
        actions_.pop_front();
        action(window);
    }

private:
    LModalResponder* previous_;
    std::deque<Action> actions_;
    std::vector<std::string> titles_;
};

// The innermost modal window, or null.
inline QWidget* TopModalWindow() { return QApplication::activeModalWidget(); }

// The first button with the text below the widget, or null.
inline QAbstractButton* FindButton(QWidget* window, const QString& text) {
    if (!window) return nullptr;
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (button->text() == text) return button;
    }
    return nullptr;
}

// After ms, clicks the button with the text in the innermost modal window
// (nothing when there is none).
inline void ClickLater(int ms, const QString& text) {
    QTimer::singleShot(ms, [text] {
        if (QAbstractButton* button = FindButton(TopModalWindow(), text)) button->click();
    });
}

// The progress bar's per cent, -1 while it is indeterminate, 0 without one.
inline int ProgressOf(LWindow& window, std::int32_t id) {
    auto* bar = LFindControl<LCocoaProgressBarImpl>(&window, id);
    if (!bar) return 0;
    return bar->IsIndeterminate() ? -1 : bar->Percent();
}

// The text field's selection is its whole text.
inline bool AllTextSelected(LWindow& window, std::int32_t id) {
    auto* field = LFindControl<LCocoaTextFieldBase>(&window, id);
    return field && field->selectedText() == field->text();
}

}  // namespace tessary::test
