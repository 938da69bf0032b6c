#pragma once
// The file-type filter of the open and save panels and the choice of types
// behind the panels' type pop-up.
//
// A filter is a sequence of pairs of zero-terminated UTF-8 texts, a group
// name and its pattern list, ended by an empty text (two zero bytes in a
// row). A pattern list holds patterns "*.ext" separated by ";"; "*.*" means
// every file. Example: "Archive Files\0*.zip;*.rar\0All Files\0*.*\0\0".

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Measures a group name (width in the system font); may be empty.
using LTextMeasure = std::function<double(const char* text)>;

// Parses the filter pair by pair until an empty group name or pattern list.
// Every group name is appended to groupNames and its width raises *widest;
// every extension other than "*" (without "*.", at most 4,095 bytes) is
// appended to fileTypes; per group, typeIndices (when given) receives the
// index in fileTypes of its first extension, or -1 when its first pattern is
// "*.*". While *defaultGroup is below 1 it becomes the number (from 1) of the
// first group holding the default extension (compared without its leading
// "." and without regard to case). A null or empty filter changes nothing;
// otherwise *widest starts at 0.
void LParseFileDialogFilter(std::vector<std::string>* fileTypes, std::vector<int>* typeIndices,
                            std::vector<std::string>* groupNames, const char* defaultExtension,
                            std::int32_t* defaultGroup, double* widest, const char* filter,
                            const LTextMeasure& measure = {});

// The panel's type pop-up: one entry per group; choosing one sets the types
// the panel allows.
class LSavePanelFileTypesControl {
public:
    // Invalid when any of the three lists is empty. The default group counts
    // from 1 (values below 1 give 1); it is selected and applied at once.
    LSavePanelFileTypesControl(std::vector<std::string> groupNames, std::vector<std::string> fileTypes,
                               std::vector<int> typeIndices, std::int32_t defaultGroup, double widest,
                               bool isSavePanel);

    bool IsValid() const { return valid_; }
    // "Format:" beside a save panel's pop-up, "Enable:" beside an open panel's.
    const char* Label() const { return isSavePanel_ ? "Format:" : "Enable:"; }
    const std::vector<std::string>& GroupNames() const { return groupNames_; }
    double WidestGroupName() const { return widest_; }

    // Applies pop-up entry `item` (from 0).
    void HandleSelection(int item);
    // The selected group, from 1.
    std::int32_t GetSelectedGroup() const { return selectedGroup_; }
    // The types the panel allows now; empty: every type.
    const std::vector<std::string>& AllowedTypes() const { return allowed_; }
    // The types entry `item` allows; empty: every type.
    std::vector<std::string> TypesOfItem(int item) const;

private:
    std::vector<std::string> groupNames_;
    std::vector<std::string> fileTypes_;
    std::vector<int> typeIndices_;
    std::int32_t selectedGroup_ = 1;
    double widest_ = 0;
    bool isSavePanel_ = false;
    bool valid_ = false;
    std::vector<std::string> allowed_;
};
