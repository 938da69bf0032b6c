#pragma once
// The shared settings file "SharedSettings.xml" in the program's "Shared"
// folder: a few values that other programs of the maker read and write too
// (the distributor shown in the About box, installed component versions,
// counters of related programs, the referral id).
//
// Layout: one top-level element per section, named after it, holding one
// empty element per value, named after the value, whose attribute "value"
// holds the text:
//
//   <Software>
//   	<Ref value="abc"/>
//   </Software>
//
// Names are case-sensitive. Changes are made under an exclusive lock on the
// lock file "SharedSettings.lock" beside the file, from loading the file to
// writing it, and the new contents replace the file by rename, so concurrent
// writers never lose each other's values and a reader always sees a whole
// file. Readers take no lock.

#include <cstdint>

#include "foundation/text/LString.h"
#include "foundation/xml/LXmlParser.h"

inline constexpr const char* kSharedSettingsFileName = "SharedSettings.xml";

// The full path of the file; the folders are created when missing. False
// (and an empty path) when there is no place for it.
bool SharedSettingsPath(LShortString& out);

// Copies the "value" attribute of section/name into out (4,096 bytes, at most
// 4,095 bytes, cut on a character boundary) and answers true. A missing,
// unreadable or malformed file, section, value or attribute gives the default
// (null: "") and false.
bool SharedSettingsRead(const char* section, const char* name, const char* defaultValue, char* out);
// A value read as a decimal integer (leading blanks and a sign allowed); the
// default when it is missing or empty.
int SharedSettingsReadInt(const char* section, const char* name, int defaultValue);

// Replaces the file with every top-level node of the tree. False when the
// file could not be written; the old file is then untouched.
bool SharedSettingsWrite(const LXmlElement* root);
// Sets one value: the section element is found (or added at the end), then
// its value element (or added at its end), whose "value" attribute gets the
// text. False when the change could not be stored: a name the file cannot
// hold (empty, or with blanks, quotes or markup characters), a file that
// exists but cannot be read, or a failed write.
bool SharedSettingsSetValue(const char* section, const char* name, const char* value);
