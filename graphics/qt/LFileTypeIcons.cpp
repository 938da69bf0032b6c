// File-type icons: the desktop's icon theme first, then the theme folders on
// disk, then a document icon drawn here, so an icon is never empty.
#include <QDir>
#include <QIcon>
#include <QMimeDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>
#include <cstdlib>

#include "graphics/qt/LImageFilters.h"

namespace {

const int kSizes[] = {16, 32, 64, 128};

// $XDG_DATA_HOME/icons and <each of $XDG_DATA_DIRS>/icons (unset or relative
// values fall back to their defaults).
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
    return folders;
}

// PNG pictures of a themed icon name from the theme folders.
std::vector<QImage> FromThemeFolders(const QStringList& names) {
    QStringList themes;
    if (!QIcon::themeName().isEmpty()) themes << QIcon::themeName();
    themes << QStringLiteral("Adwaita") << QStringLiteral("hicolor");
    const QStringList folders = IconFolders();
    for (const QString& name : names) {
        for (const QString& theme : themes) {
            std::vector<QImage> found;
            for (int size : {16, 24, 32, 48, 64, 96, 128, 256, 512}) {
                for (const QString& folder : folders) {
                    QString base = QStringLiteral("%1/%2/%3x%3/").arg(folder, theme).arg(size);
                    QImage image;
                    for (const char* category : {"mimetypes", "legacy"})
                        if (image.isNull()) image.load(base + category + "/" + name + ".png");
                    if (!image.isNull()) {
                        found.push_back(image);
                        break;
                    }
                }
            }
            if (!found.empty()) return found;
        }
    }
    return {};
}

// A white page with a folded corner and a grey outline.
QImage DrawnDocument(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal s = size, fold = s * 0.25, left = s * 0.18, right = s * 0.82, top = s * 0.06, bottom = s * 0.94;
    QPainterPath page;
    page.moveTo(left, top);
    page.lineTo(right - fold, top);
    page.lineTo(right, top + fold);
    page.lineTo(right, bottom);
    page.lineTo(left, bottom);
    page.closeSubpath();
    painter.setPen(QPen(QColor(120, 120, 120), std::max<qreal>(1.0, s / 32)));
    painter.setBrush(Qt::white);
    painter.drawPath(page);
    QPainterPath corner;
    corner.moveTo(right - fold, top);
    corner.lineTo(right - fold, top + fold);
    corner.lineTo(right, top + fold);
    painter.setBrush(QColor(220, 220, 220));
    painter.drawPath(corner);
    return image;
}

}  // namespace

std::vector<QImage> LFileTypeIconRepresentations(const char* extension) {
    QStringList names;
    if (extension && *extension) {
        QMimeDatabase database;
        QMimeType type = database.mimeTypeForFile(QStringLiteral("file.") + QString::fromUtf8(extension),
                                                  QMimeDatabase::MatchExtension);
        if (type.isValid() && !type.isDefault()) names << type.iconName() << type.genericIconName();
    }
    names << QStringLiteral("application-x-generic") << QStringLiteral("text-x-generic");

    for (const QString& name : names) {
        QIcon icon = QIcon::fromTheme(name);
        if (icon.isNull()) continue;
        std::vector<QImage> pictures;
        for (int size : kSizes) {
            QImage picture = icon.pixmap(size, size).toImage();
            if (!picture.isNull()) pictures.push_back(picture);
        }
        if (!pictures.empty()) return pictures;
    }
    std::vector<QImage> pictures = FromThemeFolders(names);
    if (!pictures.empty()) return pictures;
    for (int size : kSizes) pictures.push_back(DrawnDocument(size));
    return pictures;
}
