#pragma once
// The entries an operation left out, and the one text that sums them up.
//
// An archive may refuse thousands of entries, while the main window's error
// text holds 259 bytes. The summary keeps the first problem's whole text and
// then names as many of the other entries as fit ("... Also not extracted:
// "b", "c" and 12 more."); every text stays available, in order, for the
// progress sink's list of errors.

#include <cstddef>
#include <string>
#include <vector>

#include "foundation/text/LString.h"

// An entry's name as a text shows it: whole when it fits the width (even a
// one-character name, which the status line's shortening leaves out),
// otherwise shortened in the middle.
std::string LEntryNameShown(const std::string& name, std::size_t width);

class LEntryProblems {
public:
    // One problem: the entry's name ("" for one of the archive as a whole)
    // and the whole text.
    void Add(const std::string& name, const std::string& text);
    // Adds the other's problems after these.
    void Append(const LEntryProblems& other);
    bool Any() const { return !texts_.empty(); }
    std::size_t Count() const { return texts_.size(); }
    const std::vector<std::string>& Texts() const { return texts_; }

    // The first text, then othersLead (" Also not extracted: ") and the names
    // of the other entries, as far as they fit in `capacity` bytes.
    std::string Summary(const char* othersLead, std::size_t capacity = kLShortStringSize - 1) const;

private:
    std::vector<std::string> names_;
    std::vector<std::string> texts_;
};
