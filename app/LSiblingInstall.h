#pragma once
// The progress task that runs one of the maker's other programs for the
// user: installed on demand when it is missing, then started with its
// argument text (the product services' install and run).

#include <string>
#include <vector>

#include "app/window/LProgressTask.h"
#include "foundation/threads/LTaskResult.h"

struct LSiblingRun {
    std::string programName;         // "Flintdisc", "Tessary", ...
    std::vector<std::string> files;  // the files the argument text names
    std::string arguments;           // the program's argument text (empty: none)
    std::string referral;            // "co" for the converters, empty for the burner
};

// The argument texts of the sibling programs. The burner: "-type data -label
// "<label>"" and each file quoted; the converters: "-show -clear" and each
// file quoted, or nothing without files.
std::string LBurnerArguments(const std::string& label, const std::vector<std::string>& files);
std::string LConverterArguments(const std::vector<std::string>& files);

// "Run <program name>": installs the program when it is missing (product
// services), then starts it with the argument text and the referral as the
// install's source. Failed when it is not available.
class LRunSiblingTask : public LProgressTask<LTaskResult, LSiblingRun> {
public:
    explicit LRunSiblingTask(const char* programName);
};
