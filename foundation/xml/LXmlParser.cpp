/*
 * Parses XML text in one forward pass into a tree of elements linked by firstChild and next.
 * ParseContent reads the children of a node and calls ParseElement for each opening tag, which
 * reads the attributes and calls ParseContent again for what lies inside. Text collects in a
 * pending buffer and becomes nameless children. The Reader carries the shared state: position,
 * line and column, depth, the first error and the stopped flag that ends the loops on all levels.
 * Errors are noted rather than thrown, so the tree keeps what was read up to and around them.
 */
#include "foundation/xml/LXmlParser.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "foundation/text/LUtf.h"
#include "foundation/threads/LWaitable.h"

namespace {

// Leaves room for the terminating zero in buffers of kNameSize bytes.
constexpr std::size_t kMaxNameLength = LXmlParser::kNameSize - 1;
// Entity names longer than this are not entities.
constexpr int kMaxEntityLength = 23;
// The cancel object is asked each time the reader has moved this far.
constexpr std::size_t kCancelPollBytes = 512;

constexpr const char* kSemicolonError =
    "Strings starting with an ampersand (&) must end with a semicolon (;). Either replace the '&' with "
    "'&amp;' or add a ';' at the end of the control string.";
constexpr const char* kUnterminatedError =
    "(EOF) Element <%s> should be terminated with </%s>. Check you have terminated your element properly.";
constexpr const char* kMismatchError =
    "Element <%s> should be terminated with </%s>, was with %s. Check you have terminated your element properly.";
constexpr const char* kMisplacedCloseError = "Misplaced </%s> which does not match a <%s>.";
constexpr const char* kMisplacedOpenError = "Misplaced < without name. Use &lt; instead of < if appropriate.";
constexpr const char* kNoClosingBracketError = "Tag <%s> does not have a closing '>'";
// The limit is written out in this text, so it has to be kept in step with kMaxDepth.
constexpr const char* kTooDeepError = "Element <%s> is nested more than 256 levels deep.";

// Allocates with malloc, so the copy must be released with free, as Element does. It aborts when
// memory runs out, and callers need no null check.
char* CopyText(const char* text, std::size_t length) {
    char* copy = static_cast<char*>(std::malloc(length + 1));
    if (!copy) std::abort();
    std::memcpy(copy, text, length);
    copy[length] = 0;
    return copy;
}

// A carriage return is missing from the list because GetChar already turns it into '\n'.
bool IsNameDelimiter(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '/' || c == '=' || c == '>'; }

// The common part of ReadName and ReadAttributeValue: characters up to a
// delimiter outside quotes, quotes removed, entities decoded. `store` takes
// each byte and answers true when the name is complete (the markup keywords).
template <typename Store>
int ReadToken(LXmlParser::Reader& reader, Store store) {
    // Holds the open quote character, or 0 outside quotes. For "x y"> the blank is kept as an
    // ordinary character, and the '>' after the closing quote is the delimiter returned. The other
    // kind of quote inside is kept too, as in "it's".
    int quote = 0;
    for (;;) {
        int c = LXmlParser::GetChar(reader);
        if (c == 0) return 0;
        if (quote == 0 && IsNameDelimiter(c)) return c;
        if (c == '"' || c == '\'') {
            if (quote == 0) {
                quote = c;
                continue;
            }
            if (quote == c) {
                quote = 0;
                continue;
            }
        }
        if (c == '&') {
            // Eight bytes are enough for the longest result, four UTF-8 bytes and a zero.
            char entity[8];
            int n = LXmlParser::ReadEntity(reader, entity);
            for (int i = 0; i < n; ++i) {
                // Decoded characters go straight to `store`, so a &quot; or &gt; neither opens a
                // quote nor ends the token.
                if (store(entity[i])) return c;
            }
            continue;
        }
        // Here the answer is the last character read and not a delimiter. ParseElement does not
        // look at it for names beginning with '!'.
        if (store(static_cast<char>(c))) return c;
    }
}

// Appends a code point as UTF-8. A character reference can name anything, so
// the value is checked: U+0000 gives nothing (texts end at a zero byte), and
// surrogates or values beyond U+10FFFF give U+FFFD.
int EncodeCodePoint(std::uint32_t codePoint, char* out) {
    if (codePoint == 0) {
        out[0] = 0;
        return 0;
    }
    if ((codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint > 0x10FFFF) codePoint = 0xFFFD;
    const char32_t text[2] = {static_cast<char32_t>(codePoint), 0};
    // The limit of 5 is four UTF-8 bytes plus the terminator.
    Utf32ToUtf8(out, text, 5);
    return static_cast<int>(std::strlen(out));
}

// The value of "#x..." (hexadecimal, other characters skipped) or "#..."
// (decimal); values beyond U+10FFFF stop growing there.
std::uint32_t NumericReference(const char* name) {
    std::uint32_t value = 0;
    // Only a lower-case x selects hexadecimal: "#x41" gives 4 * 16 + 1 = 65, the same as "#65".
    if (name[1] == 'x') {
        for (const char* p = name + 2; *p; ++p) {
            int digit = (*p >= '0' && *p <= '9')   ? *p - '0'
                        : (*p >= 'a' && *p <= 'f') ? *p - 'a' + 10
                        : (*p >= 'A' && *p <= 'F') ? *p - 'A' + 10
                                                   : -1;
            if (digit < 0) continue;
            value = value * 16 + static_cast<std::uint32_t>(digit);
            // Stopping at the first value past the Unicode range keeps the 32-bit number from
            // overflowing on long digit strings. EncodeCodePoint turns 0x110000 into U+FFFD.
            if (value > 0x10FFFF) return 0x110000;
        }
        return value;
    }
    for (const char* p = name + 1; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + static_cast<std::uint32_t>(*p - '0');
        if (value > 0x10FFFF) return 0x110000;
    }
    return value;
}

// Attaches the text read since the last element as a text child.
void AttachPendingText(LXmlElement* node, LXmlElement*& tail, LString& pending) {
    if (pending.IsEmpty()) return;
    // Trims line breaks and tabs but not blanks: a line break and two blanks between elements
    // still leave a text child of two blanks.
    if (!node->preserveSpace) LXmlTrimControlChars(pending.data);
    // The trim works directly on the buffer and leaves the string's own length behind, so the
    // length is measured again.
    std::size_t length = std::strlen(pending.c_str());
    if (length > 0) {
        auto* child = new LXmlElement;
        child->preserveSpace = node->preserveSpace;
        child->SetText(pending.c_str(), length);
        if (tail) tail->next = child;
        else node->firstChild = child;
        // tail is the caller's variable, so the next element is linked behind this text and
        // document order is kept.
        tail = child;
    }
    pending.Empty();
}

// Reads the raw text of a comment, CDATA section or document type up to its
// terminator, which is not kept.
bool ReadRawText(LXmlParser::Reader& reader, const char* name, LString& raw) {
    const bool comment = std::strcmp(name, "!--") == 0;
    const bool docType = std::strcmp(name, "!DOCTYPE") == 0;
    // Counts open square brackets, so that a '>' inside the internal subset of a document type
    // does not end it.
    int brackets = 0;
    for (;;) {
        int c = LXmlParser::GetChar(reader);
        if (c == 0) return false;
        if (docType) {
            if (c == '[') ++brackets;
            else if (c == ']' && brackets > 0) --brackets;
            else if (c == '>' && brackets == 0) return true;
        } else if (c == '>' && raw.length >= 2) {
            // The '>' is not stored yet, so the two characters before it are the last two in
            // `raw`. A comment holding " a--" when '>' arrives ends here as " a".
            const char* end = raw.data + raw.length - 2;
            if (comment ? (end[0] == '-' && end[1] == '-') : (end[0] == ']' && end[1] == ']')) {
                raw.length -= 2;
                raw.data[raw.length] = 0;
                return true;
            }
        }
        raw.AppendChar(static_cast<char>(c));
    }
}

}  // namespace

LXmlParser::Element::~Element() {
    // Frees the children only. Siblings belong to whoever owns the list, so the recursion goes as
    // deep as the tree and not as long as its lists.
    LXmlFreeElementList(firstChild);
    std::free(name);
    std::free(text);
}

void LXmlParser::Element::SetName(const char* value) {
    // The old name is freed before the new one is copied, so `value` must not point into it.
    // SetText has the same rule.
    std::free(name);
    name = value ? CopyText(value, std::strlen(value)) : nullptr;
}

void LXmlParser::Element::SetText(const char* value, std::size_t length) {
    std::free(text);
    text = CopyText(value, length);
}

void LXmlParser::Element::AppendChild(Element* child) {
    // Walks the links themselves, so an empty list needs no special case. The walk covers the
    // whole list, which is why ParseContent keeps its own tail.
    Element** at = &firstChild;
    while (*at) at = &(*at)->next;
    *at = child;
}

const char* LXmlParser::Element::Attribute(const char* attributeName) const {
    LStringMapNode* found = attributes.Find(attributeName);
    return found && found->value ? found->value->c_str() : nullptr;
}

void LXmlParser::Element::SetAttribute(const char* attributeName, const char* value) {
    attributes.Set(attributeName, new LString(value));
}

void LXmlParser::SetError(Reader& reader, const char* message) {
    // Keeps the first error, since later ones are often just its consequences.
    if (reader.error[0]) return;
    LShortString text;
    // The place is where the reader stands now: an unterminated element is reported at the end of
    // the text, not at its opening tag.
    text.Format("Ln %d, Col %d: %s", reader.line, reader.column, message);
    std::memcpy(reader.error, text.text, kErrorSize);
}

int LXmlParser::GetChar(Reader& reader) {
    const auto c = static_cast<unsigned char>(reader.text[reader.position]);
    // The end is not stepped over, so each nesting level that reads on gets 0 again and can finish
    // in turn.
    if (c == 0) return 0;
    ++reader.position;
    if (c == '\r' || c == '\n') {
        // A pair of different line-end characters counts as one line break, while "\n\n" counts as
        // two.
        const char other = c == '\r' ? '\n' : '\r';
        if (reader.text[reader.position] == other) ++reader.position;
        ++reader.line;
        reader.column = 1;
        return '\n';
    }
    // Columns count bytes, so a character of several UTF-8 bytes advances by more than one.
    ++reader.column;
    return c;
}

int LXmlParser::ReadName(Reader& reader, char* out) {
    std::size_t n = 0;
    int delimiter = ReadToken(reader, [&](char c) {
        // Characters beyond the limit are dropped but still consumed, so that reading goes on
        // behind the whole name.
        if (n >= kMaxNameLength) return false;
        out[n++] = c;
        // The markup keywords end the name whatever follows them.
        return (n == 3 && std::memcmp(out, "!--", 3) == 0) ||
               (n == 8 && (std::memcmp(out, "!DOCTYPE", 8) == 0 || std::memcmp(out, "![CDATA[", 8) == 0));
    });
    out[n] = 0;
    return delimiter;
}

int LXmlParser::ReadAttributeValue(Reader& reader, LString& out) {
    out.Empty();
    // Skips one blank after the '=', which would otherwise end the value before its quote. GetChar
    // does it to keep the column right.
    if (reader.text[reader.position] == ' ') GetChar(reader);
    return ReadToken(reader, [&](char c) {
        out.AppendChar(c);
        return false;
    });
}

int LXmlParser::ReadEntity(Reader& reader, char* out) {
    out[0] = 0;
    char name[kMaxEntityLength + 1];
    int n = 0;
    for (;;) {
        // Called with the '&' already consumed. The next character is only looked at, so that one
        // which breaks the reference off stays unread for the caller.
        const char c = reader.text[reader.position];
        if (c == ';') {
            GetChar(reader);
            break;
        }
        // The length test also guards name, which holds kMaxEntityLength characters and a zero.
        if (c == 0 || c == '\t' || c == '\n' || c == '\r' || c == ' ' || n >= kMaxEntityLength) {
            SetError(reader, kSemicolonError);
            return 0;
        }
        name[n++] = static_cast<char>(GetChar(reader));
    }
    name[n] = 0;
    static constexpr struct {
        const char* name;
        char c;
    } kNamed[] = {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
    for (const auto& entity : kNamed) {
        if (std::strcmp(name, entity.name) == 0) {
            out[0] = entity.c;
            out[1] = 0;
            return 1;
        }
    }
    // May answer 0, as for "&#0;", so callers have to go by the count and not expect a character.
    if (name[0] == '#') return EncodeCodePoint(NumericReference(name), out);
    out[0] = '&';
    out[1] = 0;
    return 1;
}

// `delimiter` is the character that ended the tag's name and decides how the tag goes on;
// `preserve` is the parent's setting, which the element inherits.
void LXmlParser::ParseElement(Element* node, const char* name, int delimiter, Reader& reader, std::uint8_t preserve) {
    node->SetName(name);
    node->preserveSpace = preserve;
    LString message;  // on the heap: the parse recurses once per nesting level
    if (name[0] == '!') {
        if (std::strcmp(name, "!--") != 0 && std::strcmp(name, "!DOCTYPE") != 0 && std::strcmp(name, "![CDATA[") != 0) {
            message.Format(kUnterminatedError, name, name);
            SetError(reader, message.c_str());
            return;
        }
        LString raw;
        if (!ReadRawText(reader, name, raw)) {
            message.Format(kUnterminatedError, name, name);
            SetError(reader, message.c_str());
        }
        // The raw text becomes a nameless child, just like the text of a normal element. After a
        // missing terminator it holds everything up to the end.
        auto* child = new Element;
        child->preserveSpace = node->preserveSpace;
        child->SetText(raw.c_str(), raw.length);
        node->firstChild = child;
        return;
    }

    bool closedBySelf = false;
    // d is always the character that ended the last token. For <a b="1"/> it is first ' ', then
    // '/' after the value, which sets closedBySelf, then '>' after an empty name, which returns
    // without reading content.
    for (int d = delimiter;;) {
        if (d == '/') {
            closedBySelf = true;
        } else if (d == '>') {
            // Declarations such as <?xml ...?> have no content and no closing tag, so their '>'
            // ends them.
            if (closedBySelf || name[0] == '?') return;
            if (reader.depth >= kMaxDepth) {
                message.Format(kTooDeepError, name);
                SetError(reader, message.c_str());
                // Setting stopped ends the loops of all enclosing levels; otherwise the text
                // inside this element would be read as content of its parent.
                reader.stopped = true;
                return;
            }
            // Raised and lowered around the call, so depth counts the open ancestors and siblings
            // do not add up.
            ++reader.depth;
            ParseContent(node, reader);
            --reader.depth;
            return;
        } else if (d == 0) {
            message.Format(kNoClosingBracketError, name);
            SetError(reader, message.c_str());
            return;
        }
        char attribute[kNameSize];
        LString value;
        d = ReadName(reader, attribute);
        // Allows a blank before the '=', as in a ="1", where ReadName has already stopped at the
        // blank.
        if (d == ' ' && reader.text[reader.position] == '=') {
            GetChar(reader);
            d = ReadAttributeValue(reader, value);
        } else if (d == '=') {
            d = ReadAttributeValue(reader, value);
        }
        // A blank before "/>" or "?>" leaves no attribute behind.
        if (attribute[0] == 0 || (d == '>' && std::strcmp(attribute, "?") == 0 && value.IsEmpty())) continue;
        if (strcasecmp(attribute, "xml:space") == 0) {
            // Set before the content is parsed, so it reaches this element's texts and is passed
            // down to its children.
            node->preserveSpace = 1;
            continue;
        }
        // The declaration's last value is followed by the "?" of "?>".
        if (d == '>' && value.length > 0 && value.data[value.length - 1] == '?') value.data[--value.length] = 0;
        node->attributes.Set(attribute, new LString(std::move(value)));
    }
}

void LXmlParser::ParseContent(Element* node, Reader& reader) {
    // Children from an earlier parse are dropped first, so a root can be used again.
    LXmlFreeElementList(node->firstChild);
    node->firstChild = nullptr;
    Element* tail = nullptr;
    LString pending;
    pending.Reserve(32);
    std::size_t polled = reader.position;
    LString message;  // on the heap: the parse recurses once per nesting level
    while (!reader.stopped) {
        // Each level counts from its own start. A short child may never poll, but its bytes count
        // for the parent once it returns.
        if (reader.cancel && reader.position - polled >= kCancelPollBytes) {
            polled = reader.position;
            if (reader.cancel->IsSignalled()) {
                reader.stopped = true;
                break;
            }
        }
        int c = GetChar(reader);
        if (c == '<') {
            char name[kNameSize];
            int d = ReadName(reader, name);
            if (name[0]) {
                // Text in front of the tag has to be attached before the new element, or the two
                // would change places.
                AttachPendingText(node, tail, pending);
                auto* child = new Element;
                if (tail) tail->next = child;
                else node->firstChild = child;
                // The child is linked in before it is parsed, so whatever an aborted parse has
                // read is already owned by the tree.
                tail = child;
                ParseElement(child, name, d, reader, node->preserveSpace);
                continue;
            }
            // An empty name means that '<' was followed directly by a delimiter. A '/' makes it a
            // closing tag; anything else is a stray '<' and ends this level.
            if (d != '/') {
                SetError(reader, kMisplacedOpenError);
                break;
            }
            char closing[kNameSize];
            int closingEnd = ReadName(reader, closing);
            // Only the document root has no name, so a closing tag met here has no open element.
            if (!node->name) {
                message.Format(kMisplacedCloseError, closing, closing);
                SetError(reader, message.c_str());
            } else if (std::strcmp(node->name, closing) != 0) {
                // A wrong closing tag still closes the current element. In <a><b></a> the tag ends
                // b, and the error noted here stays when a then meets the end of the text.
                message.Format(kMismatchError, node->name, node->name, closing);
                SetError(reader, message.c_str());
            }
            while (closingEnd != '>' && closingEnd != 0) closingEnd = GetChar(reader);
            break;
        }
        if (c == 0) {
            // The end of the text is the normal way out for the nameless root but an error inside
            // an element.
            if (node->name) {
                message.Format(kUnterminatedError, node->name, node->name);
                SetError(reader, message.c_str());
            }
            break;
        }
        if (c == '&') {
            char entity[8];
            int n = ReadEntity(reader, entity);
            // After a broken reference n is 0 and nothing is added.
            pending.Append(entity, static_cast<std::uint64_t>(n));
        } else {
            pending.AppendChar(static_cast<char>(c));
        }
    }
    // Reached by every way out of the loop, so text just before a closing tag or a stop is kept.
    AttachPendingText(node, tail, pending);
}

void LXmlTrimControlChars(char* text) {
    if (!text) return;
    std::size_t start = 0;
    while (text[start] && static_cast<unsigned char>(text[start]) < 32) ++start;
    std::size_t length = std::strlen(text + start);
    // The regions overlap, hence memmove; the extra byte moves the terminator along.
    if (start > 0) std::memmove(text, text + start, length + 1);
    while (length > 0 && static_cast<unsigned char>(text[length - 1]) < 32) --length;
    text[length] = 0;
}

LXmlElement* LXmlFindChild(const LXmlElement* node, const char* name) {
    if (!node) return nullptr;
    for (LXmlElement* child = node->firstChild; child; child = child->next) {
        // A missing name compares as "", so asking for null or "" finds the first text child.
        if (std::strcmp(child->name ? child->name : "", name ? name : "") == 0) return child;
    }
    return nullptr;
}

void LXmlFreeElementList(LXmlElement* first) {
    while (first) {
        // Taken before the delete, which destroys the link. Looping over siblings keeps a long
        // list from using up the stack.
        LXmlElement* next = first->next;
        delete first;
        first = next;
    }
}
