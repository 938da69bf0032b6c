/*
 * Stores one refusal text at construction and puts it in errorText at each refused change; without
 * a format name it reads "These archives cannot be changed."
 */
#include "archive/LReadOnlyArchive.h"

#include <utility>

LReadOnlyArchive::LReadOnlyArchive(std::string refusal) : refusal_(std::move(refusal)) { editable = false; }

std::string LReadOnlyArchive::ReadOnlyRefusal(const char* formatName) {
    return std::string(formatName && *formatName ? formatName : "These") + " archives cannot be changed.";
}

bool LReadOnlyArchive::Refuse() {
    errorText.Set(std::string_view(refusal_));
    return false;
}
