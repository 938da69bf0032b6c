#pragma once
// What an add gives the 7-Zip tool: a private folder in which every source
// lies at the name it takes inside the archive, so that one run, started in
// that folder with the names in a list file, stores each under its name.
//
// A file is placed as a second name of itself (a hard link) wherever the
// file system allows, so staging costs nothing and the tool reads the user's
// own bytes; elsewhere it is copied, with progress and cancel, keeping its
// mode and time. Links are placed as links (the tool stores them as links).
// Anything else (devices, pipes, sockets) is left out: a tool reading a pipe
// would wait for ever. The user's files are only ever read, and the folder
// goes away with the object, however deep.

#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

#include "foundation/threads/LTaskResult.h"

class LWaitable;

class L7ZipStagedSources {
public:
    L7ZipStagedSources() = default;
    ~L7ZipStagedSources();
    L7ZipStagedSources(const L7ZipStagedSources&) = delete;
    L7ZipStagedSources& operator=(const L7ZipStagedSources&) = delete;

    // Makes the private folder inside parentFolder (the archive's own
    // temporary folder). False when it cannot be made.
    bool Create(const char* parentFolder);
    const std::string& Root() const { return root_; }
    // The staged path of a name ("" before Create).
    std::string PathOf(const std::string& name) const;
    // True when something lies at the name already.
    bool Holds(const std::string& name) const;

    // Places the file or link at the name ('/'-separated below the root;
    // the folders on the way are made). Done, Cancelled (a copy was
    // cancelled) or Failed (the source cannot be read or is neither file
    // nor link).
    LTaskResult StageFile(const char* source, const std::string& name, LWaitable* progress);
    // Places the folder with everything below it at the name; the file
    // `exclude` (the archive itself) is left out wherever it is met.
    LTaskResult StageTree(const char* source, const std::string& name, LWaitable* progress,
                          const struct stat* exclude);
    // Makes an empty folder at the name that takes the source folder's time.
    bool StageFolder(const char* source, const std::string& name);
    // Gives the staged folders the modes and times of their sources (placing
    // entries in them changed their times). Call once everything is placed.
    void SetFolderTimes();

private:
    bool MakeParents(const std::string& path);

    std::string root_;
    // Staged folders and the folders they stand for.
    std::vector<std::pair<std::string, std::string>> folders_;
};
