/*
 * Reads one comma-separated field per call, moving a cursor along the line and past the comma, so
 * that the next call starts at the following field.
 */
#include "foundation/text/LCsvReader.h"

#include "foundation/text/LTextCopy.h"

namespace {
void SkipBlanks(const char** cursor) {
    while (**cursor && static_cast<unsigned char>(**cursor) < 33) ++*cursor;
}
}  // namespace

bool LCsvReader::NextField() {
    SkipBlanks(&cursor);
    if (!*cursor) {
        field.Empty();
        atEnd = true;
        return false;
    }
    if (*cursor == '"') {
        ++cursor;
        cursor += LCopyUntilChar(cursor, '"', &field);
        // A doubled quote stands for one quote; the copy goes on after it.
        LStringLongTemplate<char> more;
        // For "a""b" the first copy gives a, the doubled quote adds one quote, and the second copy
        // adds b, which makes a"b.
        while (cursor[0] == '"' && cursor[1] == '"') {
            cursor += 2;
            field.AppendChar('"');
            cursor += LCopyUntilChar(cursor, '"', &more);
            field.Append(more);
        }
        if (*cursor == '"') ++cursor;
        while (*cursor && *cursor != ',') ++cursor;
        if (*cursor == ',') ++cursor;
    } else {
        cursor += LCopyUntilChar(cursor, ',', &field);
        // Trailing blanks are cut in unquoted fields only; a quoted field keeps its own.
        while (field.length > 0 && static_cast<unsigned char>(field.data[field.length - 1]) < 33)
            field.data[--field.length] = 0;
        if (*cursor == ',') ++cursor;
    }
    SkipBlanks(&cursor);
    return true;
}
