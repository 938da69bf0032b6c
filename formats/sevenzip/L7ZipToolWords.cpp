/*
 * Turns the terse lines that the 7-Zip tool prints into sentences for the user. Two phrase tables
 * map the tool's exact wording to sentence endings, one for single entries and one for the archive
 * as a whole, while error numbers go through SystemWords. L7ZipRunWords walks standard error line
 * by line as a small state machine, since some reports run over two lines; it gathers flags and
 * lists on the way and puts the text together only after the last line. Standard output is
 * consulted only when standard error is blank. Nothing is kept from one call to the next.
 */
#include "formats/sevenzip/L7ZipToolWords.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "archive/LArchiveNameHelpers.h"
#include "foundation/text/LString.h"
#include "foundation/text/LUtf.h"

namespace {

// The tool's text is compared byte for byte, so case counts: the entry table has "Unsupported
// Method", the archive table "Unsupported method". The words end a sentence and carry no full
// stop, because the callers add it.
struct Phrase {
    std::string_view tool;  // how the tool says it
    const char* words;      // how we say it
};

// The tool's reasons about one entry, longest first where one begins
// another.
constexpr Phrase kEntryReasons[] = {
    {"CRC Failed in encrypted file. Wrong password?", "the password is wrong"},
    {"Data Error in encrypted file. Wrong password?", "the password is wrong"},
    {"Wrong password", "the password is wrong"},
    {"CRC Failed", "its data does not match its checksum, so the archive is damaged"},
    {"Data Error", "its data is damaged"},
    {"Unsupported Method", "it is packed with a method that cannot be unpacked"},
    {"Unavailable data", "its data is missing from the archive"},
    {"Unexpected end of data", "the archive ends inside it"},
    {"There are some data after the end of the payload data", "its data runs on past its stated end"},
    {"Is not archive", "its data is not what the archive says it is"},
    {"Headers Error", "its header is damaged"},
    {"Dangerous link path was ignored", "it is a link that leads out of the destination folder"},
    {"Dangerous link via another link was ignored", "it is a link that leads out of the destination folder"},
};

// The tool's reasons about the archive as a whole (the lines of its
// "ERRORS:" and "WARNINGS:" blocks).
constexpr Phrase kArchiveReasons[] = {
    {"Unexpected end of archive", "it ends before its data does"},
    {"Headers Error", "its headers cannot be read"},
    {"Is not archive", ""},  // "it is not a 7z archive", of the kind the tool tried
    {"There are data after the end of archive", "it has data after its end"},
    {"Unconfirmed start of archive", "its start is missing"},
    {"Unavailable start of archive", "its start is missing"},
    {"Unsupported feature", "it uses a feature that cannot be read"},
    {"Unsupported method", "it is packed with a method that cannot be unpacked"},
    {"CRC Error", "its checksums do not match its data"},
    {"Data Error", "its data is damaged"},
};

// With more different sentences than this the text ends in "...", so an archive with thousands of
// damaged entries still gives a message of bounded length.
constexpr std::size_t kMaxSentences = 20;
// A name in a sentence is cut (on a character boundary) past this length.
constexpr std::size_t kMaxNameBytes = 300;
constexpr char kWrongPasswordWords[] = "The password entered is not valid for this archive.";

// substr stops at the end of the text, so a text shorter than the prefix simply compares unequal
// and needs no length check.
bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool Contains(std::string_view text, std::string_view needle) { return text.find(needle) != std::string_view::npos; }

// Null means the text is unknown. That is not the same as empty words, which the archive table
// uses for "Is not archive", so callers must keep the two apart.
const char* Find(const Phrase* begin, const Phrase* end, std::string_view tool) {
    for (const Phrase* phrase = begin; phrase != end; ++phrase) {
        if (tool == phrase->tool) return phrase->words;
    }
    return nullptr;
}

// The result follows a colon inside a sentence, so it starts in lower case and has no full stop.
// Numbers without words of their own take the system's text.
std::string SystemWords(int error) {
    switch (error) {
        case ENOSPC: return "the disk is full";
        case EDQUOT: return "the disk quota is used up";
        case EROFS: return "the disk is read-only";
        case EACCES:
        case EPERM: return "you do not have permission to it";
        case ENOENT: return "it is not there";
        case EINVAL: return "it is damaged";
        default: break;
    }
    std::string text = std::strerror(error);
    // Only an ASCII capital is lowered; a message that starts with any other byte stays as it is.
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = static_cast<char>(text[0] - 'A' + 'a');
    return text;
}

// The last part of a path.
std::string_view LastPart(std::string_view path) {
    while (!path.empty() && path.back() == '/') path.remove_suffix(1);
    // Trailing slashes are gone by now, so "a/b/" gives "b", and a path made only of slashes gives
    // an empty part.
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The format with the name (cut when very long) and the words.
std::string Sentence(const char* format, std::string_view name, std::string_view words) {
    // A view need not end in a zero byte, so name and words are both copied into strings before
    // the format reads them. The format must hold two %s, the name first.
    std::string shown(name.substr(0, Utf8CutLength(name.data(), name.size(), kMaxNameBytes)));
    if (shown.size() < name.size()) shown += "...";
    LString text;
    text.Format(format, shown.c_str(), std::string(words).c_str());
    return text.c_str();
}

// Keeps sentences in the order they came, each once. The search for a repeat is linear, which is
// cheap because the list stops growing at kMaxSentences.
class Sentences {
public:
    void Add(std::string sentence) {
        if (sentence.empty()) return;
        for (const std::string& had : list_) {
            // Tested before the limit, so repeating a sentence that is already kept never marks a
            // full list as cut.
            if (had == sentence) return;
        }
        if (list_.size() < kMaxSentences) {
            list_.push_back(std::move(sentence));
        } else {
            cut_ = true;
        }
    }
    bool Empty() const { return list_.empty(); }
    std::string Join() const {
        std::string text;
        for (const std::string& sentence : list_) {
            if (!text.empty()) text += '\n';
            text += sentence;
        }
        // cut_ is set only when the list is full, so the dots always follow other text.
        if (cut_) text += "\n...";
        return text;
    }

private:
    std::vector<std::string> list_;
    bool cut_ = false;
};

// Calls take(line) for each line (without its line break and trailing blanks).
template <typename Take>
void ForEachLine(std::string_view text, Take take) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // The last line needs no line break. A break at the very end adds no empty line: "a\n"
        // gives just "a".
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
        // Empty lines are passed on too, because L7ZipRunWords takes them as the end of a block.
        take(line);
        start = end + 1;
    }
}

