// The program's arguments once the main window exists: a lone archive, the
// argument forms of the desktop's services ("-zip", "-extract", ...) and the
// command words ("ZIP", "UNZIP", ...) that scripts run without a window.
//
// A command word never waits for a person: while it runs every question is
// answered as a cancel would answer it (printed to standard error), the
// password dialog is not shown, and a word's failures are printed to
// standard output and noted for the process's exit status.
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/LCommandWords.h"
#include "app/MainDialog.h"
#include "app/tasks/LConvertTask.h"
#include "app/tasks/LEncryptionTask.h"
#include "app/tasks/LSplitZipTask.h"
#include "archive/LArchiveBase.h"
#include "archive/zip/LZipArchive.h"
#include "formats/factory/LArchiveFactory.h"
#include "foundation/files/LFolders.h"
#include "foundation/files/LNumberedPath.h"
#include "foundation/files/LPath.h"
#include "foundation/files/LRuntimeFolder.h"
#include "foundation/files/LStandardFolders.h"
#include "foundation/files/LFileLock.h"
#include "foundation/interaction/LInteraction.h"
#include "foundation/interaction/LProgressTask.h"
#include "foundation/settings/Settings.h"
#include "foundation/mail/LEmailDispatch.h"
#include "net/dialogs/EmailArchiveDlg.h"
#include "net/dialogs/LEmailSendTask.h"
#include "net/mail/LEmailAddress.h"
#include "net/mail/LEmailDefaults.h"

namespace {

constexpr const char* kAddingFilesTitle = "Adding Files ...";

// While a word runs: questions get the answer a cancel gives, the window
// shows no warnings and the password dialog stays closed.
class UnattendedWork {
public:
    explicit UnattendedWork(MainDialog& dialog)
        : dialog_(dialog), answerer_(LSetInteractionAnswerer(nullptr)), quiet_(dialog.quiet),
          commandLine_(dialog.commandWordRunning) {
        dialog.quiet = true;
        dialog.commandWordRunning = true;
    }
    ~UnattendedWork() {
        LSetInteractionAnswerer(answerer_);
        dialog_.quiet = quiet_;
        dialog_.commandWordRunning = commandLine_;
        dialog_.commandPassword.Set("");
    }
    UnattendedWork(const UnattendedWork&) = delete;
    UnattendedWork& operator=(const UnattendedWork&) = delete;

private:
    MainDialog& dialog_;
    LInteractionAnswerer* answerer_;
    bool quiet_;
    bool commandLine_;
};

// On the offscreen platform (a start without a display) no window is seen.
bool NobodyToAsk() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    return platform != nullptr && std::strncmp(platform, "offscreen", 9) == 0;
}

void Failed() { LNoteCommandWordStatus(LCommandWordStatus::Failed); }
void Usage(const char* text) {
    std::fprintf(stderr, "%s\n", text);
    LNoteCommandWordStatus(LCommandWordStatus::Usage);
}

