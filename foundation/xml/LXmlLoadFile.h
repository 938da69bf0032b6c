#pragma once
// Loading a whole XML file into a tree.

#include "foundation/threads/LTaskResult.h"
#include "foundation/xml/LXmlParser.h"

class LWaitable;

// Reads the file and parses it into the children of `root` (a nameless root
// for a whole document). The error buffer (260 bytes) receives "File does
// not exist: %s", "Not enough memory available to load %s" (when twenty
// times the file's size is not below the memory available) or "Cannot open
// xml file: %s" with the Failed answer. A loaded file answers Done even when
// the XML had errors: the reader's first error is then in the buffer and the
// tree holds what could be read. The cancel object (may be null) is asked
// before and after reading and after parsing; it also stops the parse.
LTaskResult LXmlLoadFile(LXmlElement* root, LWaitable* cancel, const char* path, char* error);
