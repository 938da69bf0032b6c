#include "formats/sevenzip/L7ZipCommandLine.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <utility>

#include "formats/factory/LArchiveContent.h"
#include "foundation/files/LPath.h"
#include "foundation/threads/LCancelNotice.h"

namespace {

// prefix followed by text. (Written out: GCC 12 warns wrongly about
// "literal" + std::string.)
std::string Prefixed(std::string_view prefix, std::string_view text) {
    std::string joined;
    joined.reserve(prefix.size() + text.size());
    joined.append(prefix);
    joined.append(text);
    return joined;
}

// The archive as an argument that cannot be read as a switch or a list file.
std::string ArchiveArgument(const std::string& archive) {
    if (!archive.empty() && (archive[0] == '-' || archive[0] == '@')) return Prefixed("./", archive);
    return archive;
}

bool HasOverwriteSwitch(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments) {
        if (argument == "--") break;
        if (argument == "-y" || argument.rfind("-ao", 0) == 0) return true;
    }
    return false;
}


void AppendNames(std::vector<std::string>& argv, const std::vector<std::string>& names) {
    argv.emplace_back("--");
    argv.insert(argv.end(), names.begin(), names.end());
}

std::string FirstOrEmpty(const std::vector<std::string>& extra) { return extra.empty() ? std::string() : extra[0]; }

// The tool's name of the kind the file holds, by its first bytes; null for
// kinds it does not write or that nothing recognises.
const char* ToolTypeOf(LArchiveContent content) {
    switch (content) {
        case LArchiveContent::SevenZip: return "7z";
        case LArchiveContent::Zip: return "zip";
        case LArchiveContent::Tar: return "tar";
        case LArchiveContent::Gzip: return "gzip";
        case LArchiveContent::Bzip2: return "bzip2";
        case LArchiveContent::Xz: return "xz";
        default: return nullptr;
    }
}

// The tool's name of the kind an extension names; null for others.
const char* ToolTypeOfExtension(const std::string& archive) {
    static constexpr std::pair<const char*, const char*> kTypes[] = {
        {".7z", "7z"},     {".zip", "zip"},   {".jar", "zip"},  {".nco", "zip"},    {".tar", "tar"},
        {".gz", "gzip"},   {".tgz", "gzip"},  {".bz2", "bzip2"}, {".tbz", "bzip2"}, {".tbz2", "bzip2"},
        {".xz", "xz"},     {".txz", "xz"}};
    LShortString extension;
    PathGetExtension(extension, archive.c_str());
    for (const auto& [known, type] : kTypes)
        if (strcasecmp(extension.c_str(), known) == 0) return type;
    return nullptr;
}

// The type switch for a change of an archive whose name says another kind
// than its bytes ("-t7z" for a 7z archive named ".zip"): the tool goes by
// the name when it opens an archive to change it, and would refuse it, or
// write the other kind. Empty when they agree or the file is not there yet.
std::string TypeSwitchForChange(const std::string& archive) {
    const char* type = ToolTypeOf(LDetectArchiveContent(archive.c_str()));
    const char* named = ToolTypeOfExtension(archive);
    if (type == nullptr || (named != nullptr && std::strcmp(type, named) == 0)) return std::string();
    return Prefixed("-t", type);
}

}  // namespace

bool L7ZipHoldsZip(const std::string& archive) {
    const LArchiveContent content = LDetectArchiveContent(archive.c_str());
    if (content != LArchiveContent::Unknown) return content == LArchiveContent::Zip;
    LShortString extension;
    PathGetExtension(extension, archive.c_str());
    return strcasecmp(extension.c_str(), ".zip") == 0;
}