bool IsFolder(const char* path) {
    struct stat info {};
    return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

std::uint64_t FileSize(const char* path) {
    struct stat info {};
    return stat(path, &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
}

bool HasExtension(const char* path, const char* extension) {
    LShortString found;
    PathGetExtension(found, path);
    return strcasecmp(found.c_str(), extension) == 0;
}

// The folder made (with its missing parents) for the word, so that a failure
// can take it away again; nothing is removed that was there before.
class MadeFolder {
public:
    bool Make(const char* path) {
        path_.Set(path);
        made_ = !LFolderExists(path);
        return LCreateFolderRecursive(path) || LFolderExists(path);
    }
    void RemoveWhenMade() {
        if (made_) LDeleteFolderTree(path_.c_str());
        made_ = false;
    }

private:
    LShortString path_;
    bool made_ = false;
};

// Adds each folder with everything below it and then the files, each under
// its own name at the archive's root, inside "Adding Files ..." tasks. False
// at the first failure (the archive's errorText says why).
bool AddToArchive(void* ownerView, LArchiveBase& archive, const std::vector<std::string>& folders,
                  const LStringList& files) {
    for (const std::string& folder : folders) {
        LArchiveItem item;
        const LTaskResult added = LRunProgressTask(ownerView, kAddingFilesTitle, 0, [&](LWaitable& progress) {
            if (archive.AddFolderTree(&progress, folder.c_str(), "", &item)) return LTaskResult::Done;
            return progress.IsSignalled() ? LTaskResult::Cancelled : LTaskResult::Failed;
        });
        if (added != LTaskResult::Done) return false;
    }
    if (files.count == 0) return true;
    const LTaskResult added = LRunProgressTask(ownerView, kAddingFilesTitle, 0, [&](LWaitable& progress) {
        if (archive.AddFiles(&progress, &files, 0, files[0], "")) return LTaskResult::Done;
        return progress.IsSignalled() ? LTaskResult::Cancelled : LTaskResult::Failed;
    });
    return added == LTaskResult::Done;
}

// The encryption task under the title: puts the password on, or with
// remove takes it off.
bool RunPasswordTask(void* ownerView, LArchiveBase& archive, const char* title, const char* password, bool remove) {
    LEncryptionRecord record;
    record.archive = &archive;
    (remove ? record.oldPassword : record.newPassword).Set(password);
    return RunEncryptionTask(ownerView, title, record) == LTaskResult::Done;
}

// What the archive said about its last failure, on standard error.
void TellReason(const LArchiveBase& archive) {
    if (!archive.errorText.IsEmpty()) std::fprintf(stderr, "%s\n", archive.errorText.c_str());
}

// A file name a split output may carry.
bool IsValidOutputName(const char* name) {
    if (name == nullptr || name[0] == 0 || name[0] == ' ') return false;
    return std::strpbrk(name, "\"*/:<>?\\|") == nullptr;
}

}  // namespace

// ---- Start-up arguments ------------------------------------------------------------

void MainDialog::ProcessStartupArguments(char** argv, int argc) {
    if (argc < 2 || argv == nullptr || argv[1] == nullptr) return;
    startedWithArguments = true;
    if (HasCommandWord(argv, argc)) {
        ShowWindow(false);
        startedWithCommandWord = true;
        RunCommandWord(argv, argc);
        // A word run before the window was built ends with the start that
        // ran it.
        if (view) RequestClose();
        return;
    }
    if (argc == 2) {
        // A lone option is a mode of the program, taken before the window.
        if (argv[1][0] == '-') return;
        // Judged by what the archive classes read, not by the short list of
        // known types: .deb, .cab, .tbz2, numbered parts and the like open.
        if (LIsReadableArchiveFile(argv[1])) {
            OpenArchiveAtStartup(argv[1]);
            return;
        }
        LMessageBoxParams box;
        box.Init(view, "The file is either corrupt or not supported by Tessary.", "Not Supported");
        LMessageBox(box);
        // Only a program started for this file alone ends with it; a running
        // window keeps its archive.
        if (startedForOneDocument) RequestClose();
        return;
    }
    if (argv[2] == nullptr || argv[2][0] == 0) return;
    // Without a display nobody sees a question: the forms then run as
    // unattended as the words.
    std::optional<UnattendedWork> unattended;
    if (NobodyToAsk()) unattended.emplace(*this);
    LShortString operand(argv[2]);
    LMakeOptionPathAbsolute(operand);
    const char* form = argv[1];
    if (std::strcmp(form, "-zip") == 0) {
        ZipListedFiles(operand.c_str(), true);
    } else if (std::strcmp(form, "-EmZip") == 0) {
        if (ZipListedFiles(operand.c_str(), true)) SendArchiveByEmail(view, archive.get(), false);
    } else if (std::strcmp(form, "-unzip") == 0) {
        OpenArchive(operand.c_str(), true);
    } else if (std::strcmp(form, "-extract") == 0 || std::strcmp(form, "-extractip") == 0) {
        ExtractAtStartup(operand.c_str(), std::strcmp(form, "-extract") == 0);
        RequestClose();
    } else if (std::strcmp(form, "-compress") == 0) {
        ZipListedFiles(operand.c_str(), true);
        RequestClose();
    } else if (std::strcmp(form, "-add") == 0) {
        if (argc >= 4 && argv[3] != nullptr && OpenArchive(operand.c_str(), false)) {
            LShortString list(argv[3]);
            LMakeOptionPathAbsolute(list);
            ZipListedFiles(list.c_str(), false);
        }
        RequestClose();
    }
}

void MainDialog::ExtractAtStartup(const char* path, bool intoArchiveFolder) {
    LShortString target;
    PathGetFolder(target, path);
    if (intoArchiveFolder) {
        LShortString title, folder = target;
        PathGetFileNameNoExt(title, path);
        PathJoin(target, folder.c_str(), title.c_str());
    }
    if (!OpenArchive(path, true)) {
        Failed();
        return;
    }
    MadeFolder made;
    made.Make(target.c_str());
    LExtractOptions options;
    options.overwriteMode = kExtractOverwriteAsk;
    if (archive->ExtractAll(archive->path.c_str(), target.c_str(), options) != LArchiveResult::Done) {
        TellReason(*archive);
        // A folder made for this extraction goes again; one that was there
        // stays with what it held.
        made.RemoveWhenMade();
        Failed();
    }
}

void MainDialog::OpenDocument(const char* path) {
    if (!path || !LFileExists(path)) return;
    char empty[] = "";
    char* argv[] = {empty, const_cast<char*>(path), nullptr};
    ProcessStartupArguments(argv, 2);
}

int MainDialog::RunCommandLine(int argc, char** argv) {
    if (RunCommandWord(argv, argc)) PostCommand(kLCommandCancel);
    return 0;
}

bool MainDialog::HasCommandWord(char** argv, int argc) {
    // Only argument 1 names a word: an operand that happens to read "split"
    // or "email" is a file name.
    return argc >= 2 && argv != nullptr && LIsCommandWord(argv[1]);
}

// ---- The listed files of the desktop's services --------------------------------------

bool MainDialog::ZipListedFiles(const char* listFile, bool createNew) {
    if (!archive || !archive->IsEditable() || listFile == nullptr || !LFileExists(listFile)) return false;
    // The list is the caller's file: read, never deleted.
    std::string text;
    if (FILE* file = std::fopen(listFile, "rb")) {
        char buffer[65536];
        std::size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
        std::fclose(file);
    }
    std::vector<std::string> paths;
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t tab = text.find('\t', start);
        if (tab == std::string::npos) tab = text.size();
        std::string path = text.substr(start, tab - start);
        while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
        if (!path.empty() && path != "..") {
            LShortString absolute(path.c_str());
            LMakeOptionPathAbsolute(absolute);
            paths.emplace_back(absolute.c_str());
        }
        start = tab + 1;
    }
    if (paths.empty()) return false;
    LShortString baseFolder;
    PathGetFolder(baseFolder, paths[0].c_str());

    if (createNew) {
        char setting[kSettingsTextSize] = {};
        LShortString name;
        SettingsReadStringCurrentUser("Settings", "RightClickUseName", "", setting);
        if (std::strcmp(setting, "0") == 0) {
            SettingsReadStringCurrentUser("Settings", "DefaultSaveName", "MyZip", setting);
            name.Set(setting[0] != 0 ? setting : "MyZip");
        } else if (paths.size() == 1) {
            if (IsFolder(paths[0].c_str())) {
                PathGetFileName(name, paths[0].c_str());
            } else {
                PathGetFileNameNoExt(name, paths[0].c_str());
            }
        } else {
            PathGetFileName(name, baseFolder.c_str());
            if (name.IsEmpty()) {
                name.Set("MyZip");
                LShortString candidate;
                for (int number = 1; PathJoin(candidate, baseFolder.c_str(), name.c_str(), ".zip") &&
                                     LFileExists(candidate.c_str());
                     ++number) {
                    name.Format("MyZip(%d)", number);
                }
            }
        }
        LShortString folder;
        SettingsReadStringCurrentUser("Settings", "RightClickUsePath", "", setting);
        if (std::strcmp(setting, "0") == 0) {
            SettingsReadStringCurrentUser("Settings", "DefaultSavePath", "", setting);
            folder.Set(setting);
        } else {
            folder = baseFolder;
        }
        if (folder.IsEmpty()) GetDocumentsFolder(folder);
        LShortString path;
        if (!LMakeUniqueNumberedPath(path, folder.c_str(), name.c_str(), ".zip") || !LDirectoryIsWritable(folder.c_str())) {
            LMessageBoxParams box;
            box.Init(view, "The archive could not be created.\r\nThe folder cannot be written to.",
                     "Error setting up the archive");
            LMessageBox(box);
            return false;
        }
        archive->errorText.Set("");
        if (!LoadArchiveFile(path.c_str(), false)) {
            LString message;
            message.Format("The archive could not be created.\r\n%s", lastError.c_str());
            LMessageBoxParams box;
            box.Init(view, message.c_str(), "Error setting up the archive");
            LMessageBox(box);
            return false;
        }
    }

    std::vector<std::string> folders;
    LStringList files;
    for (const std::string& path : paths) {
        if (IsFolder(path.c_str())) {
            folders.push_back(path);
        } else if (LFileExists(path.c_str())) {
            files.Add(path.c_str());
        }
    }
    const bool added = AddToArchive(view, *archive, folders, files);
    if (!added) {
        LMessageBoxParams box;
        box.Init(view, "Error adding files to archive.", "Error");
        LMessageBox(box);
    }
    const LShortString archivePath = currentArchivePath;
    OpenArchive(archivePath.c_str(), true);
    return added;
}

