/*
 * The pointer overload copies its text, taking null as empty, and hands the copy to the in-place
 * overload.
 */
#include "foundation/text/LTrimSpaces.h"

void LTrimSpaces(std::string& text) {
    const std::size_t last = text.find_last_not_of(' ');
    if (last == std::string::npos) {
        text.clear();
        return;
    }
    text.erase(last + 1);
    text.erase(0, text.find_first_not_of(' '));
}

std::string LTrimSpaces(const char* text) {
    std::string trimmed = text ? text : "";
    LTrimSpaces(trimmed);
    return trimmed;
}
