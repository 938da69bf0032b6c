/*
 * Serialises an element tree by recursion, appending to the caller's string without clearing it.
 * WriteDocument passes each top-level node to WriteElement, which branches on the name: none means
 * text, a leading '!' means raw markup, anything else becomes a tag with attributes and children.
 * Ordinary text and attribute values go through AppendEscaped because the parser stored them
 * decoded. A negative level stays negative for the whole subtree.
 */
#include "foundation/xml/LXmlWriter.h"

#include <cstring>
#include <strings.h>

namespace {

bool IsBlank(const char* text) {
    for (; *text; ++text) {
        if (*text != '\t' && *text != '\n' && *text != '\r' && *text != ' ') return false;
    }
    return true;
}

void AppendTabs(LString& out, int level) {
    for (int i = 0; i < level; ++i) out.AppendChar('\t');
}

// A text node: its text line by line, escaped, each line end as one LF.
bool WriteText(const LXmlElement* node, LString& out) {
    const char* text = node->text;
    if (!text && node->firstChild) text = node->firstChild->text;
    if (!text || IsBlank(text)) return false;
    LString line;
    // Each pass writes one line. A break at the very end leads to one more, empty pass, so its LF
    // is kept.
    for (const char* at = text;;) {
        std::size_t length = std::strcspn(at, "\r\n");
        line.Empty();
        line.Append(at, length);
        LXmlWriter::AppendEscaped(out, line.c_str());
        at += length;
        if (!*at) break;
        // CR LF or LF CR is one line end, but two equal characters are two, so an empty line
        // survives.
        const char other = *at == '\r' ? '\n' : '\r';
        ++at;
        if (*at == other) ++at;
        out.AppendChar('\n');
    }
    return true;
}

void WriteAttribute(LString& out, const char* name, const char* value) {
    out.AppendChar(' ');
    out.Append(name);
    out.Append("=\"");
    LXmlWriter::AppendEscaped(out, value);
    out.AppendChar('"');
}

}  // namespace

// Goes over the input once, so an ampersand it writes is not escaped again. Bytes of multi-byte
// UTF-8 characters never equal the four and pass unchanged. Null adds nothing.
void LXmlWriter::AppendEscaped(LString& out, const char* text) {
    if (!text) return;
    for (const char* at = text; *at; ++at) {
        switch (*at) {
        case '<': out.Append("&lt;"); break;
        case '>': out.Append("&gt;"); break;
        case '"': out.Append("&quot;"); break;
        case '&': out.Append("&amp;"); break;
        default: out.AppendChar(*at);
        }
    }
}

bool LXmlWriter::WriteElement(const LXmlElement* node, LString& out, int level) {
    if (!node->name) return WriteText(node, out);
    const char* name = node->name;
    AppendTabs(out, level);
    out.AppendChar('<');
    out.Append(name);

    // The children hold raw text, so escaping it here would alter a comment or CDATA section on
    // the next read.
    if (name[0] == '!') {
        for (const LXmlElement* child = node->firstChild; child; child = child->next) out.Append(child->text);
        if (std::strcmp(name, "!--") == 0) out.Append("-->");
        else if (strcasecmp(name, "![CDATA[") == 0) out.Append("]]>");
        else out.AppendChar('>');
        if (level >= 0) out.AppendChar('\n');
        return true;
    }

    const bool declaration = std::strcmp(name, "?xml") == 0;
    // The map's order would put "encoding" before "version", so version is written here and
    // skipped in the loop.
    if (declaration) {
        const char* version = node->Attribute("version");
        if (version && *version) WriteAttribute(out, "version", version);
    }
    for (const LStringMapNode* a = node->attributes.First(); a; a = LStringMap::Next(a)) {
        if (declaration && strcasecmp(a->key.c_str(), "version") == 0) continue;
        WriteAttribute(out, a->key.c_str(), a->value ? a->value->c_str() : "");
    }

    // Comments and CDATA sections have names, so they count as named children and select the
    // multi-line layout.
    bool namedChild = false, textChild = false;
    for (const LXmlElement* child = node->firstChild; child; child = child->next) {
        if (child->name) namedChild = true;
        else if (child->text && !IsBlank(child->text)) textChild = true;
    }
    const int childLevel = level >= 0 ? level + 1 : -1;
    if (namedChild) {
        out.AppendChar('>');
        if (level >= 0) out.AppendChar('\n');
        for (const LXmlElement* child = node->firstChild; child; child = child->next) WriteElement(child, out, childLevel);
        AppendTabs(out, level);
    } else if (textChild) {
        out.AppendChar('>');
        for (const LXmlElement* child = node->firstChild; child; child = child->next) WriteElement(child, out, childLevel);
    } else {
        out.Append(name[0] == '?' ? "?>" : "/>");
        if (level >= 0) out.AppendChar('\n');
        return true;
    }
    out.Append("</");
    out.Append(name);
    out.Append(">\n");
    return true;
}

void LXmlWriter::WriteDocument(const LXmlElement* root, LString& out) {
    for (const LXmlElement* node = root->firstChild; node; node = node->next) WriteElement(node, out, 0);
}
