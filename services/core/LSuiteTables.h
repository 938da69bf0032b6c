#pragma once
// The program suite's catalogue: the tasks the maker's programs perform,
// grouped by tab, and the programs themselves. Constant product data.

#include <cstddef>
#include <cstdint>

struct LSuiteTask {
    const char* tab;        // "Popular", "Audio", ...
    const char* shortName;  // the program's short name (compared without case)
    const char* task;       // "Edit audio recordings"
};

struct LSuiteProgram {
    const char* shortName;
    const char* fullName;
    const char* installerName;
    const char* webWord;  // a leading '+' selects the maker's main web host
    std::int32_t rank;    // higher first inside a panel; 0 no rank
    const char* description;
};

inline constexpr std::size_t kLSuiteTaskCount = 62;
inline constexpr std::size_t kLSuiteProgramCount = 34;
// This program's own short name in the tables.
inline constexpr const char kLSuiteOwnProgram[] = "Tessary";
// The tab the main window opens the suite on.
inline constexpr const char kLSuiteDefaultTab[] = "Converters";

extern const LSuiteTask kLSuiteTasks[kLSuiteTaskCount];
extern const LSuiteProgram kLSuitePrograms[kLSuiteProgramCount];

// The program row of a short name (without case); null when there is none.
const LSuiteProgram* LFindSuiteProgram(const char* shortName);
