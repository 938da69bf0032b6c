/*
 * Decides what happens to one entry before it is written, asking the user where needed. The name
 * is checked for climbing parts first, and only a name without them reaches the check for an
 * existing file. That second decision is left to the caller's LOverwriteQuestion, which is passed
 * in by reference so its state can carry over between entries.
 */
#include "archive/LExtractOverwrite.h"

#include <string>

#include "foundation/interaction/LInteraction.h"
#include "foundation/text/LFormat.h"

namespace {

constexpr const char* kSuspiciousFormat =
    "The file \n\"%s\"\n has a potentially suspicious path.  This may cause it to extract in an unexpected "
    "location, which could cause harm to your computer.  Extracting it is not recommend unless the archive is "
    "from a trusted source.  Do you want to extract it anyway?";

LOverwriteQuestionTexts MakeTexts() {
    LOverwriteQuestionTexts texts;
    texts.title = "Overwrite File?";
    texts.messageFormat =
        "The file '%s' already exists.  The current file date is %s and the archive file date is %s.\r\nWould you "
        "like to overwrite this file?";
    texts.overwriteButton = "Overwrite File";
    texts.cancelButton = "Cancel";
    texts.skipButton = "Skip File";
    texts.checkBoxTitle = "Do this for all conflicts";
    return texts;
}

std::string JoinTarget(const char* destination, const char* entryName) {
    std::string target = destination ? destination : "";
    // Adds a slash only where one is missing: "/out" and "/out/" both give "/out/a.txt" for
    // "a.txt". An empty destination leaves the entry name as it is.
    if (!target.empty() && target.back() != '/') target += '/';
    target += entryName ? entryName : "";
    return target;
}

}  // namespace

const LOverwriteQuestionTexts& LExtractOverwriteTexts() {
    // Built on the first call and shared from then on, so the returned reference stays valid.
    static const LOverwriteQuestionTexts texts = MakeTexts();
    return texts;
}

bool LIsSuspiciousEntryName(const char* entryName) {
    if (entryName == nullptr) return false;
    const char* part = entryName;
    for (const char* p = entryName;; ++p) {
        if (*p == 0 || *p == '/' || *p == '\\') {
            // Only a part of exactly two dots counts: "a/../b" matches, "..a" and "..." do not.
            // The end of the text closes a part too, so "a/.." is caught before the loop returns.
            if (p - part == 2 && part[0] == '.' && part[1] == '.') return true;
            if (*p == 0) return false;
            part = p + 1;
        }
    }
}

int AskSuspiciousPath(void* owner, const char* target) {
    LString message;
    message.Format(kSuspiciousFormat, target ? target : "");
    LMessageBoxParams params;
    params.Init(owner, message.c_str(), "Suspicious Path");
    params.button1.Set("Extract");
    params.button2.Set("Cancel");
    params.button3.Set("Skip");
    // Return leaves the entry out: only a deliberate click asks for it.
    params.defaultButton = 3;
    return LMessageBox(params);
}

LExtractAnswer AskExtractOverwrite(LOverwriteQuestion& question, void* owner, const char* destination,
                                   const char* entryName, const struct stat* existing, std::time_t archiveTime) {
    const std::string target = JoinTarget(destination, entryName);
    if (LIsSuspiciousEntryName(entryName)) {
        switch (AskSuspiciousPath(owner, target.c_str())) {
            case 1: return LExtractAnswer::Refused;
            case 2: return LExtractAnswer::Cancel;
            // Takes button 3 and any other answer, so an unexpected value leaves the entry out.
            default: return LExtractAnswer::Skip;
        }
    }
    if (existing == nullptr) return LExtractAnswer::Extract;
    switch (question.Decide(target.c_str(), existing->st_mtime, archiveTime)) {
        case LOverwriteAnswer::Overwrite: return LExtractAnswer::Extract;
        case LOverwriteAnswer::Cancel: return LExtractAnswer::Cancel;
        case LOverwriteAnswer::Skip: break;
    }
    return LExtractAnswer::Skip;
}
