#pragma once
// The picture table: every picture the program asks for by name or number,
// and where it comes from. Generic pictures (open, extract, folders, arrows,
// help, settings, mail, cloud, ...) come from the desktop's icon theme by
// their freedesktop icon names, with the Adwaita theme as the fallback theme;
// the program's own pictures (the watermark, the start-screen tiles, the
// marks and knobs of the dark controls, the share icons, the cursors) are SVG
// files of the resources folder: "<resources>/svg/<name>.svg", found by the
// image lookup like every other picture file.

#include <span>

struct LPictureEntry {
    const char* name;        // as the code asks for it: "304", "420", ...
    const char* themeNames;  // freedesktop icon names, tried in order (space-separated); null: our own picture
    const char* what;        // what it shows
};

// The whole table, in ascending order of names.
std::span<const LPictureEntry> LPictureTable();
// The row of a name, or null when the table does not know it.
const LPictureEntry* LFindPicture(const char* name);

// The application icon (drawn by us; installed with the desktop entry), below
// the resources folder.
inline constexpr const char* kLApplicationIconFile = "icons/tessary.svg";
