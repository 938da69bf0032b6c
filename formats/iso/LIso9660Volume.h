#pragma once
// Reading an ISO 9660 volume (ECMA-119) into the node tree, with Rock Ridge
// names and Joliet names.
//
// Of the three trees an image may carry, the one with the fullest names is
// read: the primary tree with its Rock Ridge names when the volume uses Rock
// Ridge (names of any length, case and character, as on the disc's source),
// else the Joliet tree (UCS-2, at most 64 characters per name as most tools
// write them), else the primary tree's own names (their ";1" version and a
// final '.' of an extension-less name removed). Rock Ridge folders that a
// tool moved aside for depth ("rr_moved") are shown at their real places;
// symbolic links become link nodes.
//
// Files recorded in several extents (the parts of a file of 4 GiB or more)
// get one node with every extent; interleaved files are listed with a data
// problem. Every length, position and count taken from the image is checked
// against its record, its sector and the image; a folder met twice (a loop)
// and nesting deeper than LImageTreeLimits::kMaxDepth fail the read.

#include <string>

class LImageFile;
class LImageNode;

struct LIso9660Info {
    bool joliet = false;     // the Joliet tree was read
    bool rockRidge = false;  // the primary tree was read with Rock Ridge names
};

// Reads the volume whose descriptors start at sector 16 into the root.
// False with the reason (a phrase) in error; what was read stays attached.
bool LReadIso9660Volume(const LImageFile& image, LImageNode& root, LIso9660Info& info, std::string& error);
