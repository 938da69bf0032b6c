// The desktop notification against a notification service of the test's own
// on a private session bus (the test runs under dbus-run-session).
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <cstdlib>
#include <gtest/gtest.h>

#include "platform/cocoa/desktop/LUserNotificationManager.h"
#include "tests/support/qt/WindowTestKit.h"

namespace {

// One Notify call as the fake received it: id is the number answered to the caller, replaces is
// the one the caller passed in, 0 when it replaces nothing.
struct Shown {
    uint id;
    uint replaces;
    QString summary;
    QString body;
    QStringList actions;
    QString identifier;
};

// The class info names the D-Bus interface under which Qt exports the slots and signals; without
// it Qt would make up a name from the class and the client's calls would not match.
class FakeNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    std::vector<Shown> shown;
    std::vector<uint> closed;
    // Starts at 1, since 0 is no valid id: Notify reads a 0 as "replaces nothing".
    uint next = 1;

public slots:
    // The parameter types form the D-Bus signature susssasa{sv}i, so the unnamed ones have to stay
    // as well.
    uint Notify(const QString&, uint replacesId, const QString&, const QString& summary, const QString& body,
                const QStringList& actions, const QVariantMap& hints, int) {
        // A replacement keeps its id and uses up no number: a first call answers 1, a call
        // replacing 1 answers 1 again, and next stays 2.
        const uint id = replacesId != 0 ? replacesId : next++;
        shown.push_back({id, replacesId, summary, body, actions, hints.value("x-tessary-identifier").toString()});
        return id;
    }
    void CloseNotification(uint id) {
        closed.push_back(id);
        // Reason 3 is the protocol's number for a notification closed by this very call; 2 stands
        // for a dismissal by the user.
        emit NotificationClosed(id, 3);
    }
    QStringList GetCapabilities() { return {"body", "actions"}; }

signals:
    void NotificationClosed(uint id, uint reason);
    void ActionInvoked(uint id, const QString& actionKey);
};

class Notifications : public tessary::test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // A failed assertion here skips the test body, but TearDown still runs and must cope with
        // a half-finished set-up.
        ASSERT_TRUE(std::getenv("DBUS_SESSION_BUS_ADDRESS")) << "run under dbus-run-session (package dbus-daemon)";
        service_ = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "fake-notifications");
        ASSERT_TRUE(service_.isConnected());
        // The object comes before the name, so a client that sees the name finds the object in
        // place. Exporting the signals is what carries an emit on the fake over the bus.
        ASSERT_TRUE(service_.registerObject("/org/freedesktop/Notifications", &fake,
                                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
        ASSERT_TRUE(service_.registerService("org.freedesktop.Notifications"));
        LWindowCreate(&window, 300, 200, kLWindowTitled | kLWindowClosable, false, nullptr);
        window.OpenModeless(nullptr, kLShowCentredOnScreen, true);
    }
    void TearDown() override {
        // The view is null when a test has closed the window itself.
        if (window.view) window.Close();
        // service_ still refers to the connection, so disconnectFromBus alone would not close it
        // yet; the name is given up explicitly.
        service_.unregisterService("org.freedesktop.Notifications");
        QDBusConnection::disconnectFromBus("fake-notifications");
        WindowTest::TearDown();
    }

    FakeNotifications fake;
    tessary::test::RecordingWindow window;
    std::vector<int> activations;

private:
    // The type has no default constructor, so the member is built from a name and SetUp assigns
    // the real connection.
    QDBusConnection service_{QString()};
};

using tessary::test::WaitFor;

}  // namespace

