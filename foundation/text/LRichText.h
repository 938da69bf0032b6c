#pragma once
// A formatted text as the rich edit view exchanges it with RTF documents:
// paragraphs of runs, each run one stretch of UTF-8 text with one character
// style. Sizes and indents are in points.
//
// Text of a run holds no paragraph separator; a tab is '\t' and a line break
// inside a paragraph is U+2028. A document has at least one paragraph; N
// paragraphs stand for a text with N - 1 paragraph breaks, so the text "a\n"
// is the two paragraphs "a" and "".

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct LRichColor {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    bool operator==(const LRichColor&) const = default;
};

struct LRichCharStyle {
    std::string family;                    // empty: the document's default font
    double size = 12;                      // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    std::optional<LRichColor> color;       // none: the default text colour
    std::optional<LRichColor> background;  // none: no background
    bool operator==(const LRichCharStyle&) const = default;
};

// Paragraph alignment; kUnset: the paragraph has no alignment of its own.
enum class LRichAlignment { kUnset, kLeft, kCentre, kRight, kJustified };

struct LRichParagraphStyle {
    LRichAlignment alignment = LRichAlignment::kUnset;
    double firstLineIndent = 0;  // points, may be negative
    double spaceBefore = 0;
    double spaceAfter = 0;
    bool operator==(const LRichParagraphStyle&) const = default;
};

struct LRichRun {
    std::string text;
    LRichCharStyle style;
    bool operator==(const LRichRun&) const = default;
};

struct LRichParagraph {
    LRichParagraphStyle style;
    std::vector<LRichRun> runs;
    bool operator==(const LRichParagraph&) const = default;
};

struct LRichDocument {
    std::vector<LRichParagraph> paragraphs{LRichParagraph{}};
    bool operator==(const LRichDocument&) const = default;

    // The plain text: the runs' texts, paragraphs joined with '\n'.
    std::string PlainText() const;
    // Joins neighbouring runs of one style and drops empty runs.
    void Normalize();
};
