#include "graphics/qt/LIconTheme.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QFile>
#include <cmath>
#include <cstdlib>
#include <functional>

namespace {

// The sizes a themed picture is drawn at, narrowest first.
const int kThemedSizes[] = {16, 24, 32, 48, 64, 128, 256};

// $XDG_DATA_HOME/icons and <each of $XDG_DATA_DIRS>/icons (unset or relative
// values fall back to their defaults), then Qt's own resource folder.
QStringList IconFolders() {
    QStringList folders;
    const char* home = std::getenv("HOME");
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && dataHome[0] == '/')
        folders << QFile::decodeName(dataHome) + "/icons";
    else if (home && home[0] == '/')
        folders << QFile::decodeName(home) + "/.local/share/icons";
    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    QString dirs = dataDirs && *dataDirs ? QFile::decodeName(dataDirs) : QStringLiteral("/usr/local/share:/usr/share");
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

std::vector<LLaterPicture> LThemeIconPictures(const QStringList& names, bool* symbolic,
                                              const std::function<QImage(int width)>& otherwise) {
    LEnsureIconTheme();
    if (symbolic) *symbolic = false;
    for (qsizetype at = 0; at < names.size(); ++at) {
        for (const QString& form : {names[at], names[at] + QStringLiteral("-symbolic")}) {
            const QIcon icon = QIcon::fromTheme(form);
            if (icon.isNull()) continue;
            const bool isSymbolic = form.endsWith(QStringLiteral("-symbolic"));
            if (symbolic) *symbolic = isSymbolic;
            // A picture whose file cannot be read when it is first drawn
            // gives way to the next name the theme has of the same kind
            // (symbolic or full colour), and the last to `otherwise`.
            const QStringList rest = names.mid(at + 1);
            // Drawn for the screens of now, as wide as that makes them at most.
            const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
            std::vector<LLaterPicture> pictures;
            for (int size : kThemedSizes) {
                const int width = int(std::ceil(size * ratio));
                pictures.push_back({width, [icon, rest, isSymbolic, size, ratio, width, otherwise] {
                                        QPixmap drawn = icon.pixmap(QSize(size, size), ratio);
                                        for (const QString& next : rest) {
                                            if (!drawn.isNull()) break;
                                            const QIcon other = QIcon::fromTheme(
                                                isSymbolic ? next + QStringLiteral("-symbolic") : next);
                                            if (!other.isNull()) drawn = other.pixmap(QSize(size, size), ratio);
                                        }
                                        if (!drawn.isNull()) return drawn.toImage();
                                        return otherwise ? otherwise(width) : QImage();
                                    }});
            }
            return pictures;
        }
    }
    return {};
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