// ---- The command words ---------------------------------------------------------------

bool MainDialog::RunCommandWord(char** argv, int argc) {
    ShowWindow(false);
    if (argc < 2 || argv == nullptr || argv[1] == nullptr) return true;
    UnattendedWork unattended(*this);
    const char* word = argv[1];
    if (strcasecmp(word, "ZIP") == 0) return RunZipWord(argv, argc);
    if (strcasecmp(word, "UNZIP") == 0 || strcasecmp(word, "EXTRACT") == 0) return RunUnzipWord(argv, argc);
    if (strcasecmp(word, "CONVERT") == 0 || strcasecmp(word, "MERGE") == 0) return RunConvertWord(argv, argc);
    if (strcasecmp(word, "ENCRYPT") == 0) return RunEncryptWord(argv, argc, false);
    if (strcasecmp(word, "DECRYPT") == 0) return RunEncryptWord(argv, argc, true);
    if (strcasecmp(word, "SPLIT") == 0) return RunSplitWord(argv, argc);
    if (strcasecmp(word, "EMAIL") == 0) return RunEmailWord(argv, argc);
    Usage("Unknown command word.");
    return true;
}

bool MainDialog::OpenForWord(const char* path, const char* password) {
    commandPassword.Set(password != nullptr ? password : "");
    const bool opened = OpenArchive(path, true);
    commandPassword.Set("");
    if (!opened || !archive) return false;
    // Encrypted entries show up in the listing: the password given must be
    // theirs (nobody is asked for another).
    if (archive->hasPassword) {
        if (password == nullptr || password[0] == 0 || !archive->CheckPassword(password)) return false;
        archive->password.Set(password);
    }
    return true;
}