bool L7ZipBuildCommand(LToolCommand& command, int code, const std::string& toolPath, const std::string& archive,
                       const std::vector<std::string>& extra, const std::string& password, bool listFlag,
                       const std::string& workingFolder) {
    command = LToolCommand();
    command.workingFolder = workingFolder;
    std::vector<std::string>& argv = command.argv;
    const std::string archiveArgument = ArchiveArgument(archive);
    const bool hasPassword = !password.empty();

    argv.push_back(toolPath);
    switch (code) {
        case k7ZipList:
        case k7ZipTechnicalList:
        case k7ZipTest:
            argv.emplace_back(code == k7ZipTest ? "t" : "l");
            if (code == k7ZipTechnicalList) argv.emplace_back("-slt");
            argv.emplace_back("-y");
            argv.push_back(archiveArgument);
            break;
        case k7ZipAdd:
        case k7ZipUpdate:
        case k7ZipDelete:
        case k7ZipDeleteAsStored:
            argv.emplace_back(code == k7ZipAdd ? "a" : code == k7ZipUpdate ? "u" : "d");
            argv.emplace_back("-y");
            argv.emplace_back("-spd");
            if (std::string type = TypeSwitchForChange(archive); !type.empty()) argv.push_back(std::move(type));
            if (code == k7ZipDeleteAsStored) argv.emplace_back("-spf");
            if (code == k7ZipAdd || code == k7ZipUpdate) {
                // Links are stored as links, never followed out of what is added.
                argv.emplace_back("-snl");
                // New data is encrypted with the password, which the tool asks for.
                if (hasPassword) argv.emplace_back("-p");
            }
            if (listFlag) {
                argv.emplace_back("-scsUTF-8");
                argv.push_back(archiveArgument);
                argv.push_back(Prefixed("@", FirstOrEmpty(extra)));
            } else {
                argv.push_back(archiveArgument);
                AppendNames(argv, extra);
            }
            break;
        case k7ZipExtract:
            argv.emplace_back("x");
            if (!HasOverwriteSwitch(extra)) argv.emplace_back("-y");
            argv.push_back(archiveArgument);
            argv.insert(argv.end(), extra.begin(), extra.end());
            break;
        case k7ZipExtractToOutput:
            for (const char* word : {"e", "-so", "-y"}) argv.emplace_back(word);
            argv.push_back(archiveArgument);
            command.dataOutput = true;
            break;
        case k7ZipEncrypt:
        case k7ZipDecrypt:
            // A new archive made of the names in the list file: encrypted, with
            // the names too for a 7z archive (code 7), or plain (code 8).
            argv.emplace_back("a");
            argv.emplace_back("-y");
            if (L7ZipHoldsZip(archive)) {
                argv.emplace_back("-tzip");
                if (code == k7ZipEncrypt) argv.emplace_back("-mem=ZipCrypto");
            } else {
                argv.emplace_back("-t7z");
                if (code == k7ZipEncrypt) argv.emplace_back("-mhe=on");
            }
            argv.emplace_back("-snl");
            argv.emplace_back("-spd");
            if (code == k7ZipEncrypt) argv.emplace_back("-p");
            argv.emplace_back("-scsUTF-8");
            argv.push_back(archiveArgument);
            argv.push_back(Prefixed("@", FirstOrEmpty(extra)));
            break;
        case k7ZipRename:
            for (const char* word : {"rn", "-y", "-spd", "-scsUTF-8"}) argv.emplace_back(word);
            if (std::string type = TypeSwitchForChange(archive); !type.empty()) argv.push_back(std::move(type));
            argv.push_back(archiveArgument);
            argv.push_back(Prefixed("@", FirstOrEmpty(extra)));
            break;
        default:
            command.argv.clear();
            return false;
    }

    // Without TZ the C library looks at /etc/localtime again for every time
    // it converts: twice per listed entry. Naming the same file once keeps
    // the times the same and saves most of a large listing's time.
    if (std::getenv("TZ") == nullptr) command.environment.emplace_back("TZ", ":/etc/localtime");

    // The password reaches the tool only through its prompt, answered every
    // time it is asked (opening a header-encrypted archive, then the new
    // password of the rewrite).
    if (hasPassword) {
        command.stdinMode = LStdinMode::Pipe;
        command.answers.push_back({k7ZipPasswordPrompt, password});
    }
    return true;
}

std::vector<std::string> L7ZipExtractArguments(const std::string& target, const std::string& listFile,
                                               const std::string& item, int overwriteMode,
                                               const std::string& excludeListFile, bool wildcards) {
    std::vector<std::string> arguments;
    arguments.push_back(Prefixed("-o", target));
    if (!wildcards) arguments.emplace_back("-spd");
    arguments.emplace_back(overwriteMode == k7ZipOverwriteAll ? "-aoa" : "-aos");
    if (!listFile.empty() || !excludeListFile.empty()) arguments.emplace_back("-scsUTF-8");
    if (!listFile.empty()) arguments.push_back(Prefixed("-i@", listFile));
    if (!excludeListFile.empty()) arguments.push_back(Prefixed("-x@", excludeListFile));
    if (listFile.empty() && !item.empty()) {
        arguments.emplace_back("--");
        arguments.push_back(item);
    }
    return arguments;
}

bool L7ZipCommandLine::Run(int code, const std::string& toolPath, const std::string& archive,
                           const std::vector<std::string>& extra, const std::string& password, bool listFlag,
                           const std::string& workingFolder) {
    LToolCommand command;
    if (!L7ZipBuildCommand(command, code, toolPath, archive, extra, password, listFlag, workingFolder)) return false;
    return Start(command);
}

bool L7ZipCommandLine::Start(const LToolCommand& command) { return process_.Start(command); }

bool L7ZipCommandLine::Poll(LWaitable& progress, int timeoutMs) {
    LCancelNotice notice(progress);
    return process_.Pump(notice, timeoutMs) == 0;
}

bool L7ZipCommandLine::Wait(LWaitable& progress) {
    while (Poll(progress)) {
    }
    const LToolEnd end = process_.Result().end;
    return end == LToolEnd::Exited || end == LToolEnd::Signalled;
}

void L7ZipCommandLine::Abort() { process_.Terminate(); }

bool L7ZipCommandLine::Write(std::string_view text, LWaitable& progress) {
    if (text.empty()) return true;
    return process_.WriteInput(text, progress);
}
