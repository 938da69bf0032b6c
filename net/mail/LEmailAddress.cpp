/*
 * Checks single addresses by hand-written rules and walks recipient lists. The iterator keeps a
 * cursor into the caller's text, which must outlive it, and a copy of the current address;
 * TakeAddress fills the copy and Next moves past one comma. The list check runs that walk, tests
 * each address, and finally asks whether the walk reached the end of the text.
 */
#include "net/mail/LEmailAddress.h"

#include <cctype>
#include <cstring>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsLocalCharacter(unsigned char c) {
    // strchr also finds the terminator, so a zero byte has to be ruled out first.
    return std::isalnum(c) || (c != 0 && std::strchr("!#$%&'*+-/=?^_`{|}~", c) != nullptr);
}

// The range test keeps the answer to ASCII, whatever isalnum says of higher bytes in the current
// locale.
bool IsLetterOrDigit(unsigned char c) { return c < 128 && std::isalnum(c); }

}  // namespace

bool IsValidEmailAddress(const char* text) {
    if (text == nullptr) return false;
    std::size_t length = std::strlen(text);
    const char* at = std::strchr(text, '@');
    if (length > 320 || at == nullptr) return false;
    std::size_t localLength = static_cast<std::size_t>(at - text);
    if (localLength < 1 || localLength > 64) return false;
    if (text[0] == '.' || text[localLength - 1] == '.') return false;
    for (std::size_t i = 0; i < localLength; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '.') {
            if (i > 0 && text[i - 1] == '.') return false;
        } else if (!IsLocalCharacter(c) || c >= 128) {
            return false;
        }
    }
    const char* domain = at + 1;
    std::size_t domainLength = std::strlen(domain);
    if (domainLength < 1 || domainLength > 255) return false;
    if (!IsLetterOrDigit(static_cast<unsigned char>(domain[0])) ||
        !IsLetterOrDigit(static_cast<unsigned char>(domain[domainLength - 1]))) {
        return false;
    }
    bool dot = false;
    for (std::size_t i = 0; i < domainLength; ++i) {
        unsigned char c = static_cast<unsigned char>(domain[i]);
        if (c == '.') {
            // Reading i - 1 is in range: the first character was already found to be a letter or
            // digit, so a dot has i of at least 1.
            if (domain[i - 1] == '.') return false;
            dot = true;
        } else if (!IsLetterOrDigit(c) && c != '-') {
            return false;
        }
    }
    return dot;
}

// A null list is walked as an empty one and has no current address.
LRecipientIterator::LRecipientIterator(const char* list) : cursor_(list ? list : "") {
    while (IsBlank(*cursor_)) ++cursor_;
    TakeAddress();
}

void LRecipientIterator::TakeAddress() {
    const char* start = cursor_;
    while (*cursor_ && !IsBlank(*cursor_) && *cursor_ != ',') ++cursor_;
    current_.assign(start, static_cast<std::size_t>(cursor_ - start));
    if (current_.size() > 259) current_.resize(259);
    hasCurrent_ = !current_.empty();
    while (IsBlank(*cursor_)) ++cursor_;
}

void LRecipientIterator::Next() {
    if (*cursor_ != ',') {
        hasCurrent_ = false;
        current_.clear();
        return;
    }
    ++cursor_;
    while (IsBlank(*cursor_)) ++cursor_;
    TakeAddress();
}

bool IsValidEmailAddressList(const char* text) {
    // A comma with no address after it is a slip, not a list.
    std::size_t end = text ? std::strlen(text) : 0;
    while (end > 0 && IsBlank(text[end - 1])) --end;
    if (end > 0 && text[end - 1] == ',') return false;
    LRecipientIterator it(text);
    if (!it.HasCurrent()) return false;
    for (; it.HasCurrent(); it.Next()) {
        if (!IsValidEmailAddress(it.Current().c_str())) return false;
    }
    return it.ReachedEnd();
}
