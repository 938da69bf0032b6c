/*
 * Converts a parsed XML tree into a tree of LPropertyValue. Both entry points let the XML parser
 * build an element tree first and refuse it if the parser noted an error. ReadDocument then finds
 * the plist element, and ReadValue recurses through its first value. A failure at any depth fails
 * the whole document, and the caller's value is replaced only after everything was read.
 */
#include "foundation/xml/LPropertyList.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "foundation/codecs/LBase64.h"
#include "foundation/memory/LByteBuffer.h"
#include "foundation/xml/LXmlLoadFile.h"
#include "foundation/xml/LXmlParser.h"

namespace {

// Text nodes have no name, so the null test has to come before strcmp.
bool Named(const LXmlElement* node, const char* name) { return node->name && std::strcmp(node->name, name) == 0; }

// The text of an element ("" when it has none).
std::string TextOf(const LXmlElement* node) {
    std::string text;
    // Text can lie in several nodes when a comment splits it: "12", a comment and "34" give
    // "1234", as the comment is a named child.
    for (const LXmlElement* child = node->firstChild; child; child = child->next)
        if (!child->name && child->text) text += child->text;
    return text;
}

// The next element among the siblings from `node` on (comments and texts
// passed over).
const LXmlElement* NextElement(const LXmlElement* node) {
    while (node && (!node->name || node->name[0] == '!' || node->name[0] == '?')) node = node->next;
    return node;
}

bool ReadValue(const LXmlElement* node, LPropertyValue& value, int depth) {
    // ReadDocument starts at depth 1 and each array or dictionary adds one, which bounds the
    // recursion.
    if (depth > LXmlParser::kMaxDepth) return false;
    value = LPropertyValue();
    if (Named(node, "string")) {
        // The kind needs no setting here, because a fresh value is already a String.
        value.text = TextOf(node);
    } else if (Named(node, "date")) {
        value.kind = LPropertyValue::Kind::Date;
        value.text = TextOf(node);
    } else if (Named(node, "integer")) {
        value.kind = LPropertyValue::Kind::Integer;
        const std::string text = TextOf(node);
        char* end = nullptr;
        // strtoll sets errno on overflow but does not clear it, so an older ERANGE would otherwise
        // reject a good number.
        errno = 0;
        value.integer = std::strtoll(text.c_str(), &end, 10);
        // "12x" fails because end stops at the x. Empty text needs its own test: end then points
        // at the terminator, just as after a complete number.
        if (text.empty() || *end != 0 || errno == ERANGE) return false;
    } else if (Named(node, "real")) {
        value.kind = LPropertyValue::Kind::Real;
        const std::string text = TextOf(node);
        char* end = nullptr;
        value.real = std::strtod(text.c_str(), &end);
        if (text.empty() || *end != 0) return false;
    } else if (Named(node, "true") || Named(node, "false")) {
        value.kind = LPropertyValue::Kind::Boolean;
        value.boolean = Named(node, "true");
    } else if (Named(node, "data")) {
        value.kind = LPropertyValue::Kind::Data;
        const std::string text = TextOf(node);
        LByteBuffer bytes;
        const std::size_t count = Base64Decode(text.c_str(), text.size(), &bytes);
        // With nothing decoded the vector stays empty, and the result is still a Data value.
        if (count > 0) value.data.assign(bytes.data, bytes.data + count);
    } else if (Named(node, "array")) {
        value.kind = LPropertyValue::Kind::Array;
        for (const LXmlElement* item = NextElement(node->firstChild); item; item = NextElement(item->next)) {
            value.items.emplace_back();
            // Each item is filled in place inside the array. A half-filled array left by a failure
            // is dropped with the local value in ReadDocument.
            if (!ReadValue(item, value.items.back(), depth + 1)) return false;
        }
    } else if (Named(node, "dict")) {
        value.kind = LPropertyValue::Kind::Dictionary;
        for (const LXmlElement* key = NextElement(node->firstChild); key; key = NextElement(key->next)) {
            const LXmlElement* member = NextElement(key->next);
            // Keys and values must alternate: a value without a key in front, or a last key
            // without a value, fails the dictionary.
            if (!Named(key, "key") || member == nullptr) return false;
            value.members.emplace_back(TextOf(key), LPropertyValue());
            if (!ReadValue(member, value.members.back().second, depth + 1)) return false;
            // Moves on to the value, so that the loop's step lands on the next key. For key a,
            // string, key b, true the loop runs twice, at a and at b.
            key = member;
        }
    } else {
        return false;
    }
    return true;
}

bool ReadDocument(const LXmlElement& root, LPropertyValue& out) {
    const LXmlElement* plist = LXmlFindChild(&root, "plist");
    const LXmlElement* top = plist ? NextElement(plist->firstChild) : nullptr;
    // Reading into a local value keeps `out` untouched on failure.
    LPropertyValue value;
    if (top == nullptr || !ReadValue(top, value, 1)) return false;
    out = std::move(value);
    return true;
}

}  // namespace

const LPropertyValue* LPropertyValue::Find(std::string_view key) const {
    for (const auto& [name, member] : members)
        if (name == key) return &member;
    return nullptr;
}

std::string LPropertyValue::StringOf(std::string_view key) const {
    const LPropertyValue* member = Find(key);
    return member && member->kind == Kind::String ? member->text : std::string();
}

bool LParsePropertyList(const char* document, LPropertyValue& out) {
    if (document == nullptr) return false;
    LXmlElement root;
    LXmlParser::Reader reader(document);
    LXmlParser::ParseContent(&root, reader);
    // The parser leaves a partial tree after an error, so the error text must be looked at before
    // the tree is used.
    return reader.error[0] == 0 && ReadDocument(root, out);
}

bool LLoadPropertyListFile(const char* path, LPropertyValue& out) {
    if (path == nullptr) return false;
    LXmlElement root;
    char error[LXmlParser::kErrorSize] = {};
    // Done alone is not enough, as it is also the answer for a file whose XML had errors.
    if (LXmlLoadFile(&root, nullptr, path, error) != LTaskResult::Done || error[0] != 0) return false;
    return ReadDocument(root, out);
}
