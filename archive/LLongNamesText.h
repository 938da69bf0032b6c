#pragma once
// The error of a listing that left out the entries whose names Linux cannot
// hold (the listings of tar, 7z and disc images say it alike).
inline constexpr const char* kLongNamesNotListedText = "Entries whose names are longer than 4,095 bytes are not listed.";
