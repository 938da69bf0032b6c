#pragma once
// Copying files and folder trees.
//
// A copy never writes into the destination in place: it goes into a
// temporary file beside it that replaces the destination only when complete,
// so a failed or cancelled copy leaves a previous destination as it was. A
// copy of a file onto itself (the same file, also through a link) is refused.
// Symbolic links are copied as links, never followed.

#include "foundation/threads/LTaskResult.h"

class LWaitable;

// Copies data, mode, times and extended attributes; a symbolic link is copied
// as a link. Replaces an existing destination. True on success.
bool LCopyFileReplacing(const char* source, const char* destination);

// Copies the file with progress ("Copy File" heading, the destination's name
// as the detail line) and cancel through the waitable (which may be null).
// The destination's folder must exist. An existing destination that another
// holder has locked is not replaced; a new destination gets 0666 filtered by
// the file-creation mask, a replaced one keeps its mode; the copy gets the
// source's modification time (whole seconds). Done, Cancelled or Failed.
LTaskResult LCopyFileWithProgress(LWaitable* progress, const char* source, const char* destination);

// Copies the folder's tree into the destination folder (made when missing):
// sub-folders are made (mode 0777 filtered by the file-creation mask) and
// files copied with LCopyFileReplacing. Links inside the tree are copied as
// links, and a destination inside the source is not copied into itself.
// True when everything was copied.
bool LCopyFolderTree(const char* sourceFolder, const char* destinationFolder);
