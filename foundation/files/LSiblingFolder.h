#pragma once
// A private staging folder beside a target file.
//
// Tools that replace a file themselves (zip, zipcloak) write their new file
// into a folder they are told of and rename it over the target when done.
// Giving them a folder of their own beside the target keeps that rename on
// one file system, and whatever a killed run left there goes away with the
// folder: the object removes the folder with everything in it (never
// following links) when it goes away. The folder's name records the process
// that made it, so what a killed program left behind is removed by the next
// one made beside the same target (LRemoveStaleSiblings).

#include <string>

class LSiblingTemporaryFolder {
public:
    LSiblingTemporaryFolder() = default;
    ~LSiblingTemporaryFolder() { Remove(); }
    LSiblingTemporaryFolder(const LSiblingTemporaryFolder&) = delete;
    LSiblingTemporaryFolder& operator=(const LSiblingTemporaryFolder&) = delete;

    // Makes a hidden, uniquely named folder (mode 0700) in the target's
    // folder. False when it could not be made.
    bool Create(const char* target);
    // The folder's path ("" before Create).
    const char* Path() const { return path_.c_str(); }
    // Removes the folder and its contents now.
    void Remove();

private:
    std::string path_;
};
