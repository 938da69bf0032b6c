/*
 * Sorts files by media kind and asks whether a kind should go to a converter instead of into the
 * archive. LSortForConverterOffers reads the "AllowPromoteFor..." settings and groups the files;
 * LConverterOfferDialog::Ask then shows the question for one kind. Build makes the controls at
 * design positions, and OnInitDialog places them again from the real font and window size. Both
 * ways of answering go through StoreChoice, which writes the setting that the next sorting reads.
 */
#include "app/dialogs/LConverterOffer.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "app/LMediaFileTypes.h"
#include "foundation/files/LPath.h"
#include "foundation/settings/Settings.h"
#include "platform/cocoa/controls/LButtonFunctions.h"
#include "platform/cocoa/controls/LControlFunctions.h"
#include "ui/framework/LHelpTopic.h"

namespace {

// Only a stored "0" forbids an offer. A missing or empty value allows it, so offers are on until
// the user turns them off.
bool Allowed(const char* name) {
    char value[kSettingsTextSize] = {};
    SettingsReadStringCurrentUser("Settings", name, "", value);
    return std::strcmp(value, "0") != 0;
}

// The texts of each offer.
struct OfferTexts {
    const char* title;
    const char* line;
    const char* question;
    const char* okText;
    const char* setting;
    std::int32_t height;       // the dialog's, points
    std::int32_t lineHeight;
    std::int32_t questionY;    // the rows below the line, from the origin
    std::int32_t checkBoxY;
    std::int32_t separatorY;
    std::int32_t buttonsY;
    std::int32_t questionId;
    std::int32_t checkBoxId;
};

// The initializers fill OfferTexts by position, so its fields must keep their order. The sound
// offer has a taller first line (38 instead of 21), and its later rows and its height are 24
// points greater, as in 56 to 80 and 161 to 185. The control ids differ too: 104 is the check box
// for sound but the question for the other two.
const OfferTexts& TextsOf(LConverterKind kind) {
    static const OfferTexts image = {
        "Lumbrant Image Compression Software",
        "Sometimes images are better compressed by converting the file type than through zip compression.",
        "Would you like to convert your image file(s) to the optimal size format with Lumbrant now?",
        "Open with Lumbrant", "AllowPromoteForImage", 161, 21, 56, 82, 108, 124, 104, 105};
    static const OfferTexts sound = {
        "Tonevault Sound Compression Software",
        "Sometimes audiofiles are better compressed by converting the file type than through zip compression.",
        "Would you like to convert your sound file(s) to the optimal size format with Tonevault now?",
        "Open with Tonevault", "AllowPromoteForSound", 185, 38, 80, 106, 132, 148, 103, 104};
    static const OfferTexts video = {
        "Vidmorrow Video Compression Software",
        "Sometimes videos are better compressed by converting the file type than through zip compression.",
        "Would you like to convert your video file(s) to the optimal size format with Vidmorrow now?",
        "Open with Vidmorrow", "AllowPromoteForVideo", 161, 21, 56, 82, 108, 124, 104, 105};
    switch (kind) {
    case LConverterKind::kSound:
        return sound;
    case LConverterKind::kVideo:
        return video;
    case LConverterKind::kImage:
        break;
    }
    // Serves kImage and also any value the switch does not list, so the function always has a
    // table to return.
    return image;
}

// Halves go up: 2.5 gives 3 and -2.5 gives -2.
std::int32_t RoundToNearest(double value) { return static_cast<std::int32_t>(std::floor(value + 0.5)); }

}  // namespace

// Each file lands in exactly one group, in input order and with duplicates kept. The first
// matching test wins, and a kind that is switched off is passed over, so its files fall through to
// the later tests and at last to others.
LConverterGroups LSortForConverterOffers(const std::vector<std::string>& files) {
    LConverterGroups groups;
    const bool image = Allowed("AllowPromoteForImage");
    const bool sound = Allowed("AllowPromoteForSound");
    const bool rip = Allowed("AllowPromoteForRip");
    const bool video = Allowed("AllowPromoteForVideo");
    groups.anyAllowed = image || sound || rip || video;
    for (const std::string& file : files) {
        const char* path = file.c_str();
        LShortString extension;
        PathGetExtension(extension, path);
        // With all offers off, the file type tests are skipped and the whole list goes to others.
        if (!groups.anyAllowed) {
            groups.others.push_back(file);
        } else if (image && LIsImageFile(path)) {
            groups.images.push_back(file);
        } else if (rip && strcasecmp(extension.c_str(), ".cda") == 0) {
            groups.discTracks.push_back(file);
        } else if (video && LIsVideoFile(path)) {
            groups.videos.push_back(file);
        } else if (sound && LIsSoundFile(path)) {
            groups.sounds.push_back(file);
        } else {
            groups.others.push_back(file);
        }
    }
    return groups;
}

// ---- The offer dialogs ----

bool LConverterOfferDialog::Ask(LNativeView* ownerView, LConverterKind kind) {
    // The dialog is owned here and freed on return, after DoModal has finished with it. True means
    // the converter's button was chosen.
    std::unique_ptr<LConverterOfferDialog> dialog(new LConverterOfferDialog(kind));
    const OfferTexts& texts = TextsOf(kind);
    LDialogSpec spec;
    spec.Fill(texts.title, 680, texts.height,
              [kind](LWindow* window, std::int32_t x0, std::int32_t y0, bool withButtons) {
                  Build(kind, window, x0, y0, withButtons);
              },
              0);
    return dialog->DoModal(ownerView, spec);
}

