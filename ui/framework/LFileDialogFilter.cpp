/*
 * Turns a file-type filter into flat lists and answers which extensions a pop-up entry allows. The
 * parser puts the extensions of all groups into one list and keeps the indices where groups begin,
 * so a group's end has to be found from the groups after it. The control takes over those lists,
 * and its constructor applies the default group at once, so the allowed types are set before the
 * user selects anything.
 */
#include "ui/framework/LFileDialogFilter.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "foundation/text/LUtf.h"

namespace {

constexpr std::size_t kExtensionLimit = 259;

}  // namespace

void LParseFileDialogFilter(std::vector<std::string>* fileTypes, std::vector<int>* typeIndices,
                            std::vector<std::string>* groupNames, const char* defaultExtension,
                            std::int32_t* defaultGroup, double* widest, const char* filter,
                            const LTextMeasure& measure) {
    if (!filter || !*filter) return;
    *widest = 0;
    const char* wanted = defaultExtension ? defaultExtension : "";
    if (*wanted == '.') ++wanted;
    std::int32_t group = 1;
    for (const char* name = filter; *name; ++group) {
        const char* patterns = name + std::strlen(name) + 1;
        if (!*patterns) break;
        groupNames->emplace_back(name);
        if (measure) *widest = std::max(*widest, measure(name));
        bool first = true;
        for (const char* at = std::strstr(patterns, "*."); at; at = std::strstr(at, "*.")) {
            at += 2;
            const char* end = std::strchr(at, ';');
            std::size_t length = end ? static_cast<std::size_t>(end - at) : std::strlen(at);
            length = Utf8CutLength(at, length, kExtensionLimit);
            const std::string extension(at, length);
            if (extension != "*") {
                if (*defaultGroup < 1 && *wanted && strcasecmp(extension.c_str(), wanted) == 0) *defaultGroup = group;
                // Taken before the push, the list's size is the index the extension is about to
                // get.
                if (first && typeIndices) typeIndices->push_back(static_cast<int>(fileTypes->size()));
                fileTypes->push_back(extension);
            } else if (first && typeIndices) {
                typeIndices->push_back(-1);
            }
            first = false;
        }
        name = patterns + std::strlen(patterns) + 1;
    }
}

LSavePanelFileTypesControl::LSavePanelFileTypesControl(std::vector<std::string> groupNames,
                                                       std::vector<std::string> fileTypes,
                                                       std::vector<int> typeIndices, std::int32_t defaultGroup,
                                                       double widest, bool isSavePanel)
    : groupNames_(std::move(groupNames)),
      fileTypes_(std::move(fileTypes)),
      typeIndices_(std::move(typeIndices)),
      widest_(widest),
      isSavePanel_(isSavePanel) {
    // Read from the members, as the parameters have been moved from. A filter with only "*.*"
    // yields no extension and so gives an invalid control.
    valid_ = !groupNames_.empty() && !fileTypes_.empty() && !typeIndices_.empty();
    if (!valid_) return;
    const int last = static_cast<int>(groupNames_.size());
    // The number from 1 becomes an entry from 0: with three groups, 0 gives entry 0, 2 gives entry
    // 1 and 9 gives entry 2.
    HandleSelection(std::clamp(defaultGroup > 0 ? defaultGroup : 1, 1, last) - 1);
}

std::vector<std::string> LSavePanelFileTypesControl::TypesOfItem(int item) const {
    if (item < 0 || static_cast<std::size_t>(item) >= typeIndices_.size()) return {};
    const int start = typeIndices_[static_cast<std::size_t>(item)];
    if (start < 0 || static_cast<std::size_t>(start) >= fileTypes_.size()) return {};
    // The group's types end where the next group with types of its own
    // begins; a group for every file ("*.*") in between owns none.
    int end = static_cast<int>(fileTypes_.size());
    // With zip and rar in the first group, "*.*" in the second and txt in the third, the indices
    // are 0, -1 and 2. Entry 0 skips the -1 and ends at 2, giving zip and rar; entry 2 finds no
    // later group and runs to the end of the list.
    for (std::size_t next = static_cast<std::size_t>(item) + 1; next < typeIndices_.size(); ++next) {
        if (typeIndices_[next] != -1) {
            end = std::clamp(typeIndices_[next], start, end);
            break;
        }
    }
    return std::vector<std::string>(fileTypes_.begin() + start, fileTypes_.begin() + end);
}

void LSavePanelFileTypesControl::HandleSelection(int item) {
    selectedGroup_ = item + 1;
    allowed_ = TypesOfItem(item);
}
