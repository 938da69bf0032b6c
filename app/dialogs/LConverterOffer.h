#pragma once
// The offers of the sibling converters: when image, sound or video files are
// added to an archive, the matching converter may be offered first. Here are
// the sorting of a file list into the offer groups (by the extension tests of
// LMediaFileTypes.h)
// by the "AllowPromoteFor..." settings, and the three offer dialogs with their
// "Don't ask me this again." check box. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "app/LMediaFileTypes.h"
#include "ui/framework/LDialog.h"

enum class LConverterKind { kImage, kSound, kVideo };

// A file list sorted for the offers: each file goes to the first group that
// matches and is allowed, in the order image, ".cda", video, sound; the rest
// stay to be added.
struct LConverterGroups {
    std::vector<std::string> images;
    std::vector<std::string> discTracks;  // ".cda": never offered, added like any other file
    std::vector<std::string> videos;
    std::vector<std::string> sounds;
    std::vector<std::string> others;
    bool anyAllowed = false;  // false when every "AllowPromoteFor..." setting is "0"
};

// Reads "Settings"/"AllowPromoteForImage", "AllowPromoteForSound",
// "AllowPromoteForRip" and "AllowPromoteForVideo" (empty counts as allowed).
LConverterGroups LSortForConverterOffers(const std::vector<std::string>& files);

// One offer dialog: true when the user chose "Open with <converter>", false
// for "Add to Archive" (or closing it). Either way the setting keeps whether
// the offer is to be made again.
class LConverterOfferDialog : public LDialog {
public:
    static constexpr std::int32_t kLineId = 101;
    static constexpr std::int32_t kSeparatorId = 9501;

    static bool Ask(LNativeView* ownerView, LConverterKind kind);

    // The id of the check box, which differs by kind.
    static std::int32_t CheckBoxId(LConverterKind kind);

    void OnInitDialog() override;
    bool OnOK() override;
    bool OnCancel() override;
    void OnHelp() override;

private:
    explicit LConverterOfferDialog(LConverterKind kind) : kind_(kind) {}
    static void Build(LConverterKind kind, LWindow* window, std::int32_t x0, std::int32_t y0, bool withButtons);
    void StoreChoice();

    LConverterKind kind_;
};
