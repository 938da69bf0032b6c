#pragma once
// What the e-mail dialog tests share: a fresh "Email" section per test, the
// section read back as a map, the bubbles shown at controls, and screenshots
// with pixel samples.

#include <QImage>
#include <QWidget>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "foundation/mail/LEmailDispatch.h"
#include "foundation/settings/Settings.h"
#include "platform/cocoa/controls/LControlBubble.h"
#include "platform/qt/LQtViews.h"
#include "tests/support/SettingsValues.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/qt/BubbleRecorder.h"
#include "tests/support/qt/DialogTestKit.h"
#include "tests/support/qt/WindowTestKit.h"

namespace tessary::test {

// The window's grab, answered; kept for a look in the folder that
// TESSARY_GRAB_DIR names, when it is set.
inline QImage Screenshot(LWindow& window, const char* fileName) {
    QWidget* top = LQtWidget(window.view)->window();
    QImage image = top->grab().toImage();
    if (const char* folder = std::getenv("TESSARY_GRAB_DIR")) {
        image.save(QString::fromUtf8(folder) + QLatin1Char('/') + QString::fromUtf8(fileName));
    }
    return image;
}

class EmailDialogTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        for (const char* section : {kEmailSettingsSection, "Settings", "Contacts", "EmailRecipients"}) {
            SettingsDeleteKey(kSettingsCurrentUser, section);
        }
    }
    ScriptedModalResponder responder;
    BubbleRecorder bubbles;
};

}  // namespace tessary::test
