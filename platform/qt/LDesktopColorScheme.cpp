/*
 * Decides between the dark and the light look from two sources, the portal's cached answer and the
 * application palette. The first question put to the object connects to the session bus and fills
 * the cache; after that only SettingChanged replaces it. The signal and the palette event both end
 * in Refresh, which asks for the dark-theme flag again and tells listeners.
 */
#include "platform/qt/LDesktopColorScheme.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QWidget>

#include "ui/framework/LDarkTheme.h"

namespace {

const char kPortalService[] = "org.freedesktop.portal.Desktop";
const char kPortalPath[] = "/org/freedesktop/portal/desktop";
const char kSettingsInterface[] = "org.freedesktop.portal.Settings";
const char kAppearance[] = "org.freedesktop.appearance";
const char kColorScheme[] = "color-scheme";
// A portal that does not answer within this time counts as none; the
// question is asked on the main thread.
constexpr int kPortalTimeoutMs = 1000;

// The number inside however many variant layers (Read wraps it twice).
std::optional<unsigned> SchemeOf(QVariant value) {
    // At most four layers come off; a value nested deeper is still a QDBusVariant, fails toUInt
    // and counts as no answer.
    for (int depth = 0; depth < 4 && value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>();
         ++depth)
        value = value.value<QDBusVariant>().variant();
    bool ok = false;
    const unsigned scheme = value.toUInt(&ok);
    if (!ok || scheme > 2) return std::nullopt;
    return scheme;
}

std::optional<unsigned> AskPortal(QDBusConnection& bus, const char* method) {
    QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kSettingsInterface, method);
    call << QString::fromLatin1(kAppearance) << QString::fromLatin1(kColorScheme);
    const QDBusMessage reply = bus.call(call, QDBus::Block, kPortalTimeoutMs);
    // An error reply gives nothing as well, which lets Connect go on to the older method.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
    return SchemeOf(reply.arguments().front());
}

bool PaletteIsDark() {
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

}  // namespace

LDesktopColorScheme::LDesktopColorScheme() {
    qRegisterMetaType<QDBusVariant>();  // the argument of SettingChanged
    // The application object must exist by now, or palette changes are not watched.
    if (QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(this);
}

LDesktopColorScheme::~LDesktopColorScheme() {
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
}

LDesktopColorScheme& LDesktopColorScheme::Instance() {
    static LDesktopColorScheme* instance = new LDesktopColorScheme;  // lives with the process
    return *instance;
}

bool LDesktopColorScheme::Chooser() { return Instance().PrefersDark(); }

void LDesktopColorScheme::Connect() {
    if (connected_) return;
    // Set before the attempt, so a missing bus or a silent portal costs its wait once and is not
    // tried again.
    connected_ = true;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    // Subscribe first, so a change between the two is not missed.
    bus.connect(kPortalService, kPortalPath, kSettingsInterface, "SettingChanged", this,
                SLOT(OnSettingChanged(QString,QString,QDBusVariant)));
    portal_ = AskPortal(bus, "ReadOne");
    if (!portal_) portal_ = AskPortal(bus, "Read");  // portals before version 2
}

std::optional<unsigned> LDesktopColorScheme::PortalScheme() {
    Connect();
    return portal_;
}

bool LDesktopColorScheme::PrefersDark() {
    Connect();
    if (portal_ && *portal_ != 0) return *portal_ == 1;
    return PaletteIsDark();
}

void LDesktopColorScheme::OnSettingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value) {
    if (nameSpace != QLatin1String(kAppearance) || key != QLatin1String(kColorScheme)) return;
    // A value other than 0, 1 or 2 empties the cache, so the palette decides again.
    portal_ = SchemeOf(QVariant::fromValue(value));
    Refresh();
}

bool LDesktopColorScheme::eventFilter(QObject* watched, QEvent* event) {
    // A filter on the application object also sees events bound for other objects, hence the check
    // of the receiver. Answering false lets the event travel on.
    if (event->type() == QEvent::ApplicationPaletteChange && watched == QCoreApplication::instance()) Refresh();
    return false;
}

void LDesktopColorScheme::Refresh() {
    // Windows repaint only when the refresh answers true, but Changed goes out either way, so a
    // listener can hear it without a new look.
    if (LRefreshDarkTheme())
        for (QWidget* window : QApplication::topLevelWidgets()) window->update();
    emit Changed();
}

void LInstallDesktopDarkThemeChooser() {
    if (LHasDarkThemeChooser()) return;
    // Creating the instance does not reach the portal; that waits for the first PrefersDark or
    // PortalScheme.
    LDesktopColorScheme::Instance();  // watches the palette from now on
    LSetDarkThemeChooser(&LDesktopColorScheme::Chooser);
}
