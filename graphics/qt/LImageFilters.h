#pragma once
// Per-pixel image adjustments for the greyed and darkened variants, on
// colours without premultiplied alpha, in 0-1 terms.

#include <QIcon>
#include <QImage>
#include <vector>

// Every colour channel becomes the weighted grey r x red + g x green +
// b x blue, and alpha is multiplied by alphaFactor. On systems before 10.15
// the image comes back unfiltered.
QImage LBitmapImageRepApplyColorMatrix(const QImage& image, float alphaFactor, float redWeight, float greenWeight,
                                       float blueWeight);
// Saturation (mix towards the luma), then brightness (added), then contrast
// (scaled about 0.5); alpha kept.
QImage LApplyColorControls(const QImage& image, float saturation, float brightness, float contrast);

// The pictures of a file type's icon for an extension (without its dot): the
// desktop's icon theme, else our own document icon; never empty. `symbolic`
// tells whether the theme's symbolic form was taken.
// With `largest` above 0 only the theme sizes up to it are rendered, and
// `icon` receives the theme's icon for the larger ones (see
// LThemeIconRepresentations); a drawn document comes at every size.
std::vector<QImage> LFileTypeIconRepresentations(const char* extension, bool* symbolic = nullptr, int largest = 0,
                                                  QIcon* icon = nullptr);
