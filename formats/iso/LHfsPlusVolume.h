#pragma once
// Reading an HFS+ (or HFSX) volume that starts at byte 0 of the image into
// the node tree.
//
// The catalog file is read through its extents (and those the extents
// overflow file adds) with the node size its B-tree header gives; its leaf
// nodes are walked along their chain from the first leaf. Every folder and
// file record becomes a node, placed under the folder whose catalog id is
// its parent id (looked up in a table, so the tree is built in one pass);
// the volume's root folder appears under the tree's root with the volume's
// name. Names are UTF-16 and decode to UTF-8, a '/' in a catalog name
// becoming ':' as the volume shows it to programs. Files get their data
// fork's extents in bytes, with the volume's block size, overflow extents
// included; hard links reach their target's data; symbolic links carry
// their target (the data of their fork) and extract as links; files
// compressed by the file system carry a data problem. The file system's private folders are
// not listed.
//
// Node offsets, record lengths, key and name lengths are checked against
// their node; a leaf chain that loops, ids that form a loop and nesting
// deeper than LImageTreeLimits::kMaxDepth never hang or overflow the read.

#include <string>

class LImageFile;
class LImageNode;

// True when the image holds an HFS+ or HFSX volume header at byte 1024.
bool LHasHfsPlusSignature(const LImageFile& image);

// False with the reason (a phrase) in error; what was read stays attached.
bool LReadHfsPlusVolume(const LImageFile& image, LImageNode& root, std::string& error);