// The count after "<label>: " in a summary line.
std::string CountAfter(std::string_view line, std::string_view label) {
    // The line must begin with the label, as the callers have tested; substr would throw on a line
    // shorter than it. "Sub items Errors: 3" gives "3".
    std::string_view rest = line.substr(label.size());
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    return std::string(rest);
}

}  // namespace

int L7ZipErrnoIn(std::string_view text) {
    const std::size_t at = text.find("errno=");
    if (at == std::string_view::npos) return 0;
    int error = 0;
    // Reading starts after the six characters of "errno=" and stops once the value reaches 100000,
    // so the int cannot overflow however many digits follow. "errno=28 : No space left" gives 28;
    // no digits give 0, the same as no number.
    for (std::size_t i = at + 6; i < text.size() && text[i] >= '0' && text[i] <= '9' && error < 100000; ++i)
        error = error * 10 + (text[i] - '0');
    return error;
}

// The whole reason must match a table row; only then is a number looked for. "CRC Failed" takes
// its row, "errno=28 : ..." becomes "it cannot be written: the disk is full", and anything else
// gets the general words.
std::string L7ZipEntryReasonWords(std::string_view reason) {
    if (const char* words = Find(std::begin(kEntryReasons), std::end(kEntryReasons), reason)) return words;
    if (const int error = L7ZipErrnoIn(reason)) return "it cannot be written: " + SystemWords(error);
    return "its data cannot be read";
}

