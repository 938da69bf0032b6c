/*
 * Parses RTF in one pass over the bytes and builds a document of paragraphs and styled runs. Read
 * splits the input into braces, control sequences and text; control words change the current group
 * state, and AddText sends text to the font table, the colour table or the last paragraph,
 * depending on that state. An opening brace saves the state and a closing one restores it. Bytes
 * of 0x80 and above and \'hh codes collect in a buffer that must be flushed before other text is
 * added or the formatting changes, or they would land in the wrong place or style.
 */
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/text/LNumberText.h"
#include "foundation/text/LRtf.h"
#include "foundation/text/LString.h"
#include "foundation/text/LUtf.h"

namespace {

// Where the text of the current group goes. Nested groups inherit it with the copied state, so
// everything inside a skipped group is skipped too.
enum class Destination { kBody, kFontTable, kColorTable, kSkip };

// What a group carries and restores at its end.
struct GroupState {
    Destination destination = Destination::kBody;
    int font = -1;  // -1: the default font
    double size = 12;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    int color = 0;  // colour table indices; 0 is the automatic colour
    int background = 0;
    int unicodeSkip = 1;
    LRichParagraphStyle paragraph;

    // The effect of \plain: character formatting goes back to its defaults, while destination,
    // fallback count and paragraph style stay.
    void ResetCharacter() {
        font = -1;
        size = 12;
        bold = italic = underline = strikeOut = false;
        color = background = 0;
    }
};

// Destinations whose text is not part of the document.
constexpr const char* kSkippedDestinations[] = {
    "info", "stylesheet", "pict", "shppict", "nonshppict", "shp", "object", "header", "headerl", "headerr",
    "headerf", "footer", "footerl", "footerr", "footerf", "footnote", "annotation", "listtable",
    "listoverridetable", "revtbl", "rsidtbl", "filetbl", "fldinst", "themedata", "colorschememapping",
    "latentstyles", "datastore", "xmlnstbl", "generator", "pgdsctbl", "bkmkstart", "bkmkend", "txe", "xe", "tc",
};

// The model knows a single kind of underline, so all these styles set the same flag.
constexpr const char* kUnderlineWords[] = {
    "ul",      "uld",       "uldash",     "uldashd",     "uldashdd",  "uldb",     "ulhwave",
    "ulldash", "ulth",      "ulthd",      "ulthdash",    "ulthdashd", "ulthdashdd", "ulthldash",
    "ululdbwave", "ulw",    "ulwave",
};

struct NamedCharacter {
    const char* word;
    char32_t character;
};
constexpr NamedCharacter kNamedCharacters[] = {
    {"emdash", 0x2014}, {"endash", 0x2013},    {"bullet", 0x2022},    {"lquote", 0x2018},
    {"rquote", 0x2019}, {"ldblquote", 0x201C}, {"rdblquote", 0x201D}, {"emspace", 0x2003},
    {"enspace", 0x2002}, {"qmspace", 0x2005},  {"line", 0x2028},      {"tab", '\t'},
};

// Code page 1252 at 0x80-0x9F (0 where the page has no character).
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Compares whole words with regard to case, so "ul" does not match "uld".
template <std::size_t N>
bool IsOneOf(std::string_view word, const char* const (&words)[N]) {
    for (const char* candidate : words) {
        if (word == candidate) return true;
    }
    return false;
}

// A reader serves one Read call: the position advances through the input and the finished document
// is moved out at the end.
class RtfReader {
public:
    RtfReader(const char* data, std::size_t size) : at_(data), end_(data + size) {}

