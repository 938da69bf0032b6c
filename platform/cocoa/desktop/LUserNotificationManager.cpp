/*
 * Shows one desktop notification at a time over D-Bus and passes the user's reaction back to the
 * window. Sending makes an asynchronous Notify call; its reply supplies the id kept in shownId and
 * starts the time-out. The service's signals reach the receiver, which compares their id with
 * shownId and queues the callback on the event loop. The state is held by a shared pointer so that
 * a late reply can check, through a weak one, whether the manager still exists.
 */
#include "platform/cocoa/desktop/LUserNotificationManager.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFile>
#include <QObject>
#include <QTimer>
#include <QVariantMap>

#include <atomic>

#include "graphics/qt/LDisplayText.h"

namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";
constexpr std::uint32_t kClosedByUser = 2;

// Numbers the notifications of the process.
std::atomic<std::uint64_t> theCounter{0};
// Gives each private connection its own name, as Qt keeps connections by name and would hand back
// one already open.
int theConnectionNumber = 0;

}  // namespace

class LNotificationReceiver : public QObject {
    Q_OBJECT
public:
    explicit LNotificationReceiver(LUserNotificationManager::State* state) : state_(state) {}
public slots:
    void ActionInvoked(uint id, const QString& key);
    void NotificationClosed(uint id, uint reason);

private:
    LUserNotificationManager::State* state_;
};

struct LUserNotificationManager::State {
    LWindowLifeRef life;
    std::function<void(int)> onActivation;
    QDBusConnection bus{QString()};
    QString connectionName;  // a private connection to close at the end
    std::unique_ptr<LNotificationReceiver> receiver;
    QTimer timer;
    std::uint32_t shownId = 0;
    std::uint64_t sentNumber = 0;  // the counter value of the pending or shown notification
    std::string identifier;

    void Close() {
        timer.stop();
        if (shownId != 0 && bus.isConnected()) {
            bus.asyncCall(QDBusMessage::createMethodCall(kService, kPath, kInterface, "CloseNotification")
                          << static_cast<uint>(shownId));
        }
        // With the id gone, the NotificationClosed that the service sends in answer fails the
        // receiver's id test and is not taken for a reaction.
        shownId = 0;
    }

    // The reaction reaches the window later, from the event loop, and only
    // while it lives; the notification goes away in any case.
    void ScheduleActivation(int type) {
        // Copies, so that the queued call needs nothing of State, even if the callback destroys
        // the manager.
        const LWindowLifeRef windowLife = life;
        const std::function<void(int)> callback = onActivation;
        QMetaObject::invokeMethod(
            receiver.get(),
            [windowLife, callback, type] {
                if (!windowLife || !windowLife->window || !windowLife->window->IsAlive()) return;
                if ((type == 1 || type == 2) && callback) callback(type);
            },
            Qt::QueuedConnection);
        // Runs before the queued callback. After a click on id 7, shownId is 0 at once, so the
        // closing signal for 7 adds no second reaction.
        Close();
    }
};

void LNotificationReceiver::ActionInvoked(uint id, const QString&) {
    // Signals can concern other programs' notifications. The test for 0 matters because shownId is
    // also 0 while nothing is shown.
    if (id == 0 || id != state_->shownId) return;
    state_->ScheduleActivation(1);
}

void LNotificationReceiver::NotificationClosed(uint id, uint reason) {
    if (id == 0 || id != state_->shownId) return;
    if (reason == kClosedByUser) {
        state_->ScheduleActivation(2);
    } else {
        // The notification is already gone, for instance expired, so no close call is sent and no
        // reaction reported.
        state_->timer.stop();
        state_->shownId = 0;
    }
}

namespace {

void Connect(LUserNotificationManager::State& state) {
    if (!state.bus.isConnected()) return;
    state.bus.connect(kService, kPath, kInterface, "ActionInvoked", state.receiver.get(),
                      SLOT(ActionInvoked(uint, QString)));
    state.bus.connect(kService, kPath, kInterface, "NotificationClosed", state.receiver.get(),
                      SLOT(NotificationClosed(uint, uint)));
}

void SetUp(LUserNotificationManager::State& state, LWindow* window, std::function<void(int)> onActivation) {
    state.life = LLifeOfWindow(window);
    state.onActivation = std::move(onActivation);
    state.receiver = std::make_unique<LNotificationReceiver>(&state);
    state.timer.setSingleShot(true);
    // The timer is a member of State, so this cannot run once the state it refers to is gone.
    QObject::connect(&state.timer, &QTimer::timeout, [&state] { state.Close(); });
}

}  // namespace

