/*
 * Turns a typed file name into a numeric problem code, and the code into the text the user sees.
 */
#include "foundation/files/LFileName.h"

#include <cstring>

int LFileNameProblem(const char* name) {
    if (!name || !*name) return 1;
    if (std::strlen(name) > 255) return 2;  // the system's longest name
    if (name[0] == '.') return 4;
    // Bytes are compared as unsigned: where char is signed, a UTF-8 byte such as 0xC3 would be
    // negative, fall below 32 and be refused as a control character.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) {
        if (*p < 32) return 5;
        if (*p == ':' || *p == '\\' || *p == '/') return 6;
    }
    return 0;
}

const char* LFileNameProblemText(int code) {
    switch (code) {
    case 1: return "File name is blank. Please provide a file name.";
    case 2: return "File name may not be more than 255 bytes long";
    case 4: return "File name may not start with a period";
    case 5: return "File name may not contain control characters";
    case 6: return "File name may not contain characters : / \\";
    default: return "Invalid file name";
    }
}

bool LCheckFileName(const char* name, LShortString* message) {
    if (message) message->text[0] = 0;
    int code = LFileNameProblem(name);
    if (code == 0) return true;
    if (message) *message = LFileNameProblemText(code);
    return false;
}