std::string L7ZipRunWords(std::string_view errorOutput, std::string_view output) {
    // Each line goes through the tests below in order and the first that fits uses it up, so their
    // order matters: a line that the previous one announced comes first, then the lines of a
    // block, then the reports that stand alone.
    Sentences sentences;
    bool wrongPassword = false;
    bool openFailed = false;
    std::string openType;                     // the kind the tool tried ("7z"), when it said
    std::vector<const char*> archiveReasons;  // from the blocks after "ERRORS:" / "WARNINGS:"
    bool blockDamaged = false;                // an error in a block of packed data ("Data Error : #0")
    // Tells which heading opened the latest block. It is read again after the walk, to choose
    // between "not quite sound" and "damaged".
    bool warningsBlock = false;
    bool inBlock = false;
    // What the next line should hold: the path of a file whose error number has just been read
    // (ReadPath after a warning, OpenPath after an error), or the number that follows "System
    // ERROR:".
    enum class Pending { None, ReadPath, OpenPath, SystemError } pending = Pending::None;
    int pendingError = 0;
    int saidError = 0;  // the errno a sentence has named already

    ForEachLine(errorOutput, [&](std::string_view line) {
        if (line.empty()) {
            inBlock = false;
            // An empty line ends the wait for a path, but not the wait for the number after
            // "System ERROR:".
            if (pending == Pending::ReadPath || pending == Pending::OpenPath) pending = Pending::None;
            return;
        }
        // Stands before the tests on wording because a path is free text and could itself look
        // like one of the tool's reports.
        if (pending == Pending::ReadPath || pending == Pending::OpenPath) {
            sentences.Add(Sentence(pending == Pending::ReadPath ? "\"%s\" cannot be read: %s." : "\"%s\" cannot be opened: %s.",
                                   LastPart(line), SystemWords(pendingError)));
            saidError = pendingError;
            pending = Pending::None;
            return;
        }
        if (pending == Pending::SystemError) {
            // The wait ends with this line whatever it holds; a line without a number goes on to
            // the tests below.
            pending = Pending::None;
            if (const int error = L7ZipErrnoIn(line)) {
                // A number already told with a file's name is not told again: errno=2 for a file
                // and then under "System ERROR:" gives one sentence.
                if (error != saidError) sentences.Add("The work stopped: " + SystemWords(error) + ".");
                return;
            }
        }
        if (line == "ERRORS:" || line == "WARNINGS:") {
            inBlock = true;
            warningsBlock = line == "WARNINGS:";
            return;
        }
        // Lines that start with ERROR or WARNING are let through even inside a block, so a report
        // that follows without an empty line between is still read as one.
        if (inBlock && !StartsWith(line, "ERROR") && !StartsWith(line, "WARNING")) {
            const char* words = Find(std::begin(kArchiveReasons), std::end(kArchiveReasons), line);
            // An unknown line under "ERRORS:" still counts as damage, while an unknown warning is
            // dropped.
            if (words == nullptr) words = warningsBlock ? nullptr : "it is damaged";
            if (words != nullptr) archiveReasons.push_back(words);
            return;
        }
        // Stands before the loop over kEntryReasons, so encrypted entries set one flag here
        // instead of adding a sentence each.
        if (Contains(line, "Wrong password")) {
            // For the archive ("Cannot open encrypted archive. Wrong
            // password?") or one of its entries alike.
            wrongPassword = true;
            return;
        }
        if (StartsWith(line, "Open ERROR: ")) {
            openFailed = true;
            const std::size_t open = line.find('[');
            // The search begins at the opening bracket, so an earlier ']' cannot be taken. "Cannot
            // open the file as [7z] archive" gives "7z"; without brackets openType stays empty.
            const std::size_t close = line.find(']', open == std::string_view::npos ? 0 : open);
            if (open != std::string_view::npos && close != std::string_view::npos) {
                openType = std::string(line.substr(open + 1, close - open - 1));
            }
            return;
        }
        if (line == "System ERROR:") {
            pending = Pending::SystemError;
            return;
        }
        if (line == "Break signaled") {
            sentences.Add("The 7-Zip tool was stopped before it was done.");
            return;
        }
        if (StartsWith(line, "Command Line Error") || StartsWith(line, "Unsupported command")) {
            sentences.Add("The 7-Zip tool did not take the command it was given.");
            return;
        }
        if (Contains(line, "E_NOTIMPL") || Contains(line, "Not implemented")) {
            sentences.Add("An archive of this kind cannot be changed this way.");
            return;
        }
        const bool error = StartsWith(line, "ERROR: ");
        const bool warning = StartsWith(line, "WARNING: ");
        if (!error && !warning) return;  // the archive's path after "ERROR:", and whatever else the tool adds
        // 7 and 9 are the lengths of "ERROR: " and "WARNING: ".
        const std::string_view body = line.substr(error ? 7 : 9);
        if (Contains(body, "Cannot open the file as archive") || Contains(body, "Can not open the file as archive")) {
            openFailed = true;
            return;
        }
        for (const Phrase& phrase : kEntryReasons) {
            // Demands the separator and at least one character of a name after the phrase. "CRC
            // Failed : a.txt" matches and names a.txt; "CRC Failed in encrypted file..." does not
            // match the shorter "CRC Failed".
            if (body.size() > phrase.tool.size() + 3 && StartsWith(body, phrase.tool) &&
                body.substr(phrase.tool.size(), 3) == " : ") {
                if (L7ZipIsBlockMark(body.substr(phrase.tool.size() + 3))) {
                    blockDamaged = true;
                    return;
                }
                sentences.Add(Sentence("\"%s\" cannot be unpacked: %s.", body.substr(phrase.tool.size() + 3),
                                       phrase.words));
                return;
            }
        }
        // Reports with an error number come in three shapes, told apart by how they begin, since
        // each has the file's name in a different place.
        if (const int code = L7ZipErrnoIn(body)) {
            if (StartsWith(body, "errno=")) {
                // The file follows on the next line.
                pending = warning ? Pending::ReadPath : Pending::OpenPath;
                pendingError = code;
            } else if (StartsWith(body, "Cannot open output file")) {
                // The path stands after the last separator: "Cannot open output file : errno=13 :
                // Permission denied : /tmp/a.txt" names a.txt.
                const std::size_t last = body.rfind(" : ");
                sentences.Add(Sentence("\"%s\" cannot be written: %s.",
                                       LastPart(last == std::string_view::npos ? body : body.substr(last + 3)),
                                       SystemWords(code)));
            } else {
                // "<file> : <what it did> : errno=N : <text>"
                const std::size_t first = body.find(" : ");
                sentences.Add(Sentence("\"%s\" cannot be read: %s.", LastPart(body.substr(0, first)),
                                       SystemWords(code)));
            }
        }
    });
    // The output ended before the awaited path came; the error is still told, without a name.
    if (pending == Pending::ReadPath || pending == Pending::OpenPath) {
        sentences.Add("A file cannot be read: " + SystemWords(pendingError) + ".");
    }

    // Nothing on standard error: the summary of standard output.
    bool summaryOpenFailed = false;
    Sentences summary;
    if (errorOutput.find_first_not_of(" \r\n") == std::string_view::npos) {
        ForEachLine(output, [&](std::string_view line) {
            if (StartsWith(line, "Can't open as archive:") || StartsWith(line, "Open Errors:")) {
                summaryOpenFailed = true;
            } else if (StartsWith(line, "Sub items Errors:")) {
                const std::string count = CountAfter(line, "Sub items Errors:");
                summary.Add(count == "1" ? std::string("One entry of the archive cannot be unpacked.")
                                         : count + " entries of the archive cannot be unpacked.");
            } else if (StartsWith(line, "Scan WARNINGS:")) {
                const std::string count = CountAfter(line, "Scan WARNINGS:");
                summary.Add(count == "1" ? std::string("One of the files to add cannot be read.")
                                         : count + " of the files to add cannot be read.");
            } else if (StartsWith(line, "Archives with Errors:") || StartsWith(line, "Errors:")) {
                summary.Add("The archive is damaged.");
            }
        });
    }

    // The cause comes first and the single entries and files after it. A wrong password replaces
    // the sentences about the archive itself.
    Sentences result;
    if (wrongPassword) result.Add(kWrongPasswordWords);
    if (!wrongPassword && (openFailed || summaryOpenFailed)) {
        const std::string kind = openType.empty() ? std::string("an archive") : "a " + openType + " archive";
        // With no reason given, both possibilities are named. Empty words stand for "Is not
        // archive" and need the kind, as in "it is not a 7z archive"; otherwise the first reason
        // is used.
        const std::string why = archiveReasons.empty()       ? "it is damaged or not " + kind
                                : *archiveReasons.front() == 0 ? "it is not " + kind
                                                               : std::string(archiveReasons.front());
        result.Add("The archive cannot be opened: " + why + ".");
    } else if (!wrongPassword) {
        for (const char* reason : archiveReasons) {
            if (*reason == 0) reason = "it is not an archive of its kind";
            result.Add(std::string(warningsBlock ? "The archive is not quite sound: " : "The archive is damaged: ") +
                       reason + ".");
        }
        // Not said beside a wrong password, which explains it.
        if (blockDamaged) result.Add(kL7ZipBlockDamageText);
    }
    std::string text = result.Join();
    const std::string more = sentences.Empty() ? summary.Join() : sentences.Join();
    if (!more.empty() && !(wrongPassword && sentences.Empty())) text += (text.empty() ? "" : "\n") + more;
    return text;
}

// The header's extern declaration gives this constant external linkage, which a const at namespace
// scope would otherwise lack, and lets L7ZipRunWords use it above its definition.
const char kL7ZipBlockDamageText[] = "The archive is damaged: a block of its packed data cannot be read to its end.";

// A lone '#' is no mark, and every character after it must be a digit: "#12" is one, "#1a" is not.
bool L7ZipIsBlockMark(std::string_view name) {
    return name.size() > 1 && name[0] == '#' &&
           name.find_first_not_of("0123456789", 1) == std::string_view::npos;
}

std::string L7ZipEntryNotExtractedText(const std::string& name, const std::string& reasonWords) {
    LShortString shown;
    LShortenPathMiddle(shown, name.c_str(), k7ZipShownNameWidth);
    LString text;
    // The format adds the full stop, so the reason is passed as L7ZipEntryReasonWords returns it.
    text.Format("\"%s\" was not extracted: %s.", shown.c_str(), reasonWords.c_str());
    return text.c_str();
}
