#pragma once
// The files a user hands over in a list (the ZIP word's "-f" entries, the
// list files of "-zip", "-compress" and "-add"): one scan of every listed
// path under the "Ignore Files" settings, the checks an add of them makes
// (free space, the 4 GB warning) and the add itself, for the main window
// and for the work without a window alike.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/text/LStringList.h"
#include "foundation/threads/LTaskResult.h"

class LArchiveBase;

inline constexpr const char kLScanningForFilesTitle[] = "Scanning for Files ...";

// Totals above this many bytes get the size warning (4 GB as the devices
// count it, not 2^32).
inline constexpr std::uint64_t kLLargeAddLimit = 4000000000ULL;
inline constexpr const char kLLargeAddText[] =
    "After adding these file(s), the archive will be larger than 4GB and you will not be able to copy on many "
    "external devices (Memory Stick, DVD, Flash Drive, External Hard Drive, etc.).  You can still copy if you Split "
    "the archive using Split command.  Would you like to continue?";

// The listed files' own text when the archive's volume has no room for them.
inline constexpr const char kLListedFilesNoSpaceText[] =
    "Files cannot be added. There is not enough space on the current drive.";

// What one scan of the listed paths found.
struct LGatheredFiles {
    std::vector<std::string> folders;         // the listed folders taken, in list order
    std::vector<LStringList> folderContents;  // for each: itself and everything below it that is taken
    LStringList files;                        // the listed files taken
    LStringList tooLong;                      // passed over for length (named to the user)
    LStringList missing;                      // listed paths that do not exist
    std::uint64_t byteCount = 0;              // the sizes of the files taken added up
};

// Scans every listed path (absolute) in one task titled "Scanning for Files
// ..." over the owner view (null without a window): folders at every depth,
// leaving out what the "Ignore Files" settings leave out (a left-out folder
// with everything below it), the archive at archivePath itself and each
// existing path of leaveOut (with what is below it).
LTaskResult LScanGatheredFiles(void* ownerView, const std::vector<std::string>& paths, const char* archivePath,
                               LGatheredFiles& gathered, const std::vector<std::string>& leaveOut = {});

// The 4 GB warning ("File Size Warning", "Continue" / "Cancel") when the
// archive with its new files totals more than kLLargeAddLimit bytes: true to
// go on.
bool LConfirmLargeAdd(void* ownerView, std::uint64_t total);

// Adds what the scan took: each folder with its contents under its own name
// at the archive's root, then the files, inside "Adding Files ..." tasks.
// False at the first failure (the archive's errorText says why).
bool LAddGatheredFiles(void* ownerView, LArchiveBase& archive, const LGatheredFiles& gathered);

// A free-space check of the files to add, with the total it counted (the
// archive as it is and the files): Done to go on, Cancelled to stop, Failed
// when the archive's volume has no room for them.
using LGatheredSpaceCheck = std::function<LTaskResult(const LStringList& files, std::uint64_t& total)>;

// The space check without a window: "Calculating" over the files against
// the volume that holds the archive at archivePath.
LTaskResult LCheckSpaceForGatheredFiles(void* ownerView, const LStringList& files, const char* archivePath,
                                        std::uint64_t& total);

// The listed paths into the archive, in the steps of a list file: the scan,
// paths too long to take ("Destination Path Too Long"), the space check
// (no room: "No Space"), the 4 GB warning, then the add. Done; Cancelled
// when a question was not answered to go on; Failed. Besides Done, reason
// holds a line that says why nothing (more) was added.
LTaskResult LAddListedFiles(void* ownerView, LArchiveBase& archive, const std::vector<std::string>& paths,
                            const LGatheredSpaceCheck& checkSpace, std::string& reason);