    // Works on its own document and hands it over at the end, so the caller's document is
    // untouched when false is returned.
    bool Read(LRichDocument* document) {
        // The signature is checked but not consumed: the loop then opens the outer group as usual,
        // and \rtf passes through as an unknown word.
        if (end_ - at_ < 5 || std::memcmp(at_, "{\\rtf", 5) != 0) return false;
        while (at_ < end_) {
            const char c = *at_++;
            if (c == '{') {
                FlushBytes();
                // The outermost group counts as well: 256 groups may be open at once, and one more
                // makes the read fail.
                if (stack_.size() >= static_cast<std::size_t>(kLRtfMaxGroupDepth)) return false;
                stack_.push_back(state_);
                groupStart_ = true;
                skipCharacters_ = 0;
                continue;
            }
            if (c == '}') {
                // Pending bytes belong to the group that is ending, so they are added before its
                // state is given up.
                FlushBytes();
                EndGroup();
                // A closing brace without an open group ends the reading; what was read so far is
                // still delivered.
                if (stack_.empty()) break;
                state_ = stack_.back();
                stack_.pop_back();
                groupStart_ = false;
                skipCharacters_ = 0;
                continue;
            }
            if (c == '\\') {
                ControlSequence();
                groupStart_ = false;
                continue;
            }
            groupStart_ = false;
            // Line ends in the source are layout and not text. They are dropped before the
            // fallback count is looked at, so they do not use it up.
            if (c == '\r' || c == '\n') continue;
            if (skipCharacters_ > 0) {
                --skipCharacters_;
                continue;
            }
            if (static_cast<unsigned char>(c) >= 0x80) {
                // Bytes are gathered and not converted singly, because a UTF-8 character may be
                // spread over several of them.
                bytes_ += c;
                continue;
            }
            FlushBytes();
            char text[2] = {c, 0};
            AddText(text);
        }
        FlushBytes();
        document_.Normalize();
        *document = std::move(document_);
        return true;
    }

private:
    void ControlSequence() {
        if (at_ >= end_) return;
        if (!IsLetter(*at_)) {
            ControlSymbol(*at_++);
            return;
        }
        const char* start = at_;
        while (at_ < end_ && IsLetter(*at_) && at_ - start < 32) ++at_;
        // The view points into the input, so the word needs no copy.
        const std::string_view word(start, static_cast<std::size_t>(at_ - start));
        while (at_ < end_ && IsLetter(*at_)) ++at_;  // an over-long word is cut
        std::optional<std::int64_t> parameter;
        const bool negative = at_ < end_ && *at_ == '-';
        if (negative) ++at_;
        if (at_ < end_ && IsDigit(*at_)) {
            std::int64_t value = 0;
            int digits = 0;
            while (at_ < end_ && IsDigit(*at_)) {
                // Digits after the tenth are read past but not counted, which keeps the value far
                // from overflow and the extra digits out of the text.
                if (digits++ < 10) value = value * 10 + (*at_ - '0');
                ++at_;
            }
            parameter = negative ? -value : value;
        }
        // One space after a control word is its delimiter and belongs to it; a second space would
        // be text.
        if (at_ < end_ && *at_ == ' ') ++at_;
        ControlWord(word, parameter);
    }

    void ControlSymbol(char symbol) {
        if (symbol == '*') {
            // Read clears groupStart_ after this symbol, so ignorable_ carries the group's start
            // on to the next control word. A \* elsewhere than at a group's start has no effect.
            ignorable_ = groupStart_;
            return;
        }
        if (symbol == '\'') {
            int value = -1;
            if (end_ - at_ >= 2 && LHexDigitValue(at_[0]) >= 0 && LHexDigitValue(at_[1]) >= 0) {
                value = LHexDigitValue(at_[0]) << 4 | LHexDigitValue(at_[1]);
                at_ += 2;
            }
            // A \'hh code counts as one fallback character, so it is taken off the count before
            // its byte is kept. Without two hex digits nothing is added.
            if (TakeSkippedCharacter() || value < 0) return;
            bytes_ += static_cast<char>(value);
            return;
        }
        // Unlike \'hh, the other symbols end a sequence of bytes, so the earlier bytes must reach
        // the text first.
        FlushBytes();
        if (TakeSkippedCharacter()) return;
        switch (symbol) {
            case '\\':
            case '{':
            case '}': {
                char text[2] = {symbol, 0};
                AddText(text);
                break;
            }
            case '~': AddCharacter(0x00A0); break;
            case '_': AddCharacter(0x2011); break;
            // A backslash at the end of a source line means the same as \par.
            case '\n':
            case '\r': EndParagraph(); break;
            default: break;  // optional hyphens, index marks
        }
    }