bool MainDialog::RunZipWord(char** argv, int argc) {
    const bool replace = HasOption(argv, argc, "-o");
    const char letter = GetCompressionOption(argv, argc);
    LShortString path, password;
    LStringList sources;
    GetOptionValue(argv, argc, "-a", path);
    GetOptionValue(argv, argc, "-p", password);
    GetOptionValues(argv, argc, "-f", sources);
    LMakeOptionPathAbsolute(path);
    LMakeOptionPathsAbsolute(sources);
    if (path.IsEmpty()) {
        Usage("ZIP needs the archive to make: -a archive.zip");
        return false;
    }

    if (LFileExists(path.c_str())) {
        if (!replace) {
            PrintToConsole("Archive already exists. Aborted.");
            Failed();
            return false;
        }
        PrintToConsole("Deleting existing archive...");
        if (unlink(path.c_str()) != 0) {
            Failed();
            return false;
        }
        PrintToConsole("Done.");
    }
    LShortString folder;
    PathGetFolder(folder, path.c_str());
    if (!LFolderExists(folder.c_str())) LCreateFolderRecursive(folder.c_str());

    if (archive) archive->errorText.Set("");
    if (!LoadArchiveFile(path.c_str(), false)) {
        LShortString reason = lastError;
        lastError.Format("Error processing new archive. Aborted.\r\n%s", reason.c_str());
        std::fprintf(stderr, "%s\n", lastError.c_str());
        Failed();
        return false;
    }
    SetCompressionLevel(letter == 'x' ? 3023 : letter == 'f' ? 3024 : letter == 's' ? 3026 : letter == 't' ? 3027
                                                                                                        : 3025);

    std::vector<std::string> folders;
    LStringList files;
    for (std::uint64_t i = 0; i < sources.count; ++i) {
        std::string source = sources[i];
        if (IsFolder(source.c_str()) && access(source.c_str(), F_OK) == 0) {
            if (source.size() > 1 && (source.back() == '/' || source.back() == '\\')) source.pop_back();
            folders.push_back(source);
        } else if (LFileExists(source.c_str())) {
            files.Add(source.c_str());
        } else {
            std::fprintf(stderr, "Not found: %s\n", source.c_str());
            Failed();
        }
    }
    if (!AddToArchive(view, *archive, folders, files)) {
        std::fprintf(stderr, "Error adding files to archive. %s\n", archive->errorText.c_str());
        // A half-made archive is no archive: it goes.
        unlink(path.c_str());
        Failed();
        return false;
    }
    if (!LFileExists(path.c_str())) {
        std::fprintf(stderr, "Nothing was added: no archive was made.\n");
        Failed();
        return false;
    }
    if (!startedWithCommandWord) OpenArchive(path.c_str(), true);
    if (password.IsEmpty()) return true;

    if (RunPasswordTask(view, *archive, "Encrypt", password.c_str(), false)) {
        archive->password = password;
        archive->hasPassword = true;
        PrintToConsole("The password for this archive added.");
    } else {
        PrintToConsole("The encryption process could not be completed as requested.  Please make sure the archive "
                       "is not in use by another application and try again later.");
        Failed();
    }
    return true;
}

