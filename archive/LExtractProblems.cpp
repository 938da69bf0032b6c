/*
 * Keeps each problem as an entry name and a text at the same index of two lists, and builds the
 * one message shown for them. Text() uses only the first text and a count, while Summary() spends
 * the remaining room on names.
 */
#include "archive/LExtractProblems.h"

#include "archive/LArchiveNameHelpers.h"

namespace {

// Long names are shortened in the middle, so that more of them fit.
constexpr std::size_t kNameWidth = 60;

}  // namespace

std::string LEntryNameShown(const std::string& name, std::size_t width) {
    if (name.size() <= width) return name;
    LShortString shown;
    LShortenPathMiddle(shown, name.c_str(), width);
    return shown.c_str();
}

void LExtractProblems::Add(const std::string& name, const std::string& text) {
    if (progress_ != nullptr) progress_->ReportError(text.c_str());
    names_.push_back(name);
    texts_.push_back(text);
}

// Nothing is reported to progress_ here; only Add() does that.
void LExtractProblems::Append(const LExtractProblems& other) {
    names_.insert(names_.end(), other.names_.begin(), other.names_.end());
    texts_.insert(texts_.end(), other.texts_.begin(), other.texts_.end());
}

std::string LExtractProblems::Text() const {
    if (texts_.empty()) return std::string();
    std::string text = texts_.front();
    if (texts_.size() > 1) {
        LString more;
        more.Format(" (%lu more items were not extracted.)", static_cast<unsigned long>(texts_.size() - 1));
        text += more.c_str();
    }
    return text;
}

std::string LExtractProblems::Summary(const char* othersLead, std::size_t capacity) const {
    if (texts_.empty()) return std::string();
    std::string summary = texts_.front();
    std::vector<std::string> others;
    // Starts at 1 because the first text already stands whole in the summary. Problems without a
    // name are neither listed nor counted in "more".
    for (std::size_t i = 1; i < names_.size(); ++i)
        if (!names_[i].empty()) others.push_back(names_[i]);
    if (others.empty()) return summary;
    summary += othersLead;
    for (std::size_t i = 0; i < others.size(); ++i) {
        const std::string quoted = (i > 0 ? ", \"" : "\"") + LEntryNameShown(others[i], kNameWidth) + "\"";
        // Room must stay for the count of the names left out after this one.
        const std::string rest = " and " + std::to_string(others.size() - i - 1) + " more.";
        // The last name needs only the closing period. An earlier one needs space for the count
        // that would follow it if the next name does not fit.
        const std::size_t tail = i + 1 < others.size() ? rest.size() : 1;
        if (summary.size() + quoted.size() + tail > capacity) {
            // With others b, c and d, stopping at c gives "b" and 2 more, and stopping at b gives
            // 3 more straight after the lead.
            summary += (i > 0 ? " and " : "") + std::to_string(others.size() - i) + " more.";
            return summary;
        }
        summary += quoted;
    }
    return summary + ".";
}
