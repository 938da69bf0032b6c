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

// A picture of an image not drawn yet: the width in pixels it is asked for
// (the picture may come narrower, never wider) and how it is drawn.
struct LLaterPicture {
    int width = 0;
    std::function<QImage()> render;
};

// A shared image: its representations (largest last is not required) and its
// size. Retained by count. A symbolic picture of the icon theme also keeps
// its representations in the colour last asked for (main thread).
struct LImageHandle {
    int references = 1;
    // Each Format_ARGB32_Premultiplied: the pictures drawn so far. The
    // pictures of the icon theme, the program's own vector pictures and the
    // greyed and darkened variants are drawn when first needed: a picture
    // is read and drawn only at the sizes it is shown at.
    mutable std::vector<QImage> representations;
    QSizeF size;
    bool symbolic = false;
    mutable std::vector<QImage> recoloured;  // the representations in recolouredFor
    mutable QRgb recolouredFor = 0;
    // The pictures still to be drawn, narrowest first.
    mutable std::vector<LLaterPicture> later;
};

// Draws the pictures left for later that the best representation for
// `deviceWidth` pixels may be (see LImageBestRepresentation): afterwards the
// best of the drawn ones is the best of them all.
void LImageHandleRenderFor(const LImageHandle& image, double deviceWidth);
// Every representation, the ones left for later drawn first.
const std::vector<QImage>& LImageAllRepresentations(const LImageHandle& image);

struct LPathHandle {
    QPainterPath path;
};

// A new image of the representations (none of them null); null for none.
LImageHandle* LImageHandleCreate(std::vector<QImage> representations);
// A new image of `size` whose pictures are all drawn when first needed; null
// for none.
LImageHandle* LImageHandleCreateLater(std::vector<LLaterPicture> later, QSizeF size);
void LImageHandleRetain(LImageHandle* image);
void LImageHandleRelease(LImageHandle* image);
// The representation that best fills `deviceWidth` pixels: the smallest at
// least as wide, else the widest (a null image when none could be drawn). A
// symbolic picture comes in the colour set by LSetSymbolicPictureColor (main
// thread).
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
