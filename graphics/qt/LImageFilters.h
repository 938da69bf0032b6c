#pragma once
// Per-pixel image adjustments for the greyed and darkened variants, on
// colours without premultiplied alpha, in 0-1 terms.

#include <QIcon>
#include <QImage>
#include <vector>

#include "graphics/qt/LQtGraphicsHandles.h"

// Every colour channel becomes the weighted grey r x red + g x green +
// b x blue, and alpha is multiplied by alphaFactor. On systems before 10.15
// the image comes back unfiltered.
QImage LBitmapImageRepApplyColorMatrix(const QImage& image, float alphaFactor, float redWeight, float greenWeight,
                                       float blueWeight);
// Saturation (mix towards the luma), then brightness (added), then contrast
// (scaled about 0.5); alpha kept.
QImage LApplyColorControls(const QImage& image, float saturation, float brightness, float contrast);

// The pictures of a file type's icon for an extension (without its dot), left
// to be drawn when first needed, narrowest first: the desktop's icon theme,
// else our own document icon; never empty. `symbolic` tells whether the
// theme's symbolic form was taken.
std::vector<LLaterPicture> LFileTypeIconPictures(const char* extension, bool* symbolic = nullptr);