TEST_F(Notifications, ASecondNotificationReplacesTheFirstAndTheTimeOutClosesIt) {
    LUserNotificationManager manager(&window, [&](int type) { activations.push_back(type); });
    ASSERT_TRUE(manager.HasBus());
    manager.sendNotification("First text", "Title", "", "", 60);
    // The id arrives with the service's answer, which needs the event loop.
    ASSERT_TRUE(WaitFor([&] { return manager.ShownId() != 0; }));
    const std::string first = manager.Identifier();
    manager.sendNotification("Second text", "Title 2", "Sub", "", 1);
    ASSERT_TRUE(WaitFor([&] { return fake.shown.size() == 2; }));
    // One at a time: the second takes the first one's place.
    EXPECT_EQ(fake.shown[1].replaces, fake.shown[0].id);
    EXPECT_EQ(fake.shown[1].summary, "Title 2");
    EXPECT_EQ(fake.shown[1].body, "Sub\nSecond text");
    // Actions travel as pairs of key and label; "default" is the key for a click on the
    // notification itself.
    EXPECT_EQ(fake.shown[1].actions, (QStringList{"default", ""}));
    const std::string second = manager.Identifier();
    EXPECT_EQ(first.rfind("LNOTIFICATION_Tessary_", 0), 0u);
    // The prefix is 22 characters long, so substr(22) is the running number: a first one ending in
    // 7 is followed by 8.
    EXPECT_EQ(std::stoull(second.substr(22)), std::stoull(first.substr(22)) + 1);
    EXPECT_EQ(fake.shown[1].identifier.toStdString(), second);
    // The time-out of one second closes it.
    ASSERT_TRUE(WaitFor([&] { return !fake.closed.empty(); }, 10000));
    // Comparing the whole list also shows that the first notification was not closed separately
    // when it was replaced.
    EXPECT_EQ(fake.closed, std::vector<uint>{fake.shown[0].id});
    EXPECT_EQ(manager.ShownId(), 0u);
    EXPECT_TRUE(activations.empty());
}

TEST_F(Notifications, ClickAndDismissalReachTheWindowOnlyWhileItLives) {
    LUserNotificationManager manager(&window, [&](int type) { activations.push_back(type); });
    manager.sendNotification("Text", "Title", "", "", 60);
    ASSERT_TRUE(WaitFor([&] { return manager.ShownId() != 0; }));
    // The signal travels over the bus, so its effect has to be waited for.
    emit fake.ActionInvoked(manager.ShownId(), "default");
    ASSERT_TRUE(WaitFor([&] { return activations.size() == 1; }));
    EXPECT_EQ(activations[0], 1);
    // The clicked notification goes.
    ASSERT_TRUE(WaitFor([&] { return fake.closed.size() == 1; }));

    manager.sendNotification("Text", "Title", "", "", 60);
    ASSERT_TRUE(WaitFor([&] { return manager.ShownId() != 0; }));
    emit fake.NotificationClosed(manager.ShownId(), 2);
    ASSERT_TRUE(WaitFor([&] { return activations.size() == 2; }));
    EXPECT_EQ(activations[1], 2);

    manager.sendNotification("Text", "Title", "", "", 60);
    ASSERT_TRUE(WaitFor([&] { return manager.ShownId() != 0; }));
    // Copied before the window closes, because the manager's own value goes back to 0 during this
    // step.
    const uint id = manager.ShownId();
    window.Close();
    ASSERT_TRUE(WaitFor([&] { return window.view == nullptr; }));
    emit fake.ActionInvoked(id, "default");
    ASSERT_TRUE(WaitFor([&] { return manager.ShownId() == 0; }));
    // Gives a late callback the chance to run before the count is checked to be still 2.
    tessary::test::RunPendingEvents();
    EXPECT_EQ(activations.size(), 2u);
}

// A plain TEST, so no fixture registers a service. The window is null too: sending and removing
// must do without both.
TEST(NotificationsWithoutBus, NothingIsShownAndNothingFails) {
    LStartPlatform();
    int calls = 0;
    LUserNotificationManager manager(nullptr, [&](int) { ++calls; }, std::string());
    EXPECT_FALSE(manager.HasBus());
    manager.sendNotification("Text", "Title", "", "", 5);
    manager.removeNotification();
    EXPECT_EQ(manager.ShownId(), 0u);
    EXPECT_EQ(calls, 0);
}

#include "LUserNotificationManager_test.moc"
