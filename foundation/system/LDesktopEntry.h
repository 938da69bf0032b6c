#pragma once
// Desktop entry files (".desktop"): the freedesktop description of an
// application, used for the applications the desktop lists and for the
// programs it starts at login.
//
// Only the "[Desktop Entry]" group is read. Values are unescaped (\s \n \t \r
// \\). The Exec value is a command line of its own: arguments separated by
// blanks, double quotes around an argument with `"`, `` ` ``, `$` and `\`
// escaped by a backslash inside them, "%%" for a percent sign and %-codes for
// the files the desktop passes.

#include <string>
#include <utility>
#include <vector>

class LDesktopEntry {
public:
    // Reads a file (at most 64 KiB); false when it cannot be read or has no
    // "[Desktop Entry]" group.
    bool Load(const char* path);
    // Reads the text of a file.
    bool Parse(const std::string& text);

    // The unescaped value of a key of the group, or null when it is absent.
    const char* Get(const char* key) const;

    // The arguments of an Exec value; %-codes are dropped, "%%" is "%".
    // False for an unterminated quote.
    static bool SplitExec(const std::string& exec, std::vector<std::string>* arguments);
    // One argument quoted for an Exec value (before value escaping).
    static std::string QuoteExecArgument(const std::string& argument);
    // A value escaped for a "key=value" line.
    static std::string EscapeValue(const std::string& value);

private:
    std::vector<std::pair<std::string, std::string>> values_;
};
