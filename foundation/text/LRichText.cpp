/*
 * Flattens a rich document to plain text and brings its runs into a compact form.
 */
#include "foundation/text/LRichText.h"

std::string LRichDocument::PlainText() const {
    std::string text;
    for (std::size_t i = 0; i < paragraphs.size(); ++i) {
        if (i > 0) text += '\n';
        for (const LRichRun& run : paragraphs[i].runs) text += run.text;
    }
    return text;
}

void LRichDocument::Normalize() {
    if (paragraphs.empty()) paragraphs.emplace_back();
    for (LRichParagraph& paragraph : paragraphs) {
        std::vector<LRichRun> joined;
        for (LRichRun& run : paragraph.runs) {
            // Empty runs go first, so that equal styles on both sides of one can still join: bold
            // "a", plain "", bold "b" becomes a single bold "ab".
            if (run.text.empty()) continue;
            if (!joined.empty() && joined.back().style == run.style) {
                joined.back().text += run.text;
            } else {
                joined.push_back(std::move(run));
            }
        }
        paragraph.runs = std::move(joined);
    }
}
