#pragma once
// A list file for the 7-Zip tool: the names of one run, one a line.
//
// The file gets a unique name ("tessary7zfilelist-XXXXXX.txt", mode 0600) in
// a private folder of the caller (the archive's temporary folder), and is
// removed when the object goes away, after the run that read it. Every name
// is written in double quotes: the tool trims blanks around the names of a
// list file and takes off one pair of quotes around a name, so names that
// begin or end with a blank, or hold a quote, arrive whole. The tool reads
// the file as UTF-8 (L7ZipBuildCommand gives it "-scsUTF-8").

#include <string>
#include <string_view>

class L7ZipListFile {
public:
    L7ZipListFile() = default;
    ~L7ZipListFile();
    L7ZipListFile(const L7ZipListFile&) = delete;
    L7ZipListFile& operator=(const L7ZipListFile&) = delete;

    // Makes a new, empty list file in folder (empty: the program's caches
    // folder). False when it cannot be made.
    bool Create(const std::string& folder);
    // Appends a name. False for a name that no list file can carry (empty,
    // or holding a line break or a zero byte) and when the write fails.
    bool Add(std::string_view name);
    // Closes the file once every name is in; false when a write failed.
    bool Close();
    // Deletes the file now.
    void Remove();

    const std::string& Path() const { return path_; }

private:
    std::string path_;
    int fd_ = -1;
    bool failed_ = false;
};
