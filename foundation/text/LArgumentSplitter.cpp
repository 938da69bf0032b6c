/*
 * Walks a command line with one cursor, and each call to Next moves it past one argument.
 */
#include "foundation/text/LArgumentSplitter.h"

bool LArgumentSplitter::Next() {
    argument.Empty();
    while (*cursor && static_cast<unsigned char>(*cursor) <= 32) ++cursor;
    bool quoted = false;
    while (*cursor) {
        char c = *cursor;
        if (c == '"') {
            ++cursor;
            // A closing quote ends the argument even without a blank after it: a"b c"d gives ab c,
            // then d.
            if (quoted) break;  // the closing quote ends the argument
            quoted = true;
            continue;
        }
        if (c == ' ' && !quoted) {
            ++cursor;
            break;
        }
        if (c == '\\' && cursor[1] == ' ') {
            argument.AppendChar(' ');
            cursor += 2;
            continue;
        }
        argument.AppendChar(c);
        ++cursor;
    }
    return argument.length > 0;
}

// Counting uses up the line, since it moves the same cursor.
int LArgumentSplitter::CountArguments() {
    Next();
    int count = 0;
    while (Next()) ++count;
    return count;
}