    void ControlWord(std::string_view word, std::optional<std::int64_t> parameter) {
        // "\*" keeps the group's start for the word that follows it.
        const bool first = groupStart_ || ignorable_;
        const bool ignorable = ignorable_;
        ignorable_ = false;
        // Handled before the test for skipped groups, because binary data is common there and may
        // contain braces that would upset the nesting. The count is limited to the bytes that
        // remain.
        if (word == "bin") {
            const std::int64_t count = parameter.value_or(0);
            at_ += count > 0 ? std::min<std::int64_t>(count, end_ - at_) : 0;
            return;
        }
        if (state_.destination == Destination::kSkip) return;
        if (first && word == "fonttbl") {
            state_.destination = Destination::kFontTable;
            return;
        }
        if (first && word == "colortbl") {
            state_.destination = Destination::kColorTable;
            return;
        }
        // A group marked with \* is skipped unless it was taken as a font or colour table above.
        // The listed words start a skip even without the mark.
        if ((first && ignorable) || IsOneOf(word, kSkippedDestinations)) {
            state_.destination = Destination::kSkip;
            return;
        }
        // Earlier bytes must be added under the old formatting: in "\'e9\b" the character stays as
        // it was and bold begins after it.
        FlushBytes();
        if (word == "u") {
            UnicodeUnit(parameter.value_or(0));
            return;
        }
        if (TakeSkippedCharacter()) return;

        // Limits the parameter so that the conversion to int cannot overflow.
        const int n = static_cast<int>(std::clamp<std::int64_t>(parameter.value_or(0), -1000000000, 1000000000));
        // A switch word without a number turns the property on, as does any number but 0: \b and
        // \b1 set bold, \b0 clears it.
        const bool on = !parameter || *parameter != 0;
        // Components are held until the ";" that ends the entry; other words in the table are
        // ignored.
        if (state_.destination == Destination::kColorTable) {
            if (word == "red") red_ = n;
            if (word == "green") green_ = n;
            if (word == "blue") blue_ = n;
            return;
        }
        // Inside the font table \f opens a new entry, whose name follows as text. Elsewhere it
        // selects a font for the text.
        if (word == "f" && state_.destination == Destination::kFontTable) {
            fontNumber_ = n;
            fontName_.clear();
            return;
        }
        // \fs counts half-points, so \fs24 gives 12 points; zero or less leaves the size alone.
        if (word == "ansicpg") codePage_ = n;
        else if (word == "mac") codePage_ = 10000;
        else if (word == "deff") defaultFont_ = n;
        else if (word == "uc") state_.unicodeSkip = std::clamp(n, 0, 16);
        else if (word == "f") state_.font = n;
        else if (word == "fs") { if (n > 0) state_.size = n / 2.0; }
        else if (word == "b") state_.bold = on;
        else if (word == "i") state_.italic = on;
        else if (word == "strike" || word == "striked") state_.strikeOut = on;
        else if (IsOneOf(word, kUnderlineWords)) state_.underline = on;
        else if (word == "ulnone") state_.underline = false;
        else if (word == "plain") state_.ResetCharacter();
        else if (word == "cf") state_.color = n;
        else if (word == "cb" || word == "highlight" || word == "chcbpat") state_.background = n;
        else if (word == "pard") SetParagraph(LRichParagraphStyle{});
        else if (word == "ql") SetAlignment(LRichAlignment::kLeft);
        else if (word == "qc") SetAlignment(LRichAlignment::kCentre);
        else if (word == "qr") SetAlignment(LRichAlignment::kRight);
        else if (word == "qj") SetAlignment(LRichAlignment::kJustified);
        else if (word == "fi") SetSpacing(&LRichParagraphStyle::firstLineIndent, n);
        else if (word == "sb") SetSpacing(&LRichParagraphStyle::spaceBefore, n);
        else if (word == "sa") SetSpacing(&LRichParagraphStyle::spaceAfter, n);
        else if (word == "par") EndParagraph();
        else {
            // Words that match nothing here either are dropped without effect.
            for (const NamedCharacter& named : kNamedCharacters) {
                if (word == named.word) AddCharacter(named.character);
            }
        }
    }