bool MainDialog::RunUnzipWord(char** argv, int argc) {
    LExtractOptions options;
    options.overwriteMode = HasOption(argv, argc, "-o") ? kExtractOverwriteAll : kExtractOverwriteNever;
    const bool folderPerArchive = HasOption(argv, argc, "-m");
    LStringList archives, passwords, targets;
    GetOptionValues(argv, argc, "-a", archives);
    GetOptionValues(argv, argc, "-p", passwords);
    GetOptionValues(argv, argc, "-d", targets);
    LMakeOptionPathsAbsolute(archives);
    LMakeOptionPathsAbsolute(targets);
    if (archives.count == 0 || targets.count == 0) {
        Usage("UNZIP and EXTRACT need archives and a target folder: -a archive ... -d folder ...");
        return false;
    }

    LShortString target;
    for (std::uint64_t i = 0; i < archives.count; ++i) {
        const char* path = archives[i];
        if (i < targets.count) target.Set(targets[i]);
        const char* password = i < passwords.count ? passwords[i] : "";
        if (target.IsEmpty() || !OpenForWord(path, password)) {
            PrintToConsole("Failed to extract %s.", path);
            Failed();
            continue;
        }
        LShortString destination = target;
        if (folderPerArchive) PathJoin(destination, target.c_str(), archive->title.c_str());
        MadeFolder made;
        if (!made.Make(destination.c_str())) {
            PrintToConsole("Failed to extract %s.", path);
            Failed();
            continue;
        }

        if (strcasecmp(currentArchiveExtension.c_str(), ".zip") == 0 && archive->multiVolume) {
            auto* zip = dynamic_cast<LZipArchive*>(archive.get());
            LShortString combined, error;
            const LTaskResult joined = zip == nullptr ? LTaskResult::Failed
                : LRunProgressTask(view, "Combining Multipart Archive", 0, [&](LWaitable& progress) {
                      return zip->CombineSplitParts(&progress, archive->path.c_str(), combined, error, false)
                                 ? LTaskResult::Done
                                 : LTaskResult::Failed;
                  });
            if (joined != LTaskResult::Done) {
                PrintToConsole("%s", error.c_str());
                made.RemoveWhenMade();
                Failed();
                continue;
            }
            archive->SetArchivePath(combined.c_str());
        }

        if (archive->ExtractAll(archive->path.c_str(), destination.c_str(), options) == LArchiveResult::Done) {
            PrintToConsole("Extracted %s.", path);
        } else {
            TellReason(*archive);
            made.RemoveWhenMade();
            PrintToConsole("Failed to extract %s.", path);
            Failed();
        }
    }
    return true;
}