LUserNotificationManager::LUserNotificationManager(LWindow* window, std::function<void(int)> onActivation)
    : state_(std::make_shared<State>()) {
    SetUp(*state_, window, std::move(onActivation));
    state_->bus = QDBusConnection::sessionBus();
    Connect(*state_);
}

LUserNotificationManager::LUserNotificationManager(LWindow* window, std::function<void(int)> onActivation,
                                                   const std::string& busAddress)
    : state_(std::make_shared<State>()) {
    SetUp(*state_, window, std::move(onActivation));
    if (!busAddress.empty()) {
        state_->connectionName = QString("tessary-notifications-%1").arg(++theConnectionNumber);
        state_->bus = QDBusConnection::connectToBus(QString::fromStdString(busAddress), state_->connectionName);
    }
    Connect(*state_);
}

LUserNotificationManager::~LUserNotificationManager() {
    // Comes first, while the connection is still up, so that the notification shown does not
    // outlast the manager.
    state_->Close();
    if (state_->bus.isConnected()) {
        state_->bus.disconnect(kService, kPath, kInterface, "ActionInvoked", state_->receiver.get(),
                               SLOT(ActionInvoked(uint, QString)));
        state_->bus.disconnect(kService, kPath, kInterface, "NotificationClosed", state_->receiver.get(),
                               SLOT(NotificationClosed(uint, uint)));
    }
    // Only a connection opened under a name of its own is closed; the session bus is shared within
    // the process.
    if (!state_->connectionName.isEmpty()) QDBusConnection::disconnectFromBus(state_->connectionName);
}

void LUserNotificationManager::sendNotification(const char* text, const char* title, const char* subtitle,
                                                const char* imagePath, int timeoutSeconds) {
    const std::uint64_t number = ++theCounter;
    // The earlier notification's time-out must not close the one that replaces it.
    state_->timer.stop();
    // Set before the test for a bus, so Identifier answers without one too.
    state_->identifier = "LNOTIFICATION_Tessary_" + std::to_string(number);
    state_->sentNumber = number;
    if (!state_->bus.isConnected()) return;

    QString body = LDisplayText(text);
    if (subtitle && *subtitle) body = LDisplayText(subtitle) + "\n" + body;
    QVariantMap hints;
    hints.insert("desktop-entry", QString("tessary"));
    hints.insert("x-tessary-identifier", QString::fromStdString(state_->identifier));
    // The casts fix the D-Bus types, since Notify takes the id to replace as unsigned and the
    // expiry as signed. Passing shownId swaps the notification on screen in place, and 0 asks for
    // a new one. The expiry of -1 leaves that choice to the service; the timer here works besides
    // it.
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, "Notify");
    // "default" is the click on the notification itself, not a button.
    call << QString("Tessary") << static_cast<uint>(state_->shownId) << QFile::decodeName(imagePath ? imagePath : "")
         << LDisplayText(title) << body << QStringList{"default", ""} << hints
         << static_cast<int>(-1);
    // The watcher is a child of the receiver, so a call still pending is dropped together with it.
    auto* watcher = new QDBusPendingCallWatcher(state_->bus.asyncCall(call), state_->receiver.get());
    std::weak_ptr<State> weak = state_;
    // 5 gives 5000 ms; zero or less starts no timer.
    const int timeoutMs = timeoutSeconds > 0 ? timeoutSeconds * 1000 : 0;
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [weak, number, timeoutMs](QDBusPendingCallWatcher* w) {
        // Deferred, since the watcher is still emitting this signal.
        w->deleteLater();
        std::shared_ptr<State> state = weak.lock();
        if (!state) return;
        QDBusPendingReply<uint> reply = *w;
        if (reply.isError()) return;
        if (number != state->sentNumber) {
            // A later notification was sent meanwhile: this one goes.
            state->bus.asyncCall(QDBusMessage::createMethodCall(kService, kPath, kInterface, "CloseNotification")
                                 << reply.value());
            return;
        }
        state->shownId = reply.value();
        // The time-out counts from the service's reply, not from the send.
        if (timeoutMs > 0) state->timer.start(timeoutMs);
    });
}

void LUserNotificationManager::removeNotification() { state_->Close(); }

bool LUserNotificationManager::HasBus() const { return state_->bus.isConnected(); }

std::string LUserNotificationManager::Identifier() const { return state_->identifier; }

std::uint32_t LUserNotificationManager::ShownId() const { return state_->shownId; }

#include "LUserNotificationManager.moc"
