#pragma once
// Where the arj tool changes an archive: never the user's file itself.
//
// The tool writes its temporary archive under a fixed name beside the
// archive it changes and replaces that archive in place. So every change runs
// on a copy in a private folder of the archive object (inside the program's
// caches folder); only when the tool succeeded does the finished copy take
// the archive's place (LCommitStagedFile: copied beside it, renamed over it,
// the archive's mode kept). A failed or cancelled
// change leaves the archive byte for byte as it was, and so does an archive
// that another program changed meanwhile (the change is refused then).

#include <sys/stat.h>

#include <string>

class LArjWorkArea {
public:
    LArjWorkArea() = default;
    ~LArjWorkArea();
    LArjWorkArea(const LArjWorkArea&) = delete;
    LArjWorkArea& operator=(const LArjWorkArea&) = delete;

    // Makes the private folder inside parentFolder and, with copyArchive,
    // copies the archive into it (nothing is copied when the archive does
    // not exist yet: the tool then makes a new one). False with errorText.
    bool Begin(const char* archivePath, const char* parentFolder, bool copyArchive, std::string& errorText);
    // The copy the tool works on ("archive.arj" in the private folder).
    const std::string& Copy() const { return copy_; }
    // A new empty folder inside the private folder; "" when it cannot be made.
    std::string MakeFolder(const char* name);
    // Puts the copy in the archive's place. False with errorText (the
    // archive is then as it was).
    bool Commit(std::string& errorText);

private:
    std::string archive_;
    std::string folder_;
    std::string copy_;
    bool existed_ = false;
    struct stat before_ {};
};

// A private empty folder made inside a parent folder and removed (with what
// it holds, never following links) with the object.
class LArjScratchFolder {
public:
    LArjScratchFolder() = default;
    ~LArjScratchFolder();
    LArjScratchFolder(const LArjScratchFolder&) = delete;
    LArjScratchFolder& operator=(const LArjScratchFolder&) = delete;
    bool Make(const char* parentFolder);
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};