bool MainDialog::RunConvertWord(char** argv, int argc) {
    const bool replace = HasOption(argv, argc, "-o");
    LStringList archives, targets, passwords;
    GetOptionValues(argv, argc, "-a", archives);
    GetOptionValues(argv, argc, "-d", targets);
    GetOptionValues(argv, argc, "-p", passwords);
    LMakeOptionPathsAbsolute(archives);
    LMakeOptionPathsAbsolute(targets);
    if (archives.count == 0 || targets.count == 0) {
        Usage("CONVERT and MERGE need archives and target folders: -a archive ... -d folder ...");
        return false;
    }
    for (std::uint64_t i = 0; i < archives.count; ++i) {
        const char* path = archives[i];
        if (HasExtension(path, ".zip")) continue;
        if (!OpenForWord(path, i < passwords.count ? passwords[i] : "")) {
            PrintToConsole("Failed to extract %s", path);
            Failed();
            continue;
        }
        const char* folder = i < targets.count ? targets[i] : "";
        LShortString title, target;
        PathGetFileNameNoExt(title, path);
        PathJoin(target, folder, title.c_str(), ".zip");
        if (LFileExists(target.c_str()) && !replace) {
            Failed();
            continue;
        }

        // The conversion extracts into a private folder of its own (nothing
        // of an earlier run reaches the new archive) and the new zip takes the
        // target's name only when it is complete.
        LShortString converted, error;
        const LTaskResult done = LRunProgressTask(view, "Converting ...", 0, [&](LWaitable& progress) {
            return LConvertArchiveFile(progress, *archive, target.c_str(), nullptr, converted, error);
        });
        if (done != LTaskResult::Done || std::strcmp(converted.c_str(), target.c_str()) != 0) {
            if (!error.IsEmpty()) std::fprintf(stderr, "%s\n", error.c_str());
            PrintToConsole("Failed to convert %s.", path);
            Failed();
        }
    }
    return true;
}

bool MainDialog::RunEncryptWord(char** argv, int argc, bool decrypt) {
    LStringList archives, passwords;
    GetOptionValues(argv, argc, "-a", archives);
    GetOptionValues(argv, argc, "-p", passwords);
    LMakeOptionPathsAbsolute(archives);
    if (archives.count == 0 || passwords.count == 0) {
        Usage(decrypt ? "DECRYPT needs archives and passwords: -a archive ... -p password ..."
                      : "ENCRYPT needs archives and passwords: -a archive ... -p password ...");
        return false;
    }
    LShortString password;
    for (std::uint64_t i = 0; i < archives.count; ++i) {
        const char* path = archives[i];
        if (i < passwords.count) password.Set(passwords[i]);
        const bool opened = !password.IsEmpty() && OpenForWord(path, decrypt ? password.c_str() : "");
        if (opened && !decrypt && RunPasswordTask(view, *archive, "Encrypt", password.c_str(), false)) {
            archive->password = password;
            archive->hasPassword = true;
            PrintToConsole("Password added for %s.", path);
            continue;
        }
        if (opened && decrypt) {
            archive->password = password;
            archive->hasPassword = true;
            if (RunPasswordTask(view, *archive, "Decrypt", password.c_str(), true)) {
                archive->password.Set("");
                archive->hasPassword = false;
                PrintToConsole("Password removed from %s.", path);
                continue;
            }
        }
        PrintToConsole(decrypt ? "Failed to remove the password from %s." : "Failed to add a password to %s.", path);
        Failed();
    }
    return true;
}

bool MainDialog::RunSplitWord(char** argv, int argc) {
    const bool replace = HasOption(argv, argc, "-o");
    LStringList archives, outputs, sizes;
    GetOptionValues(argv, argc, "-a", archives);
    GetOptionValues(argv, argc, "-s", outputs);
    GetOptionValues(argv, argc, "-z", sizes);
    LMakeOptionPathsAbsolute(archives);
    LMakeOptionPathsAbsolute(outputs);
    if (archives.count == 0 || outputs.count == 0 || sizes.count == 0) {
        Usage("SPLIT needs archives, outputs and part sizes: -a archive ... -s output ... -z bytes ...");
        return true;
    }
    for (std::uint64_t i = 0; i < archives.count && i < outputs.count && i < sizes.count; ++i) {
        const char* path = archives[i];
        const long long partSize = std::strtoll(sizes[i], nullptr, 10);
        if (partSize < 65536) {
            PrintToConsole("The splitsize must be greater than 64KB (65536 bytes)");
            Failed();
            return false;
        }
        if (!LFileExists(path) || static_cast<std::uint64_t>(partSize) >= FileSize(path)) {
            PrintToConsole("Invalid split file size. Must be less than the archive size.");
            Failed();
            return false;
        }
        LShortString output(outputs[i]), folder, name;
        PathGetFolder(folder, output.c_str());
        PathGetFileName(name, output.c_str());
        if (folder.IsEmpty() || !LFolderExists(folder.c_str())) {
            PrintToConsole("Invalid save location. The output drive and/or folder does not exist.");
            Failed();
            return false;
        }
        if (!IsValidOutputName(name.c_str())) {
            PrintToConsole("Invalid file name. Cannot be empty or contain invalid characters (\\/:*?\"<>|).");
            Failed();
            return false;
        }
        if (!HasExtension(output.c_str(), ".zip")) {
            LShortString withExtension;
            withExtension.Format("%s.zip", output.c_str());
            output = withExtension;
        }
        if (LFileExists(output.c_str()) && !replace) {
            // Without "-o" an output that exists is the user's: it stays.
            PrintToConsole("The output file already exists");
            Failed();
            continue;
        }
        LSplitZipRecord record;
        record.sourcePath.Set(path);
        record.targetPath = output;
        PathGetFileName(record.targetFileName, output.c_str());
        record.splitSize = static_cast<std::uint64_t>(partSize);
        record.replace = replace;
        const LTaskResult split = RunSplitZipTask(view, record);
        if (split != LTaskResult::Done) {
            PrintToConsole("Split Process Error: %s", record.errorText.c_str());
            Failed();
            return false;
        }
    }
    return true;
}

