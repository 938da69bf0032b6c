#pragma once
// Reads the comma-separated fields of one line of text.

#include "foundation/text/LString.h"

class LCsvReader {
public:
    const char* cursor = "";
    LStringLongTemplate<char> field;  // the field read last
    bool atEnd = false;

    LCsvReader() = default;
    explicit LCsvReader(const char* line) : cursor(line ? line : "") {}

    // Reads the next field into `field`. A quoted field runs to the closing
    // quote, a doubled quote inside giving one quote, and what follows it up to
    // the next comma is skipped; an unquoted field runs to the next comma with
    // trailing blanks cut. At the end of the text the field is empty, atEnd is
    // set and the answer is false.
    bool NextField();
};
