#pragma once
// LSplitZipDialog: the "Split Zip Archive" window. It shows the zip to cut
// and its size, asks for the set's file name and a part size (a fixed size or
// a custom number of megabytes, with the number of files that gives), checks
// the choices at the fields they concern, asks once before parts or the last
// file of an earlier set would be replaced, and runs the split task. It
// stays open after a failed or cancelled split. Main thread only.

#include <cstdint>

#include "foundation/text/LString.h"
#include "ui/framework/LDialog.h"

inline constexpr std::int32_t kSplitArchiveLabelId = 102;
inline constexpr std::int32_t kSplitArchiveFieldId = 104;
inline constexpr std::int32_t kSplitTargetLabelId = 106;
inline constexpr std::int32_t kSplitTargetFieldId = 108;
inline constexpr std::int32_t kSplitBrowseId = 109;
inline constexpr std::int32_t kSplitSeparatorId = 110;
inline constexpr std::int32_t kSplitArchiveSizeLabelId = 112;
inline constexpr std::int32_t kSplitArchiveSizeId = 113;
inline constexpr std::int32_t kSplitSizeLabelId = 115;
inline constexpr std::int32_t kSplitSizeListId = 116;
inline constexpr std::int32_t kSplitPartCountId = 117;
inline constexpr std::int32_t kSplitCustomLabelId = 119;
inline constexpr std::int32_t kSplitCustomFieldId = 120;
inline constexpr std::int32_t kSplitCustomUnitId = 121;

inline constexpr const char* kSplitDialogTitle = "Split Zip Archive";

// The sizes of the list, by index. The DVD entry takes the largest part the
// split records can address; "Custom" reads the megabytes of field 120.
struct LSplitSizeItem {
    const char* text;
    std::uint64_t bytes;
};
inline constexpr int kSplitCustomIndex = 8;
inline constexpr LSplitSizeItem kSplitSizeItems[] = {
    {"2 MB", 2097152ull},
    {"4 MB", 4194304ull},
    {"10 MB", 10485760ull},
    {"100 MB", 104857600ull},
    {"650 MB (Standard CD-ROM)", 681574400ull},
    {"700 MB (Extended CD-ROM)", 734003200ull},
    {"4 GB (Flash USB file limit)", 4294967294ull},
    {"4.3 GB (DVD-ROM)", 4294967294ull},
    {"Custom", 0},
};

// The part size of the list's entry; for "Custom" the whole megabytes of the
// text times 1,048,576 (0 when it is not a number of megabytes).
std::uint64_t LSplitSizeFor(int index, const char* customText);
// How many files a split into parts of the size gives (0 for size 0).
std::uint64_t LSplitPartCount(std::uint64_t archiveSize, std::uint64_t splitSize);

// The outcome of the checks of OnOK before anything is written: the control
// to show the message at (0: all fine) and the message.
struct LSplitChoiceCheck {
    std::int32_t control = 0;
    const char* message = nullptr;
};
// Checks the part size (0 for the archive missing) and the target text; on
// success target is the path to write, ".zip" appended when it had another
// extension.
LSplitChoiceCheck LCheckSplitChoice(std::uint64_t archiveSize, bool archiveExists, int index, std::uint64_t splitSize,
                                    const char* targetText, LShortString& target);

class LSplitZipDialog : public LDialog {
public:
    // archivePath: the zip to cut; shownPath (when not null): the path the
    // user knows it by (a split archive's first path while its parts are
    // cut from their joined copy), shown and used for the proposals.
    explicit LSplitZipDialog(const char* archivePath, const char* shownPath = nullptr);

    // Runs the dialog over the owner view's window: true when a split set was
    // written (Target() then names its last file).
    bool Run(LNativeView* ownerView);
    const char* Target() const { return lastTarget_.c_str(); }

    void OnInitDialog() override;
    void OnCommand(std::int32_t id, std::int32_t detail) override;
    void UpdateControls() override;
    bool OnOK() override;
    void OnHelp() override;

private:
    static void Build(LWindow* window, std::int32_t x0, std::int32_t y0, bool withButtons);
    int SelectedIndex();
    std::uint64_t SelectedSize();
    void UpdatePartCount();

    LShortString archivePath_;
    LShortString shownPath_;
    LShortString lastTarget_;
    std::uint64_t archiveSize_ = 0;
};
