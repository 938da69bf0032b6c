#include "graphics/qt/LIconTheme.h"

#include <QIcon>
#include <QPixmap>
#include <cstdlib>

namespace {

// The sizes a themed picture is rendered at; the first one is its size in
// points.
const int kSizes[] = {32, 16, 24, 48, 64, 128, 256};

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

namespace {

// Adds the icon's picture at the size unless one of its size is there.
void AddPicture(std::vector<QImage>& pictures, const QIcon& icon, int size) {
    QImage picture = icon.pixmap(size, size).toImage();
    if (picture.isNull()) return;
    for (const QImage& kept : pictures)
        if (kept.size() == picture.size()) return;
    pictures.push_back(std::move(picture));
}

}  // namespace

std::vector<QImage> LThemeIconRepresentations(const QStringList& names, bool* symbolic, int largest, QIcon* found) {
    LEnsureIconTheme();
    if (symbolic) *symbolic = false;
    for (const QString& name : names) {
        for (const QString& form : {name, name + QStringLiteral("-symbolic")}) {
            QIcon icon = QIcon::fromTheme(form);
            if (icon.isNull()) continue;
            std::vector<QImage> pictures;
            for (int size : kSizes)
                if (largest <= 0 || size <= largest) AddPicture(pictures, icon, size);
            if (pictures.empty()) continue;
            if (symbolic) *symbolic = form.endsWith(QStringLiteral("-symbolic"));
            if (found) *found = icon;
            return pictures;
        }
    }
    return {};
}

std::vector<QImage> LThemeIconPicturesAbove(const QIcon& icon, int smallest) {
    std::vector<QImage> pictures;
    for (int size : kSizes)
        if (size > smallest) AddPicture(pictures, icon, size);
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
