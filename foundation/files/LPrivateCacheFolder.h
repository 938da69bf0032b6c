#pragma once
// A uniquely named private folder (mode 0700) inside the program's caches
// folder, made from the pattern "0XXXXXX", for work that needs room of its
// own for a while (the files of an archive being converted or rebuilt). The
// object removes the folder with everything in it (never following links)
// when it goes away; it removes nothing it did not make.

#include <string>

class LPrivateCacheFolder {
public:
    LPrivateCacheFolder() = default;
    ~LPrivateCacheFolder() { Remove(); }
    LPrivateCacheFolder(const LPrivateCacheFolder&) = delete;
    LPrivateCacheFolder& operator=(const LPrivateCacheFolder&) = delete;

    // Makes the folder; false when it could not be made.
    bool Create();
    // The folder's path ("" before Create).
    const char* Path() const { return path_.c_str(); }
    // Removes the folder and its contents now.
    void Remove();

private:
    std::string path_;
};
