// The dark-theme choice follows the desktop: a fake portal on a private
// session bus (the program runs under dbus-run-session), and the palette when
// no portal answers.
#include "platform/qt/LDesktopColorScheme.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QPalette>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/LPlatform.h"
#include "ui/framework/LDarkTheme.h"

namespace {

class FakePortal {
public:
    explicit FakePortal(unsigned scheme) {
        process_.start(TESSARY_FAKE_PORTAL, {QString::number(scheme)});
        ready_ = process_.waitForStarted(5000) &&
                 QTest::qWaitFor([&] { return process_.canReadLine() || process_.state() != QProcess::Running; }, 5000) &&
                 process_.readLine().trimmed() == "ready";
    }
    ~FakePortal() { Stop(); }
    bool Ready() const { return ready_; }
    void SetColorScheme(unsigned scheme) {
        QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.portal.Desktop", "/control",
                                                           "org.tessary.test.FakePortal", "SetColorScheme");
        call << scheme;
        QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
    }
    void Stop() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.kill();
        process_.waitForFinished(5000);
        // Gone once the bus has dropped its name.
        (void)QTest::qWaitFor(
            [] { return !QDBusConnection::sessionBus().interface()->isServiceRegistered("org.freedesktop.portal.Desktop"); },
            5000);
    }

private:
    QProcess process_;
    bool ready_ = false;
};

QPalette DarkPalette() {
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Window, QColor(40, 40, 40));
    palette.setColor(QPalette::WindowText, Qt::white);
    return palette;
}

class DesktopColorScheme : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "run under dbus-run-session";
        light_ = QApplication::palette();
    }
    void TearDown() override { QApplication::setPalette(light_); }
    QPalette light_;
};

}  // namespace

// The platform installs the chooser; the portal's answer decides, its
// SettingChanged signal changes the flag, and "no preference" hands the
// choice to the palette.
TEST_F(DesktopColorScheme, ThePortalDecidesAndItsChangesAreFollowed) {
    FakePortal portal(1);
    ASSERT_TRUE(portal.Ready());
    ASSERT_FALSE(LHasDarkThemeChooser());
    LStartPlatform();
    ASSERT_TRUE(LHasDarkThemeChooser());
    EXPECT_TRUE(IsDarkTheme()) << "the desktop prefers dark";

    portal.SetColorScheme(2);
    EXPECT_TRUE(QTest::qWaitFor([] { return !IsDarkTheme(); }, 5000)) << "prefers light";
    portal.SetColorScheme(1);
    EXPECT_TRUE(QTest::qWaitFor([] { return IsDarkTheme(); }, 5000));
    portal.SetColorScheme(0);
    EXPECT_TRUE(QTest::qWaitFor([] { return !IsDarkTheme(); }, 5000)) << "no preference: the light palette";
    QApplication::setPalette(DarkPalette());
    EXPECT_TRUE(QTest::qWaitFor([] { return IsDarkTheme(); }, 5000)) << "no preference: the dark palette";
    QApplication::setPalette(light_);
    EXPECT_TRUE(QTest::qWaitFor([] { return !IsDarkTheme(); }, 5000));
}

// The Read method of older portals wraps the value twice; it is unwrapped.
TEST_F(DesktopColorScheme, AnswersOfBothMethodsAreRead) {
    FakePortal portal(1);
    ASSERT_TRUE(portal.Ready());
    for (const char* method : {"ReadOne", "Read"}) {
        QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                                                           "org.freedesktop.portal.Settings", method);
        call << QString("org.freedesktop.appearance") << QString("color-scheme");
        const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << method;
    }
    LDesktopColorScheme scheme;
    ASSERT_TRUE(scheme.PortalScheme().has_value());
    EXPECT_EQ(*scheme.PortalScheme(), 1u);
    EXPECT_TRUE(scheme.PrefersDark());
}

// Without a portal on the bus the palette's window colour decides, and a
// palette change is told.
TEST_F(DesktopColorScheme, WithoutAPortalThePaletteDecides) {
    LDesktopColorScheme scheme;
    int changes = 0;
    QObject::connect(&scheme, &LDesktopColorScheme::Changed, [&] { ++changes; });
    EXPECT_FALSE(scheme.PortalScheme().has_value());
    EXPECT_FALSE(scheme.PrefersDark());
    QApplication::setPalette(DarkPalette());
    EXPECT_TRUE(QTest::qWaitFor([&] { return changes > 0; }, 5000));
    EXPECT_TRUE(scheme.PrefersDark());
}
