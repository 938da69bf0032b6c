#pragma once
// The desktop's colour scheme, the source of the dark-theme choice: the
// "color-scheme" setting of the "org.freedesktop.appearance" namespace of the
// desktop portal when a session bus answers (1 prefers dark, 2 prefers
// light), else the application palette's window colour (dark below half
// lightness), which also stands for a portal that states no preference (0).
// The portal's SettingChanged signal and the application's palette-change
// event make it ask again; a changed choice repaints every window. Platform
// code only; main thread.

#include <QDBusVariant>
#include <QObject>
#include <optional>

class LDesktopColorScheme : public QObject {
    Q_OBJECT
public:
    // The portal is reached on the session bus, at first use.
    LDesktopColorScheme();
    ~LDesktopColorScheme() override;

    // Whether the desktop prefers the dark look now.
    bool PrefersDark();
    // The portal's last answer: 0 no preference, 1 dark, 2 light; none when
    // no portal answered.
    std::optional<unsigned> PortalScheme();

    // The instance behind the chooser that the desktop layer installs.
    static LDesktopColorScheme& Instance();
    // The chooser of the dark-theme flag: Instance().PrefersDark().
    static bool Chooser();

signals:
    // The desktop's scheme or palette changed (the flag was asked again).
    void Changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void OnSettingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value);

private:
    void Connect();
    void Refresh();

    bool connected_ = false;
    std::optional<unsigned> portal_;
};

// Installs the chooser that follows the desktop, unless a chooser is
// installed already.
void LInstallDesktopDarkThemeChooser();
