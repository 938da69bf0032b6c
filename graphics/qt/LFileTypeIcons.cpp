// File-type icons: the desktop's icon theme by the type's MIME icon names,
// else a document icon drawn here, so an icon is never empty.
#include <QMimeDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>

#include "graphics/qt/LIconTheme.h"
#include "graphics/qt/LImageFilters.h"

namespace {

// The sizes the stand-in document is drawn at.
const int kDocumentSizes[] = {16, 32, 64, 128};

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

std::vector<LLaterPicture> LFileTypeIconPictures(const char* extension, bool* symbolic) {
    QStringList names;
    if (extension && *extension) {
        QMimeDatabase database;
        QMimeType type = database.mimeTypeForFile(QStringLiteral("file.") + QString::fromUtf8(extension),
                                                  QMimeDatabase::MatchExtension);
        if (type.isValid() && !type.isDefault()) names << type.iconName() << type.genericIconName();
    }
    names << QStringLiteral("application-x-generic") << QStringLiteral("text-x-generic");

    // A document is drawn where the theme has none, or none it can read.
    std::vector<LLaterPicture> pictures = LThemeIconPictures(names, symbolic, DrawnDocument);
    if (!pictures.empty()) return pictures;
    for (int size : kDocumentSizes) pictures.push_back({size, [size] { return DrawnDocument(size); }});
    return pictures;
}
