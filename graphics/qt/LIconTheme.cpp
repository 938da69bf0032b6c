#include "graphics/qt/LIconTheme.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <cmath>
#include <cstdlib>

namespace {

// The sizes a themed picture is drawn at, narrowest first.
const int kSizes[] = {16, 24, 32, 48, 64, 128, 256};

// $XDG_DATA_HOME/icons and <each of $XDG_DATA_DIRS>/icons (unset or relative
// values fall back to their defaults), then Qt's own resource folder.
QStringList IconFolders() {
    QStringList folders;
    const char* home = std::getenv("HOME");
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && dataHome[0] == '/')
        folders << QString::fromUtf8(dataHome) + "/icons";
    else if (home && home[0] == '/')
        folders << QString::fromUtf8(home) + "/.local/share/icons";
    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    QString dirs = dataDirs && *dataDirs ? QString::fromUtf8(dataDirs) : QStringLiteral("/usr/local/share:/usr/share");
    for (const QString& dir : dirs.split(QChar(':'), Qt::SkipEmptyParts))
        if (dir.startsWith(QChar('/'))) folders << dir + "/icons";
    folders << QStringLiteral(":/icons");
    return folders;
}

}  // namespace

void LEnsureIconTheme() {
    // Setting the paths drops Qt's icon cache: only when they changed.
    const QStringList folders = IconFolders();
    if (QIcon::themeSearchPaths() != folders) QIcon::setThemeSearchPaths(folders);
    if (QIcon::themeName().isEmpty()) QIcon::setThemeName(QStringLiteral("hicolor"));
    // Qt's own fallback on a desktop without a theme of its own is hicolor,
    // which holds no generic pictures: Adwaita then.
    const QString fallback = QIcon::fallbackThemeName();
    if (fallback.isEmpty() || fallback == QStringLiteral("hicolor"))
        QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
}

std::vector<LLaterPicture> LThemeIconPictures(const QStringList& names, bool* symbolic) {
    LEnsureIconTheme();
    if (symbolic) *symbolic = false;
    // Every name the theme has, in order, of the kind of the first found
    // (symbolic or full colour): a picture whose file cannot be read when it
    // is first drawn gives way to the next name's.
    QList<QIcon> found;
    bool foundSymbolic = false;
    for (const QString& name : names) {
        for (const QString& form : {name, name + QStringLiteral("-symbolic")}) {
            const QIcon icon = QIcon::fromTheme(form);
            if (icon.isNull()) continue;
            const bool isSymbolic = form.endsWith(QStringLiteral("-symbolic"));
            if (found.isEmpty()) foundSymbolic = isSymbolic;
            if (isSymbolic == foundSymbolic) found << icon;
            break;
        }
    }
    if (found.isEmpty()) return {};
    if (symbolic) *symbolic = foundSymbolic;
    // Drawn for the screens of now, as wide as that makes them at most.
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    std::vector<LLaterPicture> pictures;
    for (int size : kSizes) {
        pictures.push_back({int(std::ceil(size * ratio)), [found, size, ratio] {
                                for (const QIcon& icon : found) {
                                    const QPixmap drawn = icon.pixmap(QSize(size, size), ratio);
                                    if (!drawn.isNull()) return drawn.toImage();
                                }
                                return QImage();
                            }});
    }
    return pictures;
}

QImage LRecolourSymbolicPicture(const QImage& picture, QColor color) {
    QImage recoloured = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int red = color.red(), green = color.green(), blue = color.blue();
    for (int y = 0; y < recoloured.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(recoloured.scanLine(y));
        for (int x = 0; x < recoloured.width(); ++x) {
            const int alpha = qAlpha(line[x]);
            line[x] = qRgba(red * alpha / 255, green * alpha / 255, blue * alpha / 255, alpha);
        }
    }
    return recoloured;
}
