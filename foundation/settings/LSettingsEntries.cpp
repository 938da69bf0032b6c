/*
 * Holds keys and values in the order they were first set and turns them into text and back. The
 * items sit in a vector, and an index maps each key to its position; Set, Erase and Reindex keep
 * the two in step. Escaping puts each pair on one line, which lets FromText split at line breaks
 * before it decodes anything.
 */
#include "foundation/settings/LSettingsEntries.h"

#include <optional>

#include "foundation/text/LNumberText.h"

namespace {

constexpr std::string_view kHeader = "# Tessary settings 1";
constexpr char kHexDigits[] = "0123456789ABCDEF";

// Only a key needs its "=" escaped, as the first bare one ends it: key "a=b" with value "c=d"
// becomes a\=b=c=d.
void AppendEscaped(std::string& out, std::string_view text, bool isKey) {
    for (char ch : text) {
        // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and pass for a control
        // character.
        unsigned char c = static_cast<unsigned char>(ch);
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 0x20 || c == 0x7F) {
            out += "\\x";
            out += kHexDigits[c >> 4];
            out += kHexDigits[c & 15];
        } else if (c == '=' && isKey) {
            out += "\\=";
        } else {
            out += ch;
        }
    }
}

// Reads escaped text from line[at] up to the end, or (for a key) up to the
// first unescaped "="; at is left behind that "=". Nothing when the text does
// not parse or holds a NUL byte.
std::optional<std::string> ReadEscaped(std::string_view line, std::size_t& at, bool isKey) {
    std::string out;
    while (at < line.size()) {
        char c = line[at++];
        if (c == '=' && isKey) return out;
        // No text holds a NUL byte: written out it would be "\x00", which is
        // refused, so a raw one is refused as well.
        if (c == '\0') return std::nullopt;
        if (c != '\\') {
            out += c;
            continue;
        }
        if (at >= line.size()) return std::nullopt;
        char e = line[at++];
        switch (e) {
            case '\\': out += '\\'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case '=': out += '='; break;
            case 'x': {
                // Here at is just behind the x, and both digits must be on the line: for \x4
                // alone, at is 2 and the size 3, so 4 > 3 refuses it.
                if (at + 2 > line.size()) return std::nullopt;
                int high = LHexDigitValue(line[at]), low = LHexDigitValue(line[at + 1]);
                if (high < 0 || low < 0 || (high | low) == 0) return std::nullopt;
                // For \x1F this gives 1 << 4 | 15, which is 31.
                out += static_cast<char>(high << 4 | low);
                at += 2;
                break;
            }
            default: return std::nullopt;
        }
    }
    if (isKey) return std::nullopt;  // no "=" on the line
    return out;
}

}  // namespace

// The pointer leads into the vector, so it holds only until the next Set or Erase.
const std::string* LSettingsEntries::Find(const std::string& key) const {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &items_[it->second].second;
}

bool LSettingsEntries::Set(const std::string& key, const std::string& value) {
    auto it = index_.find(key);
    if (it != index_.end()) {
        std::string& old = items_[it->second].second;
        // An equal value answers false, which lets the caller skip writing the file.
        if (old == value) return false;
        old = value;
        return true;
    }
    // The size before the append is the new item's position.
    index_.emplace(key, items_.size());
    items_.emplace_back(key, value);
    return true;
}

bool LSettingsEntries::Erase(const std::string& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return false;
    std::size_t at = it->second;
    index_.erase(it);
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(at));
    // The items behind the gap moved down by one: after erasing position 1 of 4, the old 2 and 3
    // become 1 and 2.
    Reindex(at);
    return true;
}

void LSettingsEntries::Reindex(std::size_t from) {
    for (std::size_t i = from; i < items_.size(); ++i) index_[items_[i].first] = i;
}

std::string LSettingsEntries::ToText() const {
    std::string out(kHeader);
    out += '\n';
    for (const Item& item : items_) {
        AppendEscaped(out, item.first, true);
        out += '=';
        AppendEscaped(out, item.second, false);
        out += '\n';
    }
    return out;
}

LSettingsEntries LSettingsEntries::FromText(std::string_view text) {
    LSettingsEntries entries;
    std::size_t lineStart = 0;
    while (lineStart < text.size()) {
        std::size_t lineEnd = text.find('\n', lineStart);
        // The last line may lack its line break.
        if (lineEnd == std::string_view::npos) lineEnd = text.size();
        std::string_view line = text.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;
        // The header line is passed over here like any comment.
        if (line.empty() || line[0] == '#') continue;
        std::size_t at = 0;
        auto key = ReadEscaped(line, at, true);
        if (!key || key->empty()) continue;
        // Continues behind the "=" where the key stopped; a line that does not parse is skipped
        // and the rest still loads.
        auto value = ReadEscaped(line, at, false);
        if (!value) continue;
        // When a key appears twice, the later value wins but keeps the first one's place.
        entries.Set(*key, *value);
    }
    return entries;
}
