/*
 * Keeps the archive's summary as four texts of falling length and picks the one to show for the
 * room there is. SetFigures stores the totals, while the selected counts are set from outside
 * straight in their fields. Format then turns both into texts, ChooseLevel measures these and sets
 * the level, and GetText hands out the text of that level. The calls have to come in this order,
 * because each works on what the one before it left in the fields.
 */
#include "app/window/QXStatusBarDetails.h"

#include <strings.h>

#include <cctype>
#include <string>

#include "ui/framework/LWindow.h"

namespace {

// The formats with two decimals; below 1024 the size is shown whole.
constexpr const char* kFullFormat[2] = {
    "Type:%s       Size: %.0f %s       Ratio: %s       %llu/%llu Files Selected, %llu/%llu Folders Selected",
    "Type:%s       Size: %.2f %s       Ratio: %s       %llu/%llu Files Selected, %llu/%llu Folders Selected"};
// Both entries of a pair must take the same arguments in the same order, since Format passes one
// argument list to whichever it picks. The blanks at the end count in the measured width.
constexpr const char* kTotalsFormat[2] = {
    "Type:%s       Size: %.0f %s       Ratio: %s       %llu Files, %llu Folders              ",
    "Type:%s       Size: %.2f %s       Ratio: %s       %llu Files, %llu Folders              "};
constexpr const char* kRatioOnlyFormat[2] = {"Type:%s       Size: %.0f %s       Ratio: %s       ...",
                                             "Type:%s       Size: %.2f %s       Ratio: %s       ..."};
// The dots stand in place of the ratio, so this pair takes three arguments, not four.
constexpr const char* kShortestFormat[2] = {"Type:%s       Size: %.0f %s       Ratio: ...",
                                            "Type:%s       Size: %.2f %s       Ratio: ..."};

}  // namespace

void QXStatusBarDetails::SetDefaults() {
    full.Set("Type: ZIP       Size: 0 Bytes       Ratio: 100%       0/0 Files Selected, 0/0 Folders Selected");
    totals.Set("Type: ZIP       Size: 0 Bytes       Ratio: 100%       0 Files, 0 Folders              ");
    ratioOnly.Set("Type: ZIP       Size: 0 Bytes       Ratio: 100%       ...");
    shortest.Set("Type: ZIP       Size: 0 Bytes       Ratio: ...");
}

// With the same words in all four texts the message shows at whatever level is current.
void QXStatusBarDetails::SetInvalid() {
    for (LShortString* text : {&full, &totals, &ratioOnly, &shortest}) text->Set("Invalid Archive");
}

// Finds "7z" in either case and anywhere in the type. The cast to unsigned char is needed because
// toupper is undefined for negative char values.
bool QXStatusBarDetails::IsSevenZipType() const {
    std::string upper(type.c_str());
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper.find("7Z") != std::string::npos;
}

void QXStatusBarDetails::SetFigures(std::uint64_t files, std::uint64_t folders, const char* typeText,
                                    const char* unitText, const char* ratioText, double sizeValue) {
    totalFiles = files;
    totalFolders = folders;
    type.Set(typeText != nullptr ? typeText : "");
    unit.Set(unitText != nullptr ? unitText : "");
    ratio.Set(ratioText != nullptr ? ratioText : "");
    size = sizeValue;
    // The type must be stored before this test. The level drops at once, so GetText does not give
    // the selection counts even before the next layout.
    if (IsSevenZipType() && level == kFull) level = kTotals;
}

// The size is printed as given, without scaling: 1023 shows as "1023" and 1024 as "1024.00". The
// casts to unsigned long long match %llu on platforms where std::uint64_t is another type.
void QXStatusBarDetails::Format(bool selectionOnly) {
    const int precise = size >= 1024.0 ? 1 : 0;
    const auto files = static_cast<unsigned long long>(totalFiles);
    const auto folders = static_cast<unsigned long long>(totalFolders);
    full.Format(kFullFormat[precise], type.c_str(), size, unit.c_str(), ratio.c_str(),
                static_cast<unsigned long long>(selectedFiles), files, static_cast<unsigned long long>(selectedFolders),
                folders);
    // The three shorter texts hold no selection counts, so a change of the selection alone leaves
    // them valid.
    if (!selectionOnly) {
        totals.Format(kTotalsFormat[precise], type.c_str(), size, unit.c_str(), ratio.c_str(), files, folders);
        ratioOnly.Format(kRatioOnlyFormat[precise], type.c_str(), size, unit.c_str(), ratio.c_str());
        shortest.Format(kShortestFormat[precise], type.c_str(), size, unit.c_str());
    }
    changed = true;
    textsChanged_ = true;
}

void QXStatusBarDetails::ChooseLevel(LWindow* window, std::int32_t offset, std::int32_t width,
                                     std::int32_t available, std::int32_t padding) {
    // The shortest text is not measured, as it is the last resort and is taken however little room
    // there is.
    ChooseLevelForWidths(window->MeasureLabelText(full.c_str()), window->MeasureLabelText(totals.c_str()),
                         window->MeasureLabelText(ratioOnly.c_str()), offset, width, available, padding);
}

void QXStatusBarDetails::ChooseLevelForWidths(std::int32_t fullWidth, std::int32_t totalsWidth,
                                              std::int32_t ratioOnlyWidth, std::int32_t o, std::int32_t b,
                                              std::int32_t w, std::int32_t p) {
    const std::int32_t before = level;
    // The tests run from the shortest text up, each asking whether the next longer one is too
    // wide. With o 10, b 100, p 5 and widths of 560, 400 and 250, a w of 260 gives kShortest (270
    // needed), 400 gives kRatioOnly (420 needed), 600 gives kTotals (630 needed) and 630 gives
    // kFull. An empty text is passed over, and if all are empty the level stays.
    if (!shortest.IsEmpty() && (o + b > w || o + 2 * p + ratioOnlyWidth > w)) {
        level = kShortest;
    } else if (!ratioOnly.IsEmpty() && (o + 2 * b > w || o + 2 * p + totalsWidth > w)) {
        level = kRatioOnly;
    } else if (!totals.IsEmpty() && o + 12 * p + fullWidth > w) {
        level = kTotals;
    } else if (!full.IsEmpty()) {
        // A 7z type stops at the totals even where the full text would fit, in line with
        // SetFigures.
        level = IsSevenZipType() ? kTotals : kFull;
    }
    // New texts since the last layout count as a change too, so the caller
    // never keeps showing an old text at an unchanged level.
    changed = level != before || textsChanged_;
    // Cleared once reported, so a second layout with the same texts and level gives changed as
    // false.
    textsChanged_ = false;
}

// The pointer leads into shown, so it is good only until shown changes.
const char* QXStatusBarDetails::GetText() {
    switch (level) {
    case kFull:
        shown = full;
        break;
    case kTotals:
        shown = totals;
        break;
    case kRatioOnly:
        shown = ratioOnly;
        break;
    case kShortest:
        shown = shortest;
        break;
    // A level outside the four keeps the text shown last.
    default:
        break;
    }
    return shown.c_str();
}
