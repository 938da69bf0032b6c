#pragma once
// The program's own XML reader: builds a tree of element and text nodes from
// a NUL-terminated UTF-8 text.
//
// The reader is tolerant. It never rejects a document as a whole: the first
// structural error is written (as "Ln %d, Col %d: <message>") into the
// reader's 260-byte error buffer, the element it happened in stops, and the
// enclosing elements go on reading what follows. What was built stays.
//
// Special markup keeps its keyword as the node's name: the declaration is an
// element "?xml" with attributes; a comment is "!--", a CDATA section
// "![CDATA[" and a document type declaration "!DOCTYPE", each with one
// nameless child holding its raw text. Entities are decoded; texts between
// elements are trimmed of control characters unless `xml:space` was given on
// the element or an ancestor. There is no validation, no namespace handling
// and no encoding conversion.
//
// Elements nest at most kMaxDepth deep: a deeper document stops there with an
// error, so untrusted input cannot exhaust the stack.

#include <cstddef>
#include <cstdint>

#include "foundation/containers/LStringMap.h"

class LWaitable;

class LXmlParser {
public:
    static constexpr int kMaxDepth = 256;
    static constexpr std::size_t kNameSize = 260;
    static constexpr std::size_t kErrorSize = 260;

    // One node of the tree: an element (it has a name) or a text (no name).
    struct Element {
        Element* next = nullptr;
        // Set when the element or an ancestor carries xml:space; copied into
        // each child when it is made.
        std::uint8_t preserveSpace = 0;
        // Attribute name -> value, in ascending strcmp order of the names.
        LStringMap attributes;
        Element* firstChild = nullptr;
        char* name = nullptr;  // heap copy; null for a text node
        char* text = nullptr;  // heap copy, for text nodes

        Element() = default;
        Element(const Element&) = delete;
        Element& operator=(const Element&) = delete;
        // Frees the children, the name and the text (not the siblings).
        ~Element();

        void SetName(const char* value);
        void SetText(const char* value, std::size_t length);
        // Appends a node (taken over) at the end of the children.
        void AppendChild(Element* child);
        // The value of an attribute, or null.
        const char* Attribute(const char* attributeName) const;
        // Sets (or replaces) an attribute's value.
        void SetAttribute(const char* attributeName, const char* value);
    };

    // The state of one parse.
    struct Reader {
        const char* text = "";
        char error[kErrorSize] = {};  // empty: no error; the first error stays
        std::size_t position = 0;
        int line = 1;
        int column = 1;               // bytes, not characters
        LWaitable* cancel = nullptr;  // optional; IsSignalled stops the parse
        int depth = 0;                // elements open around the current one
        bool stopped = false;         // cancelled, or nested too deeply

        Reader() = default;
        explicit Reader(const char* input, LWaitable* cancelObject = nullptr) : text(input), cancel(cancelObject) {}
    };

    // Parses the content of `node` (its children) up to the node's closing
    // tag or the end of the text; a whole document is parsed into a nameless
    // root. Children the node had are freed first.
    static void ParseContent(Element* node, Reader& reader);
    // Parses one element after its name: the attributes, then its content or
    // its raw text. `delimiter` is the character that ended the name.
    static void ParseElement(Element* node, const char* name, int delimiter, Reader& reader, std::uint8_t preserve);
    // Reads a tag or attribute name (or an unquoted value) into a 260-byte
    // buffer; answers the delimiter that ended it (0 at the end of the text).
    static int ReadName(Reader& reader, char* out);
    // Reads an attribute value; answers the delimiter that ended it.
    static int ReadAttributeValue(Reader& reader, LString& out);
    // Decodes one entity after "&" into out (at most 4 bytes, terminated);
    // answers the number of bytes.
    static int ReadEntity(Reader& reader, char* out);
    // The next character, 0 at the end; each line break (CR, LF, CR LF or
    // LF CR) reads as one LF.
    static int GetChar(Reader& reader);

    // Records an error ("Ln %d, Col %d: " and the message) when none is there yet.
    static void SetError(Reader& reader, const char* message);
};

using LXmlElement = LXmlParser::Element;

// Removes control characters (bytes 1-31) from the start, and every byte below
// 32 from the end, in place. Blanks stay.
void LXmlTrimControlChars(char* text);
// The first child whose name equals `name` (a text node counts as ""), or null.
LXmlElement* LXmlFindChild(const LXmlElement* node, const char* name);
// Frees a list of siblings with everything they hold.
void LXmlFreeElementList(LXmlElement* first);
