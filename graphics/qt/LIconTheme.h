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
#include <vector>

// Points the theme lookup at the icon folders of the XDG data folders (read
// anew on each call, so a changed environment is followed) and names the
// base and fallback themes when the platform left them empty.
void LEnsureIconTheme();

// The pictures of the first name the theme has, each name tried as given and
// then as its "-symbolic" form; empty when the theme has none of them.
// `symbolic` tells whether the symbolic form was taken. With `largest` above
// 0 only the sizes up to it are rendered, and `icon` receives the theme's
// icon, for LThemeIconPicturesAbove to render the larger ones when they are
// first needed.
std::vector<QImage> LThemeIconRepresentations(const QStringList& names, bool* symbolic = nullptr, int largest = 0,
                                              QIcon* icon = nullptr);

// The sizes at or below which a theme picture is rendered when it is loaded;
// the larger ones are rendered when it is first drawn that large.
inline constexpr int kLThemePicturesRenderedAtLoad = 64;

// The icon's pictures at the theme sizes above `smallest`.
std::vector<QImage> LThemeIconPicturesAbove(const QIcon& icon, int smallest);

// A symbolic picture in another colour: every pixel takes the colour and
// keeps its coverage (alpha).
QImage LRecolourSymbolicPicture(const QImage& picture, QColor color);