// Code that reads the check box must ask for its id by kind, because the same number can be the
// question's text in another offer.
std::int32_t LConverterOfferDialog::CheckBoxId(LConverterKind kind) { return TextsOf(kind).checkBoxId; }

void LConverterOfferDialog::Build(LConverterKind kind, LWindow* window, std::int32_t x0, std::int32_t y0,
                                  bool withButtons) {
    const OfferTexts& texts = TextsOf(kind);
    LTextStaticFormat wrapping;
    LTextStaticCreate(window, kLineId, texts.line, wrapping, x0 + 18, y0 + 14, 644, texts.lineHeight);
    LTextStaticCreate(window, texts.questionId, texts.question, wrapping, x0 + 18, y0 + texts.questionY, 644, 21);
    LButtonCreateCheckBox(window, texts.checkBoxId, "Don't ask me this again.", x0 + 18, y0 + texts.checkBoxY, 644,
                          21);
    LSeparatorCreate(window, kSeparatorId, x0 + 18, y0 + texts.separatorY, 644);
    if (!withButtons) return;
    LButtonCreateHelp(window, x0 + 18, y0 + texts.buttonsY);
    LButtonCreateCancelWithText(window, x0 + 448, y0 + texts.buttonsY, 100, "Add to Archive");
    LButtonCreateOK(window, x0 + 562, y0 + texts.buttonsY, 100, texts.okText);
}

// Lays out the bottom row from right to left, because each button's width follows from its
// measured label and fixes where the next one ends. With units of 8 and 17, m is 10, lineH 21 and
// gap 10; in a window 680 wide, help is 31 wide and starts at 629.
void LConverterOfferDialog::OnInitDialog() {
    SetWindowText(TextsOf(kind_).title);
    // The bottom row from the right edge: help, "Add to Archive", the
    // converter's button, and the check box up to that button.
    const double ux = dialogUnitX, uy = dialogUnitY;
    const std::int32_t m = RoundToNearest(1.25 * ux);
    const std::int32_t lineH = RoundToNearest(1.23 * uy);
    const std::int32_t gap = RoundToNearest(0.59 * uy);
    std::int32_t W = 0, H = 0;
    GetWindowSize(&W, &H);
    // With those units this is H - 15 - (34 + 21) = H - 70. The 3 * gap / 2 is an integer
    // division, so a gap of 11 gives 16.
    const std::int32_t y = H - (3 * gap) / 2 - (RoundToNearest(2 * uy) + lineH);
    const std::int32_t helpWidth = lineH + m;
    const std::int32_t helpX = W - 2 * m - helpWidth;
    PlaceControl(kLCommandHelp, helpX, y, helpWidth, lineH);
    const std::int32_t cancelWidth = MeasureLabelText("Add to Archive") + 2 * m;
    const std::int32_t cancelX = helpX - m - cancelWidth;
    PlaceControl(kLCommandCancel, cancelX, y, cancelWidth, lineH);
    const std::int32_t okWidth = MeasureLabelText(TextsOf(kind_).okText) + 2 * m;
    const std::int32_t okX = cancelX - m - okWidth;
    PlaceControl(kLCommandOK, okX, y, okWidth, lineH);
    const std::int32_t checkX = 2 * m;
    // The check box takes the room left of the converter's button; the max keeps its width from
    // going negative when long labels use up the row.
    PlaceControl(CheckBoxId(kind_), checkX, y, std::max(0, okX - RoundToNearest(1.25 * ux) - checkX), lineH);

    // The texts above take the height their wrapped lines need in the
    // window's font, and the separator stays above the bottom row.
    const OfferTexts& texts = TextsOf(kind_);
    const std::int32_t width = W - 2 * checkX;
    const std::int32_t lineHeight = std::max(lineH, MeasureTextHeight(kLineId, texts.line, width));
    PlaceControl(kLineId, checkX, RoundToNearest(14 * uy / 17.0), width, lineHeight);
    // The design row is meant for a vertical unit of 17 and scales with it. A tall first line
    // pushes the question down: with a line height of 38 and a gap of 10, 14 + 38 + 5 = 57 wins
    // over row 56, while a height of 21 leaves it at 56.
    const std::int32_t questionY =
        std::max(RoundToNearest(texts.questionY * uy / 17.0), RoundToNearest(14 * uy / 17.0) + lineHeight + gap / 2);
    const std::int32_t questionHeight = std::max(lineH, MeasureTextHeight(texts.questionId, texts.question, width));
    PlaceControl(texts.questionId, checkX, questionY, width, questionHeight);
    PlaceControl(kSeparatorId, checkX, y - gap, width, 1);
}

// The value is the reverse of the check box: ticked stores "0", which Allowed reads as a refusal.
// An unticked box writes "1", so each answer replaces what was stored.
void LConverterOfferDialog::StoreChoice() {
    SettingsWriteStringCurrentUser("Settings", TextsOf(kind_).setting,
                                   LButtonIsChecked(this, CheckBoxId(kind_)) ? "0" : "1");
}

bool LConverterOfferDialog::OnOK() {
    StoreChoice();
    return true;
}

// Cancel is the "Add to Archive" button here, a real answer, so the check box is saved just as for
// OK.
bool LConverterOfferDialog::OnCancel() {
    StoreChoice();
    return true;
}

void LConverterOfferDialog::OnHelp() { LOpenHelpTopic(view, "crosspromotion"); }
