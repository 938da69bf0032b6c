#include "platform/qt/LLogindSleepInhibitor.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <atomic>
#include <fcntl.h>
#include <unistd.h>

#include "foundation/threads/LMainQueue.h"

// Main-thread state; posted work and answers in flight keep it alive.
struct LLogindSleepInhibitor::State {
    QDBusConnection bus{QString()};
    bool systemBus = false;  // connects on first use: no D-Bus thread until needed
    bool ownConnection = false;
    QString connectionName;
    bool wanted = false;   // an inhibition is asked for
    bool pending = false;  // a call is on its way
    int fd = -1;           // the descriptor that holds the inhibition
    std::atomic<bool> holding{false};

    void Ask(const std::shared_ptr<State>& self);
    void Answer(QDBusPendingCallWatcher* watcher);
    void CloseDescriptor() {
        if (fd >= 0) ::close(fd);
        fd = -1;
        holding.store(false);
    }
};

namespace {

std::atomic<int> theConnectionCount{0};

}  // namespace

void LLogindSleepInhibitor::State::Ask(const std::shared_ptr<State>& self) {
    if (!wanted || pending || fd >= 0) return;
    if (systemBus && !bus.isConnected()) {
        bus = QDBusConnection::systemBus();
        systemBus = false;
    }
    if (!bus.isConnected()) return;
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.login1", "/org/freedesktop/login1",
                                                       "org.freedesktop.login1.Manager", "Inhibit");
    call << QStringLiteral("sleep:idle") << QStringLiteral("Tessary")
         << QStringLiteral("An archive operation is running") << QStringLiteral("block");
    pending = true;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [self](QDBusPendingCallWatcher* finished) {
        self->Answer(finished);
        finished->deleteLater();
    });
}

void LLogindSleepInhibitor::State::Answer(QDBusPendingCallWatcher* watcher) {
    pending = false;
    QDBusPendingReply<QDBusUnixFileDescriptor> reply = *watcher;
    if (reply.isError() || !reply.value().isValid()) return;  // not allowed or no logind: counters only
    int held = ::fcntl(reply.value().fileDescriptor(), F_DUPFD_CLOEXEC, 0);
    if (held < 0) return;
    fd = held;
    holding.store(true);
    if (!wanted) CloseDescriptor();  // released while the answer was on its way
}

LLogindSleepInhibitor::LLogindSleepInhibitor() : state_(std::make_shared<State>()) { state_->systemBus = true; }

LLogindSleepInhibitor::LLogindSleepInhibitor(const std::string& busAddress) : state_(std::make_shared<State>()) {
    if (busAddress.empty()) return;
    state_->connectionName = QStringLiteral("tessary-sleep-%1").arg(theConnectionCount.fetch_add(1));
    state_->bus = QDBusConnection::connectToBus(QString::fromStdString(busAddress), state_->connectionName);
    state_->ownConnection = true;
}

LLogindSleepInhibitor::~LLogindSleepInhibitor() {
    std::shared_ptr<State> state = state_;
    LPostToMainQueue([state] {
        state->wanted = false;
        state->CloseDescriptor();
        if (state->ownConnection && !state->pending) QDBusConnection::disconnectFromBus(state->connectionName);
    });
}

// Both requests go through the main queue, also on the main thread, so they
// take effect in the order they were made.
bool LLogindSleepInhibitor::Inhibit() {
    if (!HasBus()) return false;
    std::shared_ptr<State> state = state_;
    LPostToMainQueue([state] {
        state->wanted = true;
        state->Ask(state);
    });
    return true;
}

void LLogindSleepInhibitor::Release() {
    std::shared_ptr<State> state = state_;
    LPostToMainQueue([state] {
        state->wanted = false;
        state->CloseDescriptor();
    });
}

bool LLogindSleepInhibitor::HasBus() const { return state_->systemBus || state_->bus.isConnected(); }

bool LLogindSleepInhibitor::Holding() const { return state_->holding.load(); }
