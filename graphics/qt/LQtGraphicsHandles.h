#pragma once
// What the graphics layer's opaque handles hold (private to the graphics and
// platform layers).

#include <QFont>
#include <QIcon>
#include <QImage>
#include <QPainterPath>
#include <QSizeF>
#include <functional>
#include <vector>

struct LFontHandle {
    QFont font;            // pixel size: the point size rounded
    float pointSize = 0;   // as asked for
};

// A shared image: its representations (largest last is not required) and its
// size, that of the first representation. Retained by count. A symbolic
// picture of the icon theme also keeps its representations in the colour
// last asked for (main thread).
struct LImageHandle {
    int references = 1;
    // Each Format_ARGB32_Premultiplied. A picture of the icon theme holds its
    // small sizes at first and gains the larger ones when first drawn that
    // large (LImageHandleRenderLater): most are never drawn above 64 pixels.
    mutable std::vector<QImage> representations;
    QSizeF size;
    bool symbolic = false;
    mutable std::vector<QImage> recoloured;  // the representations in recolouredFor
    mutable QRgb recolouredFor = 0;
    // The theme's icon whose sizes above laterAbove are still to be rendered,
    // through laterFilter when the image is a variant (greyed, darkened).
    mutable QIcon laterIcon;
    mutable int laterAbove = 0;
    mutable std::function<QImage(const QImage&)> laterFilter;
};

// Renders an image's sizes that were left for later (nothing when none were).
void LImageHandleRenderLater(const LImageHandle& image);

struct LPathHandle {
    QPainterPath path;
};

// A new image of the representations (none of them null); null for none.
LImageHandle* LImageHandleCreate(std::vector<QImage> representations);
void LImageHandleRetain(LImageHandle* image);
void LImageHandleRelease(LImageHandle* image);
// The representation that best fills `deviceWidth` pixels: the smallest at
// least as wide, else the widest. A symbolic picture comes in the colour set
// by LSetSymbolicPictureColor (main thread).
const QImage& LImageBestRepresentation(const LImageHandle& image, double deviceWidth);
// The same for a picture in a widget Qt draws with the application palette
// (menus, list pop-ups): a symbolic picture follows the palette's text
// colour whenever it is drawn.
QIcon LImageIcon(const LImageHandle& image, int size);
// The best representation with a symbolic picture in the given foreground
// colour (a view's text colour).
QImage LImageRepresentationIn(const LImageHandle& image, double deviceWidth, const QColor& foreground);

// The font of a handle at a point size (system fonts of the given weight).
QFont LSystemQFont(float pointSize, bool bold, bool italic);
