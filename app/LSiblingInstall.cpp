/*
 * Prepares and runs another program as a progress task. A caller builds the argument text with one
 * of the two helpers, puts it in an LSiblingRun and passes that as the task's argument; RunSibling
 * then hands it to the product services.
 */
#include "app/LSiblingInstall.h"

#include "foundation/text/LString.h"
#include "services/core/LProductServices.h"

namespace {

LTaskResult RunSibling(LWaitable& progress, LSiblingRun* run) {
    if (!run) return LTaskResult::Failed;
    // The files list is not read here: files reach the program only if they are already in the
    // argument text.
    return LGetProductServices().InstallAndRunProgram(progress, run->programName.c_str(), run->arguments.c_str(),
                                                      run->referral.c_str());
}

std::string TitleFor(const char* programName) {
    LShortString title;
    title.Format("Run %s", programName ? programName : "");
    return title.c_str();
}

}  // namespace

// Label "Backup" and file /a b.zip give: -type data -label "Backup" "/a b.zip". The quotes keep a
// path with spaces together.
std::string LBurnerArguments(const std::string& label, const std::vector<std::string>& files) {
    std::string text = "-type data -label \"" + label + "\"";
    for (const std::string& file : files) text += " \"" + file + "\"";
    return text;
}

std::string LConverterArguments(const std::vector<std::string>& files) {
    // Without files even the switches are left out.
    if (files.empty()) return std::string();
    std::string text = "-show -clear";
    for (const std::string& file : files) text += " \"" + file + "\"";
    return text;
}

LRunSiblingTask::LRunSiblingTask(const char* programName)
    : LProgressTaskOf(RunSibling, TitleFor(programName).c_str()) {}