bool MainDialog::RunEmailWord(char** argv, int argc) {
    LStringList attachments, recipients, subjects, bodies;
    GetOptionValues(argv, argc, "-a", attachments);
    GetOptionValues(argv, argc, "-e", recipients);
    GetOptionValues(argv, argc, "-s", subjects);
    GetOptionValues(argv, argc, "-b", bodies);
    LMakeOptionPathsAbsolute(attachments);
    if (attachments.count == 0) {
        Usage("EMAIL needs attachments: -a file ... -e recipients ...");
        return true;
    }
    for (std::uint64_t i = 0; i < attachments.count; ++i) {
        const char* path = attachments[i];
        const char* to = i < recipients.count ? recipients[i] : "";
        const char* subject = i < subjects.count ? subjects[i] : "";
        const char* body = i < bodies.count ? bodies[i] : "";
        if (to[0] == 0) {
            PrintToConsole("You must enter an email address");
            Failed();
            return false;
        }
        if (!IsValidEmailAddressList(to)) {
            PrintToConsole("Email address is invalid");
            Failed();
            return false;
        }
        EnsureEmailDefaults();
        SettingsWriteStringCurrentUser(kEmailSettingsSection, "UseSSL", "1");
        char replyTo[kSettingsTextSize] = {};
        SettingsReadStringCurrentUser(kEmailSettingsSection, "ReplyToEmail", "", replyTo);

        // The lock that keeps two sends of one file apart lives in the
        // program's runtime folder, never beside the user's file.
        LShortString runtime, fileName, lockName;
        LLockFile lock;
        PathGetFileName(fileName, path);
        if (LGetRuntimeFolder(runtime) && PathJoin(lockName, runtime.c_str(), fileName.c_str())) {
            lock.Acquire(lockName.c_str());
        }

        LEmailMessage base;
        base.to = to;
        base.from = replyTo;
        base.subject = subject;
        base.body = body;
        std::vector<LEmailSendStep> steps;
        const bool splitParts = archive && HasExtension(path, ".zip") && archive->multiVolume &&
                                archive->IsArchivePath(path) && archive->volumeNames.count >= 2;
        if (splitParts) {
            const unsigned long count = static_cast<unsigned long>(archive->volumeNames.count);
            for (unsigned long k = 1; k <= count; ++k) {
                LEmailSendStep step{base, std::string()};
                LString text;
                if (k < count) {
                    text.Format("%s (Part %lu of %lu)", subject, k, count);
                    step.message.subject = text.c_str();
                    if (k > 1) step.message.body.clear();
                    text.Format("Sending Email (%lu of %lu)...", k, count);
                    step.statusText = text.c_str();
                } else {
                    step.statusText = "Sending Email ...";
                }
                step.message.attachments = {archive->volumeNames[k - 1]};
                steps.push_back(std::move(step));
            }
        } else {
            base.attachments = {path};
            steps.push_back({base, "Sending Email ..."});
        }
        bool sent = true;
        for (LEmailSendStep& step : steps) {
            const std::string problem = LEmailMessageProblem(step.message);
            if (!problem.empty()) {
                std::fprintf(stderr, "%s\n", problem.c_str());
                sent = false;
                break;
            }
        }
        if (sent) sent = LSendEmailsWithProgress(view, "Sending Email", std::move(steps)) == LTaskResult::Done;
        lock.Release();
        if (!sent) {
            PrintToConsole("Sending email failed");
            Failed();
        }
    }
    return true;
}
