#pragma once
// What an extraction could not extract, for its message: the first problem's
// text, and how many more there were (one archive may refuse thousands of
// entries).

#include <cstddef>
#include <string>

#include "foundation/text/LString.h"

class LExtractProblems {
public:
    void Add(const char* text) {
        if (count_++ == 0) first_ = text != nullptr ? text : "";
    }
    bool Any() const { return count_ > 0; }
    std::size_t Count() const { return count_; }
    // The first text, then " (N more items were not extracted.)" when there
    // were more.
    std::string Text() const {
        std::string text = first_;
        if (count_ > 1) {
            LString more;
            more.Format(" (%lu more items were not extracted.)", static_cast<unsigned long>(count_ - 1));
            text += more.c_str();
        }
        return text;
    }

private:
    std::string first_;
    std::size_t count_ = 0;
};
