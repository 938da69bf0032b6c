#pragma once
// The one-line summary of the open archive in part 2 of the main window's
// status bar: its type, size, compression ratio and the counts of files and
// folders, selected and in all. Four ready-made texts of decreasing length are
// kept; at each layout the longest one that fits the room is chosen, so the
// line shortens itself instead of being cut.

#include <cstdint>

#include "foundation/text/LString.h"

class LWindow;

class QXStatusBarDetails {
public:
    // Which text is shown.
    enum Level : std::int32_t { kFull = 0, kTotals = 1, kRatioOnly = 2, kShortest = 3 };

    // The four texts of an empty zip archive.
    void SetDefaults();
    // "Invalid Archive" at every level.
    void SetInvalid();
    // Stores the figures; a 7z-type archive never shows the selection counts.
    void SetFigures(std::uint64_t files, std::uint64_t folders, const char* typeText, const char* unitText,
                    const char* ratioText, double sizeValue);
    // Builds the full text and, unless selectionOnly, the three shorter ones.
    void Format(bool selectionOnly);
    // Measures the texts in the window's label font and picks the level for
    // the room: offset o, width b, available width w, padding p (pixels).
    void ChooseLevel(LWindow* window, std::int32_t offset, std::int32_t width, std::int32_t available,
                     std::int32_t padding);
    // The same choice for texts already measured (full, totals, ratioOnly).
    void ChooseLevelForWidths(std::int32_t fullWidth, std::int32_t totalsWidth, std::int32_t ratioOnlyWidth,
                              std::int32_t offset, std::int32_t width, std::int32_t available, std::int32_t padding);
    // The text of the current level, kept in `shown`.
    const char* GetText();

    LShortString type;
    double size = 0;
    LShortString unit;
    LShortString ratio;
    std::uint64_t totalFiles = 0;
    std::uint64_t totalFolders = 0;
    std::uint64_t selectedFiles = 0;
    std::uint64_t selectedFolders = 0;
    std::int32_t level = kFull;
    LShortString shown;
    LShortString full;
    LShortString totals;
    LShortString shortest;
    LShortString ratioOnly;
    bool changed = false;

private:
    bool IsSevenZipType() const;

    bool textsChanged_ = false;  // Format ran since the last ChooseLevel
};
