#pragma once
// The command words: "ZIP", "UNZIP", "EXTRACT", "CONVERT", "ENCRYPT",
// "DECRYPT", "SPLIT", "MERGE" and "EMAIL", in any case. A start with one of
// them as argument 1 runs that work without a window (and without a display),
// never in an instance that already runs.
//
// Here too: the table of the words (each word's names, its options and
// their kinds, its handler), the one parser that reads a word's options as
// the table says, the usage text made from the table, the lines the words
// print, and the process's exit status after a word.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "foundation/text/LString.h"
#include "foundation/text/LStringList.h"

// True when the argument is one of the words.
bool LIsCommandWord(const char* argument);

// True when argument 1 of the kept command line is one of the words.
bool LStartsWithCommandWord();

// True for the arguments that must run in this process rather than be handed
// to a running instance: a command word, "-extract", "-extractip",
// "-compress" or "-add" as argument 1.
bool LMustRunInThisProcess(char** argv, int argc);

// ---- The option parser (options compared without regard to case) ----

// The argument after the first argument equal to the option (an option in
// the last place counts as absent); false, and out empty, when there is none.
bool GetOptionValue(char** argv, int argc, const char* option, LShortString& out);
// The arguments after the first argument equal to the option, up to the end
// or the first argument that begins with '-'; false, and list empty, when
// the option is absent.
bool GetOptionValues(char** argv, int argc, const char* option, LStringList& list);
// The third character of the first argument that is three characters long
// with 'c' or 'C' as its second ("-cx" gives 'x'); 'n' when there is none.
char GetCompressionOption(char** argv, int argc);
// True when any argument equals the option.
bool HasOption(char** argv, int argc, const char* option);

// Path options are taken relative to the working folder: the path made
// absolute in place (an empty path stays empty).
void LMakeOptionPathAbsolute(LShortString& path);
void LMakeOptionPathsAbsolute(LStringList& paths);

// ---- The table of the words ----

// What an option takes.
enum class LWordOptionKind {
    Flag,    // present or not, anywhere ("-o")
    Value,   // the one argument after it (GetOptionValue)
    Values,  // the arguments after it up to the next option (GetOptionValues)
    Level,   // the compression letter of "-cx" ... "-ct" (GetCompressionOption)
};

struct LWordOption {
    const char* name;  // "-a"; "-c" for the compression letter
    LWordOptionKind kind;
    bool isPath;          // taken relative to the working folder
    bool required;        // the word does nothing without a value of it
    const char* meaning;  // its words in the usage text and README
};

// A compression letter of a Level option: its menu command and the
// archive's level.
struct LWordLevel {
    char letter;
    const char* command;
    char level;
    const char* meaning;
};
// The letters of "-c?" in order; a letter not among them means "n".
std::span<const LWordLevel> LCommandWordLevels();
const LWordLevel& LCommandWordLevel(char letter);

// A word's options as read from its arguments.
class LWordOptions {
public:
    // Whether a Flag is given (or a Value or Values option is there).
    bool Has(const char* name) const;
    // The values of a Values option, or the one value of a Value option
    // (none when absent).
    const LStringList& Values(const char* name) const;
    // The first value ("" when there is none).
    const char* Value(const char* name) const;
    // The compression letter ('n' without one).
    char Level() const { return level_; }

private:
    friend LWordOptions LParseWordOptions(char** argv, int argc, std::span<const LWordOption> options);
    struct Read {
        const char* name;
        bool present;
        LStringList values;
    };
    const Read* Find(const char* name) const;
    std::vector<Read> read_;
    char level_ = 'n';
};

// Reads the options of the table from the arguments (paths made absolute).
LWordOptions LParseWordOptions(char** argv, int argc, std::span<const LWordOption> options);

struct LCommandWord {
    // The word and the other name it answers to (or null): "UNZIP" and
    // "EXTRACT" do the same; "DECRYPT" is ENCRYPT's other way.
    const char* names[2];
    std::span<const LWordOption> options;
    // Runs the word with its options; nameIndex is that of the name given.
    void (*run)(const LWordOptions& options, int nameIndex);
};

// Every word, in the order of the usage text.
std::span<const LCommandWord> LCommandWordTable();
// The word the argument names (in any case), or null; nameIndex (when
// given) gets the index of the name.
const LCommandWord* LFindCommandWord(const char* argument, int* nameIndex = nullptr);
// "Usage: tessary UNZIP|EXTRACT -a archives -d target folders [-p passwords] ..."
std::string LCommandWordUsage(const LCommandWord& word);
// The word's names and options as rows of README's table of the words:
// "| `UNZIP`, `EXTRACT` | `-a` archives, ... |".
std::string LCommandWordReadmeRow(const LCommandWord& word);
// When a required option of the word has no value: the refusal's text
// ("UNZIP needs -a and -d.") and the usage line, for the name given; empty
// when every required option has one.
std::string LMissingWordOptions(const LCommandWord& word, int nameIndex, const LWordOptions& options);

// ---- What a word prints and how the process ends ----

// Formats like printf and writes the text and a line end to standard output
// at once (a script reading the lines sees each as it happens).
void LConsolePrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// How a word ended, as the process's exit status.
enum class LCommandWordStatus : int {
    Done = 0,     // every archive of the word was done
    Failed = 1,   // an archive failed or was skipped, or the word stopped early
    Usage = 2,    // an unknown word or options missing: nothing was done
};

// Notes how (part of) a word ended; the worst noted status stays.
void LNoteCommandWordStatus(LCommandWordStatus status);
// The exit status for the notes so far (0 without any).
int LCommandWordExitStatus();
// Forgets the notes (before a word runs).
void LResetCommandWordStatus();
