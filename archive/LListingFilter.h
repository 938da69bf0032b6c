#pragma once
// Which entries a listing leaves out when the user hides hidden files.

// The setting "HiddenFiles" under "Settings" is on: non-empty and not
// starting with '0'. Read it once per listing.
bool LListingHidesHiddenFiles();

// With that setting on, an entry is left out when the folder holding it (its
// folder inside the archive) is hidden, or when that folder climbs with "..".
bool LListingHidesEntryIn(const char* folder);
