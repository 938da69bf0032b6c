/*
 * Compares an argument with a fixed word list, ignoring case but matching whole words: "zip"
 * matches, "zipper" does not.
 */
#include "app/LCommandWords.h"

#include <initializer_list>
#include <strings.h>

#include "foundation/system/LProgramEnvironment.h"

bool LIsCommandWord(const char* argument) {
    if (!argument) return false;
    for (const char* word : {"ZIP", "UNZIP", "EXTRACT", "CONVERT", "ENCRYPT", "DECRYPT", "SPLIT", "MERGE", "EMAIL"}) {
        if (strcasecmp(argument, word) == 0) return true;
    }
    return false;
}

// Argument 0 is the program itself, hence at least two.
bool LStartsWithCommandWord() { return LProgramArgumentCount() >= 2 && LIsCommandWord(LProgramArguments()[1]); }
