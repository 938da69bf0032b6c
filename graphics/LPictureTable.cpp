/*
 * Holds a constant, sorted table of numbered pictures and finds rows in it by binary search. The
 * lookup turns the requested name into a number, searches by that number, and then compares the
 * text, so a row is returned only for its exact spelling. Rows live in static storage and are
 * handed out by pointer or span, so callers never free them and may keep them. The search relies
 * on the row order, which nothing checks at build time or run time.
 */
#include "graphics/LPictureTable.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Names are numbers, kept in ascending numeric order for the lookup.
constexpr LPictureEntry kPictures[] = {
    {"304", nullptr, "stepper arrow down (dark controls)"},
    {"305", nullptr, "stepper arrow up (dark controls)"},
    {"307", nullptr, "check mark (dark check box)"},
    {"308", nullptr, "mixed-state mark (dark check box)"},
    {"309", nullptr, "radio dot (dark radio button)"},
    {"310", nullptr, "slider knob (dark track bar)"},
    {"311", nullptr, "pull-down arrow (dark pull-down list)"},
    {"312", nullptr, "combo-box arrow (dark combo box)"},
    {"313", nullptr, "question mark (dark help button)"},
    {"318", nullptr, "share icon: post a link"},
    {"319", nullptr, "share icon: like the maker"},
    {"320", nullptr, "share icon: short message"},
    {"321", nullptr, "share icon: professional network"},
    {"327", nullptr, "help button of the tool bar"},
    {"330", "view-app-grid applications-other", "the program suite"},
    {"331", "application-x-executable", "task of the program suite"},
    {"332", "system-search edit-find", "search"},
    {"333", nullptr, "the maker's logo"},
    {"334", "view-app-grid applications-other", "more of the maker's software"},
    {"335", "starred emblem-favorite", "discounts"},
    {"336", "starred emblem-favorite", "discounts (dark theme)"},
    {"337", "mail-message-new mail-send", "newsletter"},
    {"338", nullptr, "the program's archive picture (progress and about windows)"},
    {"339", "preferences-system emblem-system", "settings"},
    {"343", nullptr, "menu picture: like the maker"},
    {"344", nullptr, "menu picture: follow the maker"},
    {"350", nullptr, "move-bar cursor"},
    {"353", nullptr, "watermark"},
    {"354", nullptr, "watermark (dark theme)"},
    {"355", nullptr, "start screen: large picture"},
    {"356", nullptr, "start screen: compress"},
    {"357", nullptr, "start screen: convert"},
    {"358", nullptr, "start screen: encrypt"},
    {"359", nullptr, "start screen: extract"},
    {"360", nullptr, "start screen: help"},
    {"362", nullptr, "start screen: split"},
    {"363", "document-open", "open archive"},
    {"364", "document-new", "new archive"},
    {"365", "list-add", "add files"},
    {"366", "folder-new", "add folder"},
    {"367", "list-remove edit-delete", "remove"},
    {"368", "document-save-as", "convert"},
    {"369", "changes-prevent dialog-password", "encrypt"},
    {"371", "mail-send mail-message-new", "e-mail"},
    {"372", "media-optical", "burn"},
    {"373", "preferences-system emblem-system", "settings"},
    {"374", "go-jump document-open", "open file"},
    {"375", "edit-cut", "split"},
    {"377", "applications-engineering applications-utilities", "repair"},
    {"385", "package-x-generic", "quick zip"},
    {"386", "application-x-executable", "self-extracting archive"},
    {"387", "cloud-upload weather-overcast folder-remote", "cloud upload"},
    {"398", "folder", "folder"},
    {"399", "package-x-generic", "archive"},
    {"400", nullptr, "watermark (dark theme, separate control)"},
    {"401", "folder-open", "open folder"},
    {"402", "list-add", "add files"},
    {"403", "folder-new", "add folder"},
    {"406", "go-next", "forward"},
    {"407", "go-previous", "back"},
    {"408", "mail-send mail-message-new", "e-mail"},
    {"409", "media-optical", "burn"},
    {"410", "folder-download", "extract selected"},
    {"411", "folder-download", "extract all"},
    {"414", "folder-download", "extract"},
    {"415", "changes-prevent dialog-password", "encrypt"},
    {"416", "folder-open", "open output folder"},
    {"417", "folder-move document-save-as", "change archive location"},
    {"418", "document-save-as", "convert"},
    {"419", "list-remove edit-delete", "remove"},
    {"420", "document-open", "open archive"},
    {"421", "document-new", "new archive"},
    {"422", "go-jump document-open", "open file"},
    {"423", "folder-download", "extract (large button)"},
    {"424", "edit-cut", "split"},
    {"429", nullptr, "launch wizard button (dark theme)"},
    {"430", nullptr, "launch wizard button"},
};

// Parses the leading decimal digits and ignores what follows, so "304" and "304x" both give 304,
// and a name without digits gives 0. The result is therefore only a search key, and the exact
// match is left to LFindPicture. Comparing numbers rather than text matters once lengths differ:
// "1000" sorts before "430" as text but after it as a number.
long NumberOf(const char* name) { return std::strtol(name, nullptr, 10); }

}  // namespace

// The span covers the static array itself, without a copy, so it stays valid for the whole run of
// the program.
std::span<const LPictureEntry> LPictureTable() { return kPictures; }

// Null and empty names answer null before any parsing, because strtol must not be given a null
// pointer.
const LPictureEntry* LFindPicture(const char* name) {
    if (!name || !*name) return nullptr;
    const LPictureEntry* end = std::end(kPictures);
    const long number = NumberOf(name);
    // Finds the first row whose number is not below the wanted one. A row inserted out of order
    // can make this search miss it or its neighbours, although they are in the table. For "306" it
    // stops at the row "307", since there is no 306.
    const LPictureEntry* found = std::lower_bound(std::begin(kPictures), end, number,
                                                  [](const LPictureEntry& row, long n) { return NumberOf(row.name) < n; });
    // The end test must come first: a number above the last row, such as 431, leaves found at the
    // end, where there is no row to read. The text comparison then rejects near hits: "306"
    // against "307", and "0304" or "304x", which parse to 304 but are spelled differently.
    return found != end && std::strcmp(found->name, name) == 0 ? found : nullptr;
}
