/*
 * Builds one refusal text in the constructor, hands it to the read-only base, and answers the
 * listing, extracting and opening calls through that base's refusal helpers.
 */
#include "archive/LUnavailableArchive.h"

#include <string>

namespace {

// A null name gives "These archives are not supported yet."
std::string NotSupportedText(const char* formatName) {
    return std::string(formatName ? formatName : "These") + " archives are not supported yet.";
}

}  // namespace

// The base is built first, so RefusalText() can already be copied into errorText here.
LUnavailableArchive::LUnavailableArchive(const char* formatName) : LReadOnlyArchive(NotSupportedText(formatName)) {
    ready = false;
    errorText.Set(std::string_view(RefusalText()));
}

LArchiveResult LUnavailableArchive::ExtractFiles(const char*, const char*, const LStringList*, const LExtractOptions&) {
    return RefuseResult();
}
LArchiveResult LUnavailableArchive::ExtractAll(const char*, const char*, const LExtractOptions&) {
    return RefuseResult();
}
LArchiveResult LUnavailableArchive::ReadContents(const char*, void*) { return RefuseResult(); }
int LUnavailableArchive::OpenItem(LArchiveItem*, void*) {
    Refuse();
    return 1;
}
