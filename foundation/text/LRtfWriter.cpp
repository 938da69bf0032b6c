/*
 * Turns a rich text document into one RTF string. A first walk over the runs gathers font families
 * and colours into two tables, which are written as the header. A second walk writes the
 * paragraphs and names fonts and colours by their place in those tables, so the tables must be
 * complete before the header goes out. Text passes through an escaper that leaves only plain ASCII
 * in the output.
 */
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/text/LRtf.h"
#include "foundation/text/LUtf.h"

namespace {

// The longest 64-bit value takes 20 characters with its sign, so the buffer suffices.
// std::to_chars writes no terminator, hence the append up to its end pointer.
void AppendNumber(std::string* out, std::int64_t value) {
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    out->append(buffer, end);
}

// Points in units of 1/20 point (twips) or half points, rounded.
std::int64_t Scaled(double points, double factor) { return std::llround(points * factor); }

// RTF reads this number as signed 16-bit, so units above 32767 come out negative: U+FF01 is
// written as -255. The question mark is the single fallback character announced by uc1 in the
// header.
void AppendUnicode(std::string* out, char32_t unit) {
    *out += "\\u";
    AppendNumber(out, static_cast<std::int16_t>(static_cast<std::uint16_t>(unit)));
    *out += '?';
}

// Text as RTF: ASCII printable characters as they are, the rest escaped.
void AppendText(std::string* out, const std::string& text) {
    // The decoder moves the index past the character it read, so the loop has no step of its own.
    for (std::size_t at = 0; at < text.size();) {
        const char32_t c = Utf8DecodeNext(text.c_str(), &at);
        if (c == '\\' || c == '{' || c == '}') {
            *out += '\\';
            *out += static_cast<char>(c);
        } else if (c == '\t') {
            *out += "\\tab ";
        } else if (c == 0x2028 || c == '\n' || c == '\r') {
            *out += "\\line ";
        } else if (c >= 0x20 && c < 0x7F) {
            *out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            // Other control characters have no place in the text.
        } else if (c <= 0xFFFF) {
            AppendUnicode(out, c);
        } else {
            // Characters above U+FFFF become a surrogate pair: U+1F600 gives v = 0xF600, written
            // as 0xD83D and 0xDE00.
            const char32_t v = c - 0x10000;
            AppendUnicode(out, 0xD800 + (v >> 10));
            AppendUnicode(out, 0xDC00 + (v & 0x3FF));
        }
    }
}

// Linear search that adds the value when it is absent, so duplicates share one entry. In the
// second walk each value is already there and the tables no longer grow.
template <typename T>
int IndexOf(std::vector<T>* table, const T& value) {
    for (std::size_t i = 0; i < table->size(); ++i) {
        if ((*table)[i] == value) return static_cast<int>(i);
    }
    table->push_back(value);
    return static_cast<int>(table->size() - 1);
}

}  // namespace

std::string LRtfWrite(const LRichDocument& document) {
    std::vector<std::string> fonts;
    std::vector<LRichColor> colors;
    for (const LRichParagraph& paragraph : document.paragraphs) {
        for (const LRichRun& run : paragraph.runs) {
            if (!run.style.family.empty()) IndexOf(&fonts, run.style.family);
            if (run.style.color) IndexOf(&colors, *run.style.color);
            if (run.style.background) IndexOf(&colors, *run.style.background);
        }
    }

    std::string out = "{\\rtf1\\ansi\\ansicpg1252\\uc1\\deff0\n{\\fonttbl";
    for (std::size_t i = 0; i < fonts.size(); ++i) {
        out += "{\\f";
        AppendNumber(&out, static_cast<std::int64_t>(i));
        out += "\\fnil\\fcharset0 ";
        AppendText(&out, fonts[i]);
        out += ";}";
    }
    // Colour 0 is the automatic colour; table entries count from 1.
    out += "}\n{\\colortbl;";
    for (const LRichColor& color : colors) {
        out += "\\red";
        AppendNumber(&out, color.red);
        out += "\\green";
        AppendNumber(&out, color.green);
        out += "\\blue";
        AppendNumber(&out, color.blue);
        out += ';';
    }
    out += "}\n";

    for (std::size_t p = 0; p < document.paragraphs.size(); ++p) {
        const LRichParagraph& paragraph = document.paragraphs[p];
        const LRichParagraphStyle& style = paragraph.style;
        // Resets the paragraph formatting, which would otherwise carry over from the paragraph
        // before.
        out += "\\pard";
        switch (style.alignment) {
            case LRichAlignment::kUnset: break;
            case LRichAlignment::kLeft: out += "\\ql"; break;
            case LRichAlignment::kCentre: out += "\\qc"; break;
            case LRichAlignment::kRight: out += "\\qr"; break;
            case LRichAlignment::kJustified: out += "\\qj"; break;
        }
        const std::pair<const char*, double> spacings[] = {
            {"\\fi", style.firstLineIndent}, {"\\sb", style.spaceBefore}, {"\\sa", style.spaceAfter}};
        for (const auto& [word, points] : spacings) {
            // The test is on the rounded twips: 0.02 points scale to 0.4, round to 0 and are left
            // out, as zero is the default after the reset.
            if (Scaled(points, 20) == 0) continue;
            out += word;
            AppendNumber(&out, Scaled(points, 20));
        }
        out += ' ';
        for (const LRichRun& run : paragraph.runs) {
            const LRichCharStyle& s = run.style;
            // Resets the character formatting, so a run states only what it sets and inherits no
            // bold or colour from its neighbour.
            out += "\\plain";
            if (!s.family.empty()) {
                out += "\\f";
                AppendNumber(&out, IndexOf(&fonts, s.family));
            }
            out += "\\fs";
            // Sizes are in half points, 10.5 becoming 21; a size of zero or less is written as 1.
            AppendNumber(&out, std::max<std::int64_t>(1, Scaled(s.size, 2)));
            if (s.bold) out += "\\b";
            if (s.italic) out += "\\i";
            if (s.underline) out += "\\ul";
            if (s.strikeOut) out += "\\strike";
            if (s.color) {
                out += "\\cf";
                AppendNumber(&out, IndexOf(&colors, *s.color) + 1);
            }
            if (s.background) {
                out += "\\cb";
                AppendNumber(&out, IndexOf(&colors, *s.background) + 1);
            }
            // The space ends the last control word and is not shown; without it, text starting
            // with a digit would be read as part of that word.
            out += ' ';
            AppendText(&out, run.text);
        }
        // The mark separates paragraphs, so none follows the last one.
        if (p + 1 < document.paragraphs.size()) out += "\\par\n";
    }
    out += "}\n";
    return out;
}