    void UnicodeUnit(std::int64_t value) {
        // The parameter is a signed 16-bit number, so units above 32767 arrive negative: -10179
        // becomes 0xD83D.
        const char32_t unit = static_cast<char16_t>(value < 0 ? value + 65536 : value);
        skipCharacters_ = state_.unicodeSkip;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            highSurrogate_ = unit;
            return;
        }
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
            // Joins the pair: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600. A low
            // half with no high half waiting adds nothing.
            if (highSurrogate_) AddCharacter(0x10000 + ((highSurrogate_ - 0xD800) << 10) + (unit - 0xDC00));
            highSurrogate_ = 0;
            return;
        }
        highSurrogate_ = 0;
        if (unit != 0) AddCharacter(unit);
    }

    // After \uN the fallback characters are skipped; a control word or
    // symbol counts as one of them.
    bool TakeSkippedCharacter() {
        if (skipCharacters_ <= 0) return false;
        --skipCharacters_;
        return true;
    }

    void SetParagraph(const LRichParagraphStyle& style) {
        state_.paragraph = style;
        // Applied at once and not just when text arrives, so an empty paragraph gets its style
        // too.
        if (state_.destination == Destination::kBody) document_.paragraphs.back().style = style;
    }
    void SetAlignment(LRichAlignment alignment) {
        LRichParagraphStyle style = state_.paragraph;
        style.alignment = alignment;
        SetParagraph(style);
    }
    void SetSpacing(double LRichParagraphStyle::*field, int twips) {
        LRichParagraphStyle style = state_.paragraph;
        // The words count twentieths of a point: \fi-720 gives an indent of -36 points.
        style.*field = twips / 20.0;
        SetParagraph(style);
    }

    void EndParagraph() {
        if (state_.destination != Destination::kBody) return;
        document_.paragraphs.back().style = state_.paragraph;
        document_.paragraphs.emplace_back();
        // The new paragraph carries on the style until \pard or another word changes it. A \par at
        // the very end therefore leaves an empty last paragraph.
        document_.paragraphs.back().style = state_.paragraph;
    }

    // Bytes of \'hh (and raw 8-bit bytes) in the document's code page.
    void FlushBytes() {
        if (bytes_.empty()) return;
        std::string text;
        if (codePage_ == 65001) {
            for (std::size_t at = 0; at < bytes_.size();)
                Utf8AppendCodePoint(&text, Utf8DecodeNext(bytes_.c_str(), &at));
        } else if (codePage_ == 10000) {
            LStringLongTemplate<char> decoded;
            LMacRomanToUtf8(&decoded, bytes_.c_str());
            text = decoded.data ? decoded.data : "";
        } else {
            // Any other code page is read as 1252. Bytes 0x80 to 0x9F go through the table, so
            // 0x80 gives U+20AC, and those without a character are dropped; the rest equal their
            // code points.
            for (char byte : bytes_) {
                const auto b = static_cast<unsigned char>(byte);
                const char32_t c = b >= 0x80 && b < 0xA0 ? kWindows1252High[b - 0x80] : b;
                if (c) Utf8AppendCodePoint(&text, c);
            }
        }
        bytes_.clear();
        AddText(text.c_str());
    }

    void AddCharacter(char32_t c) {
        std::string text;
        Utf8AppendCodePoint(&text, c);
        AddText(text.c_str());
    }

    void AddText(const char* text) {
        switch (state_.destination) {
            case Destination::kSkip: return;
            case Destination::kFontTable:
                for (const char* p = text; *p; ++p) {
                    // The text may arrive in several pieces, so the name grows until a ";"
                    // completes the entry.
                    if (*p == ';') {
                        CommitFont();
                    } else {
                        fontName_ += *p;
                    }
                }
                return;
            case Destination::kColorTable:
                // Only the ";" matters here, as the components come from control words.
                for (const char* p = text; *p; ++p) {
                    if (*p == ';') CommitColor();
                }
                return;
            case Destination::kBody: break;
        }
        if (!*text) return;
        LRichParagraph& paragraph = document_.paragraphs.back();
        // Set again because a closed group may have restored another paragraph style since the
        // paragraph began; the state at the latest text counts.
        paragraph.style = state_.paragraph;
        const LRichCharStyle style = CurrentStyle();
        // Text continues the last run while the style is the same. Comparing the resolved styles
        // lets a run go on across groups and control words that change nothing.
        if (paragraph.runs.empty() || !(paragraph.runs.back().style == style)) {
            paragraph.runs.push_back(LRichRun{std::string(), style});
        }
        paragraph.runs.back().text += text;
    }

    LRichCharStyle CurrentStyle() const {
        LRichCharStyle style;
        // Fonts and colours are looked up when text is added, so the tables have to precede the
        // text that uses them. An unknown font leaves the family empty.
        const auto font = fonts_.find(state_.font >= 0 ? state_.font : defaultFont_);
        if (font != fonts_.end()) style.family = font->second;
        style.size = state_.size;
        style.bold = state_.bold;
        style.italic = state_.italic;
        style.underline = state_.underline;
        style.strikeOut = state_.strikeOut;
        style.color = ColorAt(state_.color);
        style.background = ColorAt(state_.background);
        return style;
    }

    std::optional<LRichColor> ColorAt(int index) const {
        // Index 0 is the automatic colour, and an index outside the table is treated the same way:
        // no colour of its own.
        if (index <= 0 || static_cast<std::size_t>(index) >= colors_.size()) return std::nullopt;
        return colors_[static_cast<std::size_t>(index)];
    }

    void CommitFont() {
        while (!fontName_.empty() && fontName_.back() == ' ') fontName_.pop_back();
        std::size_t start = fontName_.find_first_not_of(' ');
        // A name without a preceding \f, or one of blanks alone, is discarded. A repeated number
        // replaces the earlier name.
        if (fontNumber_ >= 0 && start != std::string::npos) fonts_[fontNumber_] = fontName_.substr(start);
        fontNumber_ = -1;
        fontName_.clear();
    }

    void CommitColor() {
        // An entry without components is the automatic colour, but it still takes its place: in
        // ";\red255\green0\blue0;" the empty entry is 0 and red is 1.
        if (red_ < 0 && green_ < 0 && blue_ < 0) {
            colors_.emplace_back();
        } else {
            // A component not given is still -1 and becomes 0; a value such as 300 becomes 255.
            auto component = [](int value) { return static_cast<std::uint8_t>(std::clamp(value, 0, 255)); };
            colors_.push_back(LRichColor{component(red_), component(green_), component(blue_)});
        }
        red_ = green_ = blue_ = -1;
    }

    // A font entry may end with its group instead of ";".
    void EndGroup() {
        // After a ";" the font number is -1 again, so an entry is not committed twice.
        if (state_.destination == Destination::kFontTable && fontNumber_ >= 0 && !fontName_.empty()) CommitFont();
    }

    static bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

    const char* at_;
    const char* end_;
    // The states of the enclosing groups, innermost last.
    std::vector<GroupState> stack_;
    GroupState state_;
    bool groupStart_ = false;
    bool ignorable_ = false;
    int skipCharacters_ = 0;
    // The first half of a surrogate pair waiting for its second; 0 when there is none.
    char32_t highSurrogate_ = 0;
    // Bytes not yet decoded, held until FlushBytes converts them by codePage_.
    std::string bytes_;
    int codePage_ = 1252;
    int defaultFont_ = 0;
    std::map<int, std::string> fonts_;
    // The font table entry being read; -1 between entries.
    int fontNumber_ = -1;
    std::string fontName_;
    // The position in the list is the number that \cf and \cb refer to.
    std::vector<std::optional<LRichColor>> colors_;
    // Components of the colour entry being read; -1 means not given.
    int red_ = -1, green_ = -1, blue_ = -1;
    LRichDocument document_;
};

}  // namespace

bool LRtfRead(const char* data, std::size_t size, LRichDocument* document) {
    if (!data) return false;
    return RtfReader(data, size).Read(document);
}
