#pragma once
// What the graphics layer's opaque handles hold (private to the graphics and
// platform layers).

#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QSizeF>
#include <vector>

struct LFontHandle {
    QFont font;            // pixel size: the point size rounded
    float pointSize = 0;   // as asked for
};

// A shared image: its representations (largest last is not required) and its
// size, that of the first representation. Retained by count.
struct LImageHandle {
    int references = 1;
    std::vector<QImage> representations;  // each Format_ARGB32_Premultiplied
    QSizeF size;
};

struct LPathHandle {
    QPainterPath path;
};

// A new image of the representations (none of them null); null for none.
LImageHandle* LImageHandleCreate(std::vector<QImage> representations);
void LImageHandleRetain(LImageHandle* image);
void LImageHandleRelease(LImageHandle* image);
// The representation that best fills `deviceWidth` pixels: the smallest at
// least as wide, else the widest.
const QImage& LImageBestRepresentation(const LImageHandle& image, double deviceWidth);

// The font of a handle at a point size (system fonts of the given weight).
QFont LSystemQFont(float pointSize, bool bold, bool italic);
