#pragma once
// Installing a sibling program of the suite from a downloaded disk image,
// and the progress task that installs one on demand before starting it with
// files. Disk images are not mounted on this system and the sibling programs
// are not packaged for it: the install answers that the image could not be
// mounted, and the task leaves the product services to say what is
// available.

#include <string>
#include <vector>

#include "app/tasks/LProgressTask.h"
#include "foundation/threads/LTaskResult.h"

enum class LDiskImageInstallResult : int {
    Installed = 0,
    NotMounted = 2,  // the image could not be mounted (always here)
};

LDiskImageInstallResult LInstallSiblingFromDiskImage(const char* programName, const char* imagePath);

struct LSiblingRun {
    std::string programName;         // "Flintdisc", "Tessary", ...
    std::vector<std::string> files;  // handed to the program when it starts
    std::string arguments;           // the program's argument text (empty: none)
    std::string referral;            // "co" for the converters, empty for the burner
};

// The argument texts of the sibling programs. The burner: "-type data -label
// "<label>"" and each file quoted; the converters: "-show -clear" and each
// file quoted, or nothing without files.
std::string LBurnerArguments(const std::string& label, const std::vector<std::string>& files);
std::string LConverterArguments(const std::vector<std::string>& files);

// "Run <program name>": installs the program when it is missing (product
// services), then starts it with the files. Failed when it is not available.
class LRunSiblingTask : public LProgressTask<LTaskResult, LSiblingRun> {
public:
    explicit LRunSiblingTask(const char* programName);
};
