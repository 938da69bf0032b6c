/*
 * Parses desktop entry text into unescaped key and value pairs, and converts between Exec text and
 * arguments. Load reads a bounded file and passes it to Parse, which replaces whatever the object
 * held before. Reading undoes two layers, the value escapes in Parse and then the quoting in
 * SplitExec, so writing must apply them the other way round: QuoteExecArgument first, EscapeValue
 * second.
 */
#include "foundation/system/LDesktopEntry.h"

#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "foundation/files/LFileBasics.h"

namespace {

constexpr std::size_t kMaxFileSize = 64 * 1024;

std::string Trim(const std::string& text) {
    std::string::size_type begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos) return std::string();
    // The carriage return is in this set for files with CRLF line ends: "Name=X\r" becomes
    // "Name=X".
    std::string::size_type end = text.find_last_not_of(" \t\r");
    return text.substr(begin, end - begin + 1);
}

std::string UnescapeValue(const std::string& value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        char c = value[i];
        // A backslash at the very end has nothing to escape and is kept.
        if (c != '\\' || i + 1 == value.size()) {
            out += c;
            continue;
        }
        switch (value[++i]) {
            case 's': out += ' '; break;
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case '\\': out += '\\'; break;
            default: out += '\\'; out += value[i]; break;  // not an escape: kept as written
        }
    }
    return out;
}

}  // namespace

bool LDesktopEntry::Load(const char* path) {
    values_.clear();
    // O_NOFOLLOW refuses a symbolic link as the last path component; O_NONBLOCK keeps the open
    // from waiting when the path is a FIFO without a writer.
    int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return false;
    std::string text;
    bool ok = LReadAll(fd, &text, kMaxFileSize);
    close(fd);
    return ok && Parse(text);
}

bool LDesktopEntry::Parse(const std::string& text) {
    values_.clear();
    bool inGroup = false, seenGroup = false;
    std::string::size_type start = 0;
    while (start < text.size()) {
        std::string::size_type end = text.find('\n', start);
        // A last line without a newline ends at the text's end; start then moves past the size and
        // the loop stops.
        if (end == std::string::npos) end = text.size();
        std::string line = Trim(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            // Any other group header switches reading off until the wanted header comes again.
            inGroup = line == "[Desktop Entry]";
            seenGroup = seenGroup || inGroup;
            continue;
        }
        // The first "=" splits the line, so a value may contain more of them.
        std::string::size_type equals = line.find('=');
        if (!inGroup || equals == std::string::npos) continue;
        std::string key = Trim(line.substr(0, equals));
        // An earlier empty value counts as present, as Get then returns "" and not null.
        if (key.empty() || Get(key.c_str())) continue;  // the first of repeated keys counts
        // Trimming comes before unescaping, so a leading blank written as \s survives.
        values_.emplace_back(key, UnescapeValue(Trim(line.substr(equals + 1))));
    }
    return seenGroup;
}

const char* LDesktopEntry::Get(const char* key) const {
    for (const auto& value : values_) {
        // The pointer refers to the stored string and is valid only until the next Load or Parse,
        // or the end of the entry.
        if (value.first == key) return value.second.c_str();
    }
    return nullptr;
}

bool LDesktopEntry::SplitExec(const std::string& exec, std::vector<std::string>* arguments) {
    arguments->clear();
    std::string current;
    // An argument exists once it has a byte or quotes; one made only of
    // %-codes (files the desktop would pass) vanishes.
    bool hasArgument = false, quoted = false;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        char c = exec[i];
        // Tested before the quote state, so %-codes work inside quotes too. "a%%b %f" gives the
        // single argument "a%b". A lone % at the end is taken as an ordinary character.
        if (c == '%' && i + 1 < exec.size()) {
            if (exec[++i] == '%') {
                current += '%';
                hasArgument = true;
            }
            continue;
        }
        if (quoted) {
            // Inside quotes a backslash vanishes only before one of the four characters listed;
            // before others it stays. The separate test for a zero byte is needed because strchr
            // also finds the string's terminator.
            if (c == '"') {
                // Closing the quotes does not end the argument: a"b c"d gives "ab cd".
                quoted = false;
            } else if (c == '\\' && i + 1 < exec.size() && exec[i + 1] && std::strchr("\"`$\\", exec[i + 1])) {
                current += exec[++i];
            } else {
                current += c;
            }
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\n') {
            // The flag, not the length, decides: "" in quotes yields an empty argument, a run of
            // blanks yields none.
            if (hasArgument) arguments->push_back(current);
            current.clear();
            hasArgument = false;
            continue;
        }
        hasArgument = true;
        if (c == '"') quoted = true;
        else current += c;
    }
    if (quoted) {
        // The caller gets no partial list along with the failure.
        arguments->clear();
        return false;
    }
    if (hasArgument) arguments->push_back(current);
    return true;
}

std::string LDesktopEntry::QuoteExecArgument(const std::string& argument) {
    std::string out = "\"";
    for (char c : argument) {
        // The argument a$5% becomes "a\$5%%" with its quotes, which SplitExec turns back into
        // a$5%.
        if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
        if (c == '%') out += '%';
        out += c;
    }
    return out + "\"";
}

std::string LDesktopEntry::EscapeValue(const std::string& value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        char c = value[i];
        switch (c) {
            // Backslashes added by quoting are doubled here: \$ is written as \\$, and
            // UnescapeValue restores it.
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            case ' ':
                if (i == 0) out += "\\s";  // a leading blank would be trimmed
                else out += c;
                break;
            default: out += c; break;
        }
    }
    return out;
}
