#pragma once
// Turns an XML tree (LXmlParser) back into indented text.
//
// Each element starts on its own line indented by one tab per level; element
// children follow on their own lines, and the closing tag comes on its own
// line. An element that holds only text is written on one line. Attributes
// come out in ascending order of their names (the declaration's "version"
// first). Blank texts are left out. A negative level writes inline: no
// indentation, no line break after an opening or empty tag.

#include "foundation/text/LString.h"
#include "foundation/xml/LXmlParser.h"

class LXmlWriter {
public:
    // Appends the node's text form at the level. Answers false when it is a
    // blank text node and nothing was written, else true.
    static bool WriteElement(const LXmlElement* node, LString& out, int level);
    // Appends the text with <, >, " and & written as entities.
    static void AppendEscaped(LString& out, const char* text);
    // A whole document: every top-level node (the children of the nameless
    // root) at level 0.
    static void WriteDocument(const LXmlElement* root, LString& out);
};
