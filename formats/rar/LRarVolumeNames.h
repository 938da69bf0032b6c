#pragma once
// The names of the volumes of a rar set.
//
// Two styles exist. New numbering: set.part1.rar, set.part2.rar ... (the
// number keeps the width of the first one: set.part01.rar, set.part02.rar).
// Old style: set.rar first, then set.r00, set.r01 ... set.r99, set.s00 ...

#include <string>

// A volume name of the new style taken apart: "/d/set.part07.rar" is stem
// "/d/set.part", digits "07", extension ".rar".
struct LRarPartName {
    std::string stem;       // everything up to and including ".part" (any case)
    std::string digits;     // at least one, only 0-9
    std::string extension;  // the path's own extension, with its dot (may be "")
};

// True when the path's file name, without its extension, ends in ".part"
// followed by digits only.
bool LRarParsePartName(const std::string& path, LRarPartName& part);

// The path of volume `number` of the set, the number written with at least as
// many digits as the parsed name had.
std::string LRarPartPath(const LRarPartName& part, unsigned long number);

// The path of the volume that follows `path`: with new numbering the next
// ".partN"; otherwise ".rar" gives ".r00" and ".rNN" the next number (".r99"
// gives ".s00"), keeping the letter's case. False when the name fits neither
// style.
bool LRarNextVolumePath(const std::string& path, bool newNumbering, std::string& next);
