/*
 * Reads a command word's arguments by its option table, makes the usage and README text from that
 * same table, and keeps the exit status. LFindCommandWord picks the word, LParseWordOptions fills
 * an LWordOptions through the GetOption helpers, and LMissingWordOptions checks the result for
 * required options left without a value. The status is one process-wide number that notes can only
 * raise until it is reset.
 */
#include "app/headless/LCommandWords.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <strings.h>

#include "foundation/files/LPath.h"
#include "foundation/system/LProgramEnvironment.h"

namespace {

// The number of the worst LCommandWordStatus noted so far.
std::atomic<int> theWordStatus{0};

// The index of the first argument equal to the option that has an argument
// after it, or -1.
int FindOption(char** argv, int argc, const char* option) {
    // Stopping one short of the end keeps argv[i + 1] within argc for whatever index is returned.
    for (int i = 0; i < argc - 1; ++i) {
        if (argv[i] != nullptr && strcasecmp(argv[i], option) == 0) return i;
    }
    return -1;
}

}  // namespace

bool LIsCommandWord(const char* argument) { return LFindCommandWord(argument) != nullptr; }

// The count is checked first, so argument 1 is read only when there is one.
bool LStartsWithCommandWord() { return LProgramArgumentCount() >= 2 && LIsCommandWord(LProgramArguments()[1]); }

bool LMustRunInThisProcess(char** argv, int argc) {
    if (argc < 2 || argv == nullptr || argv[1] == nullptr) return false;
    if (LIsCommandWord(argv[1])) return true;
    // The forms are compared whole, so "-extractip" needs its own entry beside "-extract".
    for (const char* form : {"-extract", "-extractip", "-compress", "-add"}) {
        if (strcasecmp(argv[1], form) == 0) return true;
    }
    return false;
}

// The argument after the option is taken whatever it looks like: "-p -x" gives "-x". A null one
// gives true with an empty text.
bool GetOptionValue(char** argv, int argc, const char* option, LShortString& out) {
    out.Set("");
    const int at = FindOption(argv, argc, option);
    if (at < 0) return false;
    out.Set(argv[at + 1] != nullptr ? argv[at + 1] : "");
    return true;
}

// "-a" in the last place gives false, but "-a -d" gives true with an empty list, so callers that
// need an entry must check the count.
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

// Unlike FindOption this looks at the last argument too, since a flag needs nothing after it.
bool HasOption(char** argv, int argc, const char* option) {
    for (int i = 0; i < argc; ++i) {
        if (argv[i] != nullptr && strcasecmp(argv[i], option) == 0) return true;
    }
    return false;
}

// The result goes to a separate string first, so a path that cannot be made absolute stays as it
// was given.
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

// ---- The table of the words ----

namespace {

constexpr LWordLevel kLevels[] = {{'x', "3023", '1', "fastest"},
                                  {'f', "3024", '3', "fast"},
                                  {'n', "3025", '6', "normal"},
                                  {'s', "3026", '7', "small"},
                                  {'t', "3027", '9', "smallest"}};
// The index of the 'n' row of kLevels; it must be changed with the table when rows are added
// before that one or reordered.
constexpr std::size_t kNormalLevel = 2;

// Allocated once and never freed, so the reference handed out stays valid even while statics are
// destroyed at exit.
const LStringList& NoValues() {
    static const LStringList* none = new LStringList;
    return *none;
}

}  // namespace

std::span<const LWordLevel> LCommandWordLevels() { return kLevels; }

const LWordLevel& LCommandWordLevel(char letter) {
    // The letter is taken as it is: "-cX" is no "-cx".
    for (const LWordLevel& level : kLevels) {
        if (level.letter == letter) return level;
    }
    return kLevels[kNormalLevel];
}

// Case counts here, unlike on the command line: callers must spell the name as the option table
// does.
const LWordOptions::Read* LWordOptions::Find(const char* name) const {
    for (const Read& read : read_) {
        if (std::strcmp(read.name, name) == 0) return &read;
    }
    return nullptr;
}

bool LWordOptions::Has(const char* name) const {
    const Read* read = Find(name);
    return read != nullptr && read->present;
}

// The reference points into this object when the option was parsed, so it must not outlive it.
const LStringList& LWordOptions::Values(const char* name) const {
    const Read* read = Find(name);
    return read != nullptr ? read->values : NoValues();
}

const char* LWordOptions::Value(const char* name) const {
    const LStringList& values = Values(name);
    return values.count > 0 ? values[0] : "";
}

