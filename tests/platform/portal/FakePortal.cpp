// A stand-in for the desktop portal's settings on a private session bus: it
// answers "color-scheme" of "org.freedesktop.appearance" with the number it
// was started with (ReadOne, and Read with the value wrapped twice), and a
// call of SetColorScheme on /control changes the number and sends
// SettingChanged. It prints "ready" once it owns its name.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QObject>
#include <cstdio>

namespace {

unsigned theScheme = 0;

class Settings : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    using QObject::QObject;

public slots:
    QDBusVariant ReadOne(const QString& nameSpace, const QString& key, const QDBusMessage& message) {
        if (!Known(nameSpace, key, message)) return {};
        return QDBusVariant(QVariant::fromValue(theScheme));
    }
    QDBusVariant Read(const QString& nameSpace, const QString& key, const QDBusMessage& message) {
        if (!Known(nameSpace, key, message)) return {};
        return QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant::fromValue(theScheme))));
    }

signals:
    void SettingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value);

private:
    static bool Known(const QString& nameSpace, const QString& key, const QDBusMessage& message) {
        if (nameSpace == "org.freedesktop.appearance" && key == "color-scheme") return true;
        QDBusConnection::sessionBus().send(
            message.createErrorReply("org.freedesktop.portal.Error.NotFound", "Requested setting not found"));
        return false;
    }
};

class Control : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.tessary.test.FakePortal")
public:
    explicit Control(Settings* settings) : settings_(settings) {}

public slots:
    void SetColorScheme(uint scheme) {
        theScheme = scheme;
        emit settings_->SettingChanged("org.freedesktop.appearance", "color-scheme",
                                       QDBusVariant(QVariant::fromValue(theScheme)));
    }

private:
    Settings* settings_;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    qRegisterMetaType<QDBusVariant>();  // for the relay of SettingChanged
    if (argc > 1) theScheme = QString::fromLocal8Bit(argv[1]).toUInt();
    QDBusConnection bus = QDBusConnection::sessionBus();
    Settings settings;
    Control control(&settings);
    if (!bus.registerObject("/org/freedesktop/portal/desktop", &settings,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) ||
        !bus.registerObject("/control", &control, QDBusConnection::ExportAllSlots) ||
        !bus.registerService("org.freedesktop.portal.Desktop")) {
        std::fprintf(stderr, "fake portal: no session bus\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}

#include "FakePortal.moc"
