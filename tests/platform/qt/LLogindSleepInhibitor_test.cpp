// The sleep inhibitor against a logind stand-in on a private bus.
#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QProcess>
#include <QTest>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include "foundation/power/LSleepPrevention.h"
#include "platform/LPlatform.h"
#include "platform/qt/LLogindSleepInhibitor.h"

namespace {

// org.freedesktop.login1.Manager's Inhibit: answers the read end of a pipe
// and keeps the write end, which sees the hang-up once every copy of the read
// end (the inhibitor's) is closed.
class FakeLogind : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    ~FakeLogind() override {
        // The tests only poll the write ends; the fake owns them and closes them here.
        for (int fd : writeEnds) ::close(fd);
    }

    QStringList calls;
    std::vector<int> writeEnds;

public slots:
    QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why,
                                    const QString& mode) {
        // Joined into one string, so a single comparison checks all four arguments and their
        // order.
        calls << (what + "|" + who + "|" + why + "|" + mode);
        int ends[2];
        // On failure the call is recorded but writeEnds gets no entry, so the two lists need not
        // be equally long.
        if (::pipe2(ends, O_CLOEXEC) != 0) return QDBusUnixFileDescriptor();
        writeEnds.push_back(ends[1]);
        // The constructor duplicates the descriptor. The original is closed below, since a read
        // end left open in this process would keep ReleasedAll false for good.
        QDBusUnixFileDescriptor answer(ends[0]);  // a copy travels
        ::close(ends[0]);
        return answer;
    }
};

// True once nobody holds the read end of the pipe any more.
bool ReleasedAll(int writeEnd) {
    pollfd entry{writeEnd, POLLOUT, 0};
    // The time-out of 0 makes this a look without waiting. An empty pipe with a reader also
    // answers 1, as it is writable, so only POLLERR tells that the last reader has gone.
    return ::poll(&entry, 1, 0) == 1 && (entry.revents & POLLERR);
}

class LogindInhibitor : public ::testing::Test {
protected:
    void SetUp() override {
        LStartPlatform();
        // Without forking the daemon stays the child that TearDown kills; its address is printed
        // to standard output, where the first line is read below.
        bus_.start("dbus-daemon", {"--session", "--nofork", "--nopidfile", "--print-address=1"});
        ASSERT_TRUE(bus_.waitForStarted(5000)) << "dbus-daemon (Debian package dbus-daemon) is needed";
        ASSERT_TRUE(QTest::qWaitFor([&] { return bus_.canReadLine(); }, 5000));
        address_ = bus_.readLine().trimmed().toStdString();
        service_ = QDBusConnection::connectToBus(QString::fromStdString(address_), "fake-logind");
        ASSERT_TRUE(service_.isConnected());
        ASSERT_TRUE(service_.registerService("org.freedesktop.login1"));
        ASSERT_TRUE(service_.registerObject("/org/freedesktop/login1", &logind, QDBusConnection::ExportAllSlots));
    }
    void TearDown() override {
        QDBusConnection::disconnectFromBus("fake-logind");
        bus_.kill();
        bus_.waitForFinished(5000);
    }

    FakeLogind logind;
    std::string address_;

private:
    QProcess bus_;
    QDBusConnection service_{QString()};
};

}  // namespace

TEST_F(LogindInhibitor, HoldsASleepIdleBlockWhileInhibitingAndClosesItOnRelease) {
    LLogindSleepInhibitor inhibitor(address_);
    ASSERT_TRUE(inhibitor.HasBus());
    // The inhibitor is a local object, so the previous one has to be restored before the test
    // ends, or the global pointer would dangle.
    LSleepInhibitor* previous = LSetSleepInhibitor(&inhibitor);
    PreventSleepBegin();
    PreventSleepBegin();  // nested: one inhibition
    // Holding turns true only once the descriptor has arrived, which takes the event loop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return inhibitor.Holding(); }, 5000));
    ASSERT_EQ(logind.calls.size(), 1);
    EXPECT_EQ(logind.calls[0].toStdString(), "sleep:idle|Tessary|An archive operation is running|block");
    PreventSleepEnd();
    // The count has gone from 2 to 1, so the block must still be held; the second end brings it to
    // 0.
    EXPECT_FALSE(ReleasedAll(logind.writeEnds[0]));
    PreventSleepEnd();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ReleasedAll(logind.writeEnds[0]); }, 5000));
    EXPECT_FALSE(inhibitor.Holding());
    LSetSleepInhibitor(previous);
}

TEST_F(LogindInhibitor, AnAnswerArrivingAfterTheReleaseIsClosedAtOnce) {
    LLogindSleepInhibitor inhibitor(address_);
    inhibitor.Inhibit();
    // The fake answers from this thread's event loop, which the test enters only in the wait
    // below, so the release comes first.
    inhibitor.Release();
    // The first condition guards the index: the list is empty until the fake has been called.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !logind.writeEnds.empty() && ReleasedAll(logind.writeEnds[0]); }, 5000));
    EXPECT_FALSE(inhibitor.Holding());
}

TEST(LogindInhibitorWithoutBus, OnlyTheCountersRun) {
    LStartPlatform();
    // Braces are needed here: with parentheses the line would declare a function.
    LLogindSleepInhibitor inhibitor{std::string()};
    EXPECT_FALSE(inhibitor.HasBus());
    LSleepInhibitor* previous = LSetSleepInhibitor(&inhibitor);
    PreventSleepBegin();
    EXPECT_EQ(PreventSleepCount(), 1u);
    PreventSleepEnd();
    EXPECT_EQ(PreventSleepCount(), 0u);
    QCoreApplication::processEvents();
    EXPECT_FALSE(inhibitor.Holding());
    LSetSleepInhibitor(previous);
}

#include "LLogindSleepInhibitor_test.moc"
