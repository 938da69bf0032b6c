#pragma once
// LConvertDialog: the "Convert Archive" window. It asks for the path of the
// new archive (its extension names the type: zip, 7z, tgz, wim, tar or arj),
// checks it, and converts the open archive: everything it holds is extracted
// into a private folder ("Extracting"), the new archive is made from that
// ("Adding Files ..."), given the password to carry over ("Encrypt") and
// moved to the path, which it replaces only then. A split zip converted to a
// zip is merged into one file the same way. The dialog stays open after a
// failure so that the user can change the path or cancel. Main thread only.

#include <cstdint>

#include "foundation/text/LString.h"
#include "ui/framework/LDialog.h"

class LArchiveBase;

inline constexpr std::int32_t kConvertPathLabelId = 102;
inline constexpr std::int32_t kConvertPathId = 104;
inline constexpr std::int32_t kConvertBrowseId = 105;

inline constexpr const char* kConvertDialogTitle = "Convert Archive";
inline constexpr const char* kConvertInvalidFileText =
    "Invalid File. Must be a valid save path with a \".zip\" extension.";

// The window's title for converting the archive (its extension, and whether
// it is a split zip) to the target extension.
void LConvertDialogTitle(LShortString& title, const char* archiveExtension, bool multiVolume,
                         const char* targetExtension);

// The checks of the typed path before anything else: the control to show the
// message at (0: fine) and the message; on success target is the path, with
// ".zip" appended when it had no extension.
struct LConvertPathCheck {
    std::int32_t control = 0;
    const char* message = nullptr;
};
LConvertPathCheck LCheckConvertPath(const char* text, LShortString& target);

class LConvertDialog : public LDialog {
public:
    // carryPassword: put on the new archive (empty: none).
    LConvertDialog(LArchiveBase& archive, const char* archivePath, const char* targetExtension,
                   const char* carryPassword);

    // Runs the dialog over the owner view's window: true when the archive
    // was converted (ConvertedPath() names the new file).
    bool Run(LNativeView* ownerView);
    const char* ConvertedPath() const { return convertedPath_.c_str(); }

    void OnInitDialog() override;
    void OnCommand(std::int32_t id, std::int32_t detail) override;
    bool OnOK() override;
    void OnHelp() override;

private:
    static void Build(LWindow* window, std::int32_t x0, std::int32_t y0, bool withButtons);
    void UpdateTitle();
    // The conversion proper: true when it ended (converted or not) and the
    // window closes.
    bool Convert(const char* target);

    LArchiveBase& archive_;
    LShortString archivePath_;
    LShortString targetExtension_;
    LShortString carryPassword_;
    LShortString convertedPath_;
};
