#pragma once
// Splits a command line into arguments: blanks separate them, double quotes
// group (the quotes are not kept) and a backslash before a space gives a space.

#include <cstdint>

#include "foundation/text/LString.h"

class LArgumentSplitter {
public:
    const char* cursor = "";
    LStringLongTemplate<char> argument;  // the argument read last

    LArgumentSplitter() = default;
    explicit LArgumentSplitter(const char* commandLine) : cursor(commandLine ? commandLine : "") {}

    // Reads the next argument into `argument`; answers true when it is not empty.
    bool Next();
    // Reads the program's own name, then answers how many further arguments follow.
    int CountArguments();
};
