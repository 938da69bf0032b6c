/*
 * Holds the process's argument array, reads the user's locale and root status, and cuts a command
 * line into its first word and the rest. The argument functions share one locked array, which the
 * filter call fills and the two getters read. Setting the locale builds on the locale name read
 * from the environment and does its work once per process.
 */
#include "foundation/system/LProgramEnvironment.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unistd.h>
#include <vector>

#include "foundation/text/LString.h"

namespace {

// The items always end with a null, also before the first filter call, so the data can be walked
// as a null-terminated array and the count is the size less one.
struct ProgramArguments {
    std::mutex lock;
    std::vector<char*> items{nullptr};
};

ProgramArguments& Arguments() {
    static ProgramArguments arguments;
    return arguments;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

void LFilterProgramArguments(int count, char** arguments) {
    ProgramArguments& program = Arguments();
    std::lock_guard<std::mutex> guard(program.lock);
    program.items.clear();
    // Stops at the count or at the first null, whichever comes first. The pointers are stored as
    // they are, so the strings must outlive the array.
    for (int i = 0; i < count && arguments && arguments[i]; ++i) {
        if (i == 1 && std::strncmp(arguments[i], "-psn", 4) == 0) continue;
        program.items.push_back(arguments[i]);
    }
    program.items.push_back(nullptr);
}

char** LProgramArguments() {
    ProgramArguments& program = Arguments();
    std::lock_guard<std::mutex> guard(program.lock);
    return program.items.data();
}

int LProgramArgumentCount() {
    ProgramArguments& program = Arguments();
    std::lock_guard<std::mutex> guard(program.lock);
    return static_cast<int>(program.items.size()) - 1;
}

void LProgramLocaleName(char* out, std::size_t size) {
    if (size == 0) return;
    out[0] = 0;
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) {
            // A name that is too long also ends the search: with a size of 4 and LC_ALL set to
            // "en_US", LANG is not looked at.
            if (std::strlen(value) < size) std::strcpy(out, value);
            return;
        }
    }
}

const char* LSetProgramLocale(int category) {
    static char answer[kLShortStringSize];
    static std::once_flag once;
    // The category of the first call decides the text; later calls get the same answer whatever
    // they pass.
    std::call_once(once, [category] {
        char name[kLShortStringSize];
        LProgramLocaleName(name, sizeof name);
        const char* current = nullptr;
        if (std::setlocale(LC_ALL, name)) current = std::setlocale(category, nullptr);
        // The library's text may change with the next setlocale: keep a copy.
        if (current && std::strlen(current) < sizeof answer) std::strcpy(answer, current);
    });
    return answer;
}

bool LIsRunningAsRoot() {
    if (getuid() == 0) return true;
    const char* user = std::getenv("USER");
    return user && std::strcmp(user, "root") == 0;
}

bool LSplitFirstArgument(char* first, std::size_t firstSize, LString* rest, const char* line) {
    if (firstSize > 0) first[0] = 0;
    rest->Empty();
    if (!line || !*line || firstSize == 0) return false;
    const char* wordStart = line;
    const char* wordEnd;
    const char* after;
    if (*line == '"') {
        wordStart = line + 1;
        wordEnd = std::strchr(wordStart, '"');
        if (!wordEnd) wordEnd = wordStart + std::strlen(wordStart);
        after = *wordEnd ? wordEnd + 1 : wordEnd;
        // One blank only is dropped: the line "a b" c with its quotes gives the word a b and the
        // rest c, and a second blank would stay in the rest.
        if (IsBlank(*after)) ++after;
    } else {
        wordEnd = wordStart;
        while (*wordEnd && !IsBlank(*wordEnd)) ++wordEnd;
        after = *wordEnd ? wordEnd + 1 : wordEnd;
    }
    std::size_t length = static_cast<std::size_t>(wordEnd - wordStart);
    // The word needs a byte for its terminator, so a size of 4 takes three characters at most.
    if (length >= firstSize) return false;
    std::memcpy(first, wordStart, length);
    first[length] = 0;
    *rest = after;
    return true;
}
