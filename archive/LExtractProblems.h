#pragma once
// What an operation could not extract (or list), for its message: one archive
// may refuse thousands of entries, while the main window's error text holds
// 4,095 bytes.
//
// Text() gives the first problem's text and how many more there were.
// Summary() keeps the first problem's whole text and then names as many of
// the other entries as fit ("... Also not extracted: "b", "c" and 12 more."),
// for engines that know the name of each entry they left out. Given a
// progress interface, each problem is also reported there as it comes.

#include <cstddef>
#include <string>
#include <vector>

#include "foundation/text/LString.h"
#include "foundation/threads/LWaitable.h"

// An entry's name as a text shows it: whole when it fits the width (even a
// one-character name, which the status line's shortening leaves out),
// otherwise shortened in the middle.
std::string LEntryNameShown(const std::string& name, std::size_t width);

// What Summary() puts between the first problem and the other entries' names.
inline constexpr const char kLExtractOthersLead[] = " Also not extracted: ";

class LExtractProblems {
public:
    LExtractProblems() = default;
    explicit LExtractProblems(LWaitable& progress) : progress_(&progress) {}

    // One problem, told by its text alone.
    void Add(const char* text) { Add(std::string(), text != nullptr ? text : ""); }
    // One problem: the entry's name ("" for one of the archive as a whole)
    // and the whole text.
    void Add(const std::string& name, const std::string& text);
    // Adds the other's problems after these.
    void Append(const LExtractProblems& other);
    bool Any() const { return !texts_.empty(); }
    std::size_t Count() const { return texts_.size(); }

    // The first text, then " (N more items were not extracted.)" when there
    // were more.
    std::string Text() const;
    // The first text, then othersLead (" Also not extracted: ") and the names
    // of the other entries, as far as they fit in `capacity` bytes.
    std::string Summary(const char* othersLead, std::size_t capacity = kLShortStringSize - 1) const;

private:
    LWaitable* progress_ = nullptr;
    std::vector<std::string> names_;
    std::vector<std::string> texts_;
};
