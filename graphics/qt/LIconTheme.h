#pragma once
// The desktop's icon theme, reached by freedesktop icon names. The desktop's
// own theme comes first; the base theme "hicolor" stands in when the platform
// names none (a bare machine, the offscreen platform), and the Adwaita theme
// fills in every name the theme in use lacks, so every machine shows the same
// generic pictures. Main thread.

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QStringList>
#include <functional>
#include <vector>

#include "graphics/qt/LQtGraphicsHandles.h"

// Points the theme lookup at the icon folders of the XDG data folders (read
// anew on each call, so a changed environment is followed) and names the
// base and fallback themes when the platform left them empty.
void LEnsureIconTheme();

// The pictures of the first name the theme has, each name tried as given and
// then as its "-symbolic" form, left to be drawn when first needed,
// narrowest first; empty when the theme has none of the names. `symbolic`
// tells whether the symbolic form was taken. A picture whose file cannot be
// read when it is drawn is the next name's of the same kind, and when none
// can be read, what `otherwise` draws at that width (nothing without it).
std::vector<LLaterPicture> LThemeIconPictures(const QStringList& names, bool* symbolic = nullptr,
                                              const std::function<QImage(int width)>& otherwise = {});

// A symbolic picture in another colour: every pixel takes the colour and
// keeps its coverage (alpha).
QImage LRecolourSymbolicPicture(const QImage& picture, QColor color);