// Each option gets a record even when absent. The record keeps the table's name pointer, not a
// copy, so the names must outlive the result.
LWordOptions LParseWordOptions(char** argv, int argc, std::span<const LWordOption> options) {
    LWordOptions parsed;
    for (const LWordOption& option : options) {
        LWordOptions::Read read{option.name, false, LStringList()};
        switch (option.kind) {
        case LWordOptionKind::Flag:
            read.present = HasOption(argv, argc, option.name);
            break;
        case LWordOptionKind::Value: {
            LShortString value;
            read.present = GetOptionValue(argv, argc, option.name, value);
            if (option.isPath) LMakeOptionPathAbsolute(value);
            // An empty argument is still added: the option is then present with one value, "",
            // which LMissingWordOptions treats as missing.
            if (read.present) read.values.Add(value.c_str());
            break;
        }
        case LWordOptionKind::Values:
            read.present = GetOptionValues(argv, argc, option.name, read.values);
            if (option.isPath) LMakeOptionPathsAbsolute(read.values);
            break;
        case LWordOptionKind::Level:
            parsed.level_ = GetCompressionOption(argv, argc);
            // "-cn" therefore reads the same as no level option at all.
            read.present = parsed.level_ != 'n';
            break;
        }
        parsed.read_.push_back(std::move(read));
    }
    return parsed;
}

// nameIndex is written only on a match; otherwise the caller's value stays.
const LCommandWord* LFindCommandWord(const char* argument, int* nameIndex) {
    if (argument == nullptr) return nullptr;
    for (const LCommandWord& word : LCommandWordTable()) {
        for (int i = 0; i < 2; ++i) {
            if (word.names[i] != nullptr && strcasecmp(argument, word.names[i]) == 0) {
                if (nameIndex != nullptr) *nameIndex = i;
                return &word;
            }
        }
    }
    return nullptr;
}

std::string LCommandWordUsage(const LCommandWord& word) {
    std::string text = std::string("Usage: tessary ") + word.names[0];
    if (word.names[1] != nullptr) text += std::string("|") + word.names[1];
    for (const LWordOption& option : word.options) {
        std::string part;
        if (option.kind == LWordOptionKind::Level) {
            for (const LWordLevel& level : kLevels) {
                if (level.letter == 'n') continue;
                if (!part.empty()) part += "|";
                part += std::string(option.name) + level.letter;
            }
        } else {
            part = std::string(option.name) + " " + option.meaning;
        }
        // An optional level option named "-c" comes out as " [-cx|-cf|-cs|-ct]", the 'n' row being
        // skipped above.
        text += option.required ? " " + part : " [" + part + "]";
    }
    return text;
}

std::string LCommandWordReadmeRow(const LCommandWord& word) {
    std::string row = std::string("| `") + word.names[0] + "`";
    if (word.names[1] != nullptr) row += std::string(", `") + word.names[1] + "`";
    row += " | ";
    // Shared by all options of the row, so that a comma comes before every item but the first,
    // level letters included.
    bool first = true;
    for (const LWordOption& option : word.options) {
        if (option.kind == LWordOptionKind::Level) {
            for (const LWordLevel& level : kLevels) {
                if (level.letter == 'n') continue;
                row += std::string(first ? "" : ", ") + "`" + option.name + level.letter + "` " + level.meaning;
                first = false;
            }
            row += std::string(" (else ") + kLevels[kNormalLevel].meaning + ")";
            continue;
        }
        row += std::string(first ? "" : ", ") + "`" + option.name + "` " + option.meaning;
        first = false;
    }
    return row + " |";
}

std::string LMissingWordOptions(const LCommandWord& word, int nameIndex, const LWordOptions& options) {
    std::vector<const char*> missing;
    for (const LWordOption& option : word.options) {
        // A list needs an entry; a single value must not be empty.
        const bool none = option.kind == LWordOptionKind::Values ? options.Values(option.name).count == 0
                                                                 : options.Value(option.name)[0] == 0;
        // Flag and Level options never hold values, so marking one as required would make it count
        // as missing every time.
        if (option.required && none) missing.push_back(option.name);
    }
    if (missing.empty()) return std::string();
    // Any index other than 1, or a word without a second name, falls back to the first name.
    std::string text = std::string(word.names[nameIndex == 1 && word.names[1] != nullptr ? 1 : 0]) + " needs ";
    for (std::size_t i = 0; i < missing.size(); ++i) {
        // With "-a", "-d" and "-p" missing, i = 1 puts ", " and i = 2, the last, puts " and ",
        // giving "-a, -d and -p".
        if (i > 0) text += i + 1 == missing.size() ? " and " : ", ";
        text += missing[i];
    }
    return text + ".\n" + LCommandWordUsage(word);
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
    // A failed exchange reloads noted, so the loop ends once another thread has stored an equal or
    // worse status. After Usage (2), a note of Failed (1) changes nothing, as 1 > 2 is false.
    while (value > noted && !theWordStatus.compare_exchange_weak(noted, value)) {
    }
}

int LCommandWordExitStatus() { return theWordStatus.load(); }

void LResetCommandWordStatus() { theWordStatus.store(0); }
