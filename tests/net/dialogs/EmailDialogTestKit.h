#pragma once
// What the e-mail dialog tests share: a fresh "Email" section per test, the
// section read back as a map, the bubbles shown at controls, and screenshots
// with pixel samples.

#include <QImage>
#include <QWidget>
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

// The window's grab saved beside the test program (for a look) and answered.
inline QImage Screenshot(LWindow& window, const char* fileName) {
    QWidget* top = LQtWidget(window.view)->window();
    QImage image = top->grab().toImage();
    image.save(QString::fromUtf8(fileName));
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
