/*
 * Turns a command line made up of documents alone into absolute paths, built in a local list and
 * moved out at the end, so that a refusal halfway leaves the caller's vector as it was.
 */
#include "app/headless/LCommandLineDocuments.h"

#include "app/headless/LCommandWords.h"
#include "foundation/files/LPath.h"
#include "foundation/system/LProgramEnvironment.h"

bool LCommandLineDocuments(std::vector<std::string>* documents) {
    const int count = LProgramArgumentCount();
    char** arguments = LProgramArguments();
    if (count < 2) return false;
    LShortString folder;
    if (!LGetCurrentDirectory(folder)) return false;
    std::vector<std::string> paths;
    for (int i = 1; i < count; ++i) {
        const char* argument = arguments[i];
        // One such argument refuses the whole line: "a.zip -o" yields no documents.
        if (argument[0] == 0 || argument[0] == '-' || LIsCommandWord(argument)) return false;
        LShortString absolute;
        if (!PathResolveRelative(absolute, folder.text, argument)) return false;
        paths.emplace_back(absolute.text);
    }
    *documents = std::move(paths);
    return true;
}

bool LTakeCommandLineDocuments(std::vector<std::string>* documents) {
    std::vector<std::string> paths;
    if (!LCommandLineDocuments(&paths)) return false;
    // The array ends in a null pointer, as argv does, while the count of 1 leaves it out.
    char* programOnly[] = {LProgramArguments()[0], nullptr};
    LFilterProgramArguments(1, programOnly);
    *documents = std::move(paths);
    return true;
}
