#include "app/headless/LCommandWords.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <strings.h>

#include "foundation/files/LPath.h"
#include "foundation/system/LProgramEnvironment.h"

namespace {

std::atomic<int> theWordStatus{0};

// The index of the first argument equal to the option that has an argument
// after it, or -1.
int FindOption(char** argv, int argc, const char* option) {
    for (int i = 0; i < argc - 1; ++i) {
        if (argv[i] != nullptr && strcasecmp(argv[i], option) == 0) return i;
    }
    return -1;
}

}  // namespace

bool LIsCommandWord(const char* argument) {
    if (!argument) return false;
    for (const char* word : {"ZIP", "UNZIP", "EXTRACT", "CONVERT", "ENCRYPT", "DECRYPT", "SPLIT", "MERGE", "EMAIL"}) {
        if (strcasecmp(argument, word) == 0) return true;
    }
    return false;
}

bool LStartsWithCommandWord() { return LProgramArgumentCount() >= 2 && LIsCommandWord(LProgramArguments()[1]); }

bool LMustRunInThisProcess(char** argv, int argc) {
    if (argc < 2 || argv == nullptr || argv[1] == nullptr) return false;
    if (LIsCommandWord(argv[1])) return true;
    for (const char* form : {"-extract", "-extractip", "-compress", "-add"}) {
        if (strcasecmp(argv[1], form) == 0) return true;
    }
    return false;
}

bool GetOptionValue(char** argv, int argc, const char* option, LShortString& out) {
    out.Set("");
    const int at = FindOption(argv, argc, option);
    if (at < 0) return false;
    out.Set(argv[at + 1] != nullptr ? argv[at + 1] : "");
    return true;
}

bool GetOptionValues(char** argv, int argc, const char* option, LStringList& list) {
    list.Clear();
    const int at = FindOption(argv, argc, option);
    if (at < 0) return false;
    for (int i = at + 1; i < argc && argv[i] != nullptr && argv[i][0] != '-'; ++i) list.Add(argv[i]);
    return true;
}

char GetCompressionOption(char** argv, int argc) {
    for (int i = 0; i < argc; ++i) {
        const char* argument = argv[i];
        if (argument != nullptr && std::strlen(argument) == 3 && (argument[1] == 'c' || argument[1] == 'C')) {
            return argument[2];
        }
    }
    return 'n';
}

bool HasOption(char** argv, int argc, const char* option) {
    for (int i = 0; i < argc; ++i) {
        if (argv[i] != nullptr && strcasecmp(argv[i], option) == 0) return true;
    }
    return false;
}

void LMakeOptionPathAbsolute(LShortString& path) {
    if (path.IsEmpty() || path.text[0] == '/') return;
    LShortString absolute;
    if (PathMakeAbsolute(absolute, path.c_str())) path = absolute;
}

void LMakeOptionPathsAbsolute(LStringList& paths) {
    LStringList absolute;
    for (std::uint64_t i = 0; i < paths.count; ++i) {
        LShortString path(paths[i]);
        LMakeOptionPathAbsolute(path);
        absolute.Add(path.c_str());
    }
    paths = std::move(absolute);
}

void LConsolePrintf(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::vprintf(format, arguments);
    va_end(arguments);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void LNoteCommandWordStatus(LCommandWordStatus status) {
    const int value = static_cast<int>(status);
    int noted = theWordStatus.load();
    while (value > noted && !theWordStatus.compare_exchange_weak(noted, value)) {
    }
}

int LCommandWordExitStatus() { return theWordStatus.load(); }

void LResetCommandWordStatus() { theWordStatus.store(0); }
