#pragma once
// Existence tests and operations on folders and folder trees.
//
// Tree operations never follow a symbolic link found inside the tree: a link
// is deleted (or left alone) as a link, never descended into, so a link to an
// outside folder cannot make them touch that folder. Folders are walked
// through descriptors, so trees deeper than a 4,096-byte path are handled too.

#include <cstdint>
#include <string_view>
#include <sys/types.h>

// True when an entry of that name exists (a dangling symbolic link counts).
bool LFileExists(const char* path);
// True when the path names a folder (a link to a folder counts).
bool LFolderExists(const char* path);

// Makes missing parent folders, then the folder itself. True only when this
// last folder was made: an existing folder answers false and changes nothing.
// Folders get `mode` filtered by the process's file-creation mask; private
// folders pass 0700.
bool LCreateFolderRecursive(const char* path, mode_t mode = 0777);

// Deletes everything inside the folder, then the folder, however deep the
// tree (two descriptors open at a time); true when the folder is gone. A path naming a file or a symbolic link deletes nothing (false).
bool LDeleteFolderTree(const char* path);
// The same, first giving each folder of the tree (that the user owns) owner
// read, write and search rights, so read-only folders do not stop it.
bool LDeleteFolderTreeForce(const char* path);
// Deletes the entries of the folder that are not folders (no recursion), then
// tries to remove the folder; true when the folder is gone.
bool LDeleteFolderFiles(const char* path);
// Deletes the entry at the '/'-separated relative path below the folder open
// at folderFd (a folder with everything in it), however deep the path, never
// following a link on the way. With pruneEmptyParents the folders of the path
// that are empty afterwards go too, from the deepest up (the folder at
// folderFd stays). True when the entry is gone or was not there; a path with
// a ".." part is refused (false).
bool LDeleteEntryBelow(int folderFd, std::string_view relative, bool pruneEmptyParents);

// Opens the permissions of the path and, for a folder, of everything below it:
// 0777 filtered by the process's file-creation mask. Symbolic links and what
// they lead to are left alone. True when every change succeeded.
bool LChmodRecursive(const char* path);

// Bytes available to the user on the volume holding the path (a path that does
// not exist yet is measured at its nearest existing folder); 0 when the volume
// cannot be queried.
std::uint64_t LGetFreeDiskSpace(const char* path);

// True when a file can be created, locked and deleted in the folder. The probe
// file has a unique name and is always deleted again.
bool LDirectoryIsWritable(const char* folder);

// The process's file-creation mask, read without changing it.
mode_t LProcessUmask();
