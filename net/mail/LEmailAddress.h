#pragma once
// E-mail addresses: the check the send forms use, and the walk over a
// recipient list ("a@x.org, b@y.org").

#include <string>

// At most 320 characters; a local part of 1 to 64 characters (letters,
// digits, !#$%&'*+-/=?^_`{|}~ and '.', not first or last, never "..");
// after the first '@' a domain of 1 to 255 characters (letters, digits, '-'
// and '.'), starting and ending with a letter or digit, with at least one
// '.' and no "..".
bool IsValidEmailAddress(const char* text);
// Every address of the list is valid and only commas (with blanks or tabs
// around them) separate them; a trailing comma makes the list invalid.
bool IsValidEmailAddressList(const char* text);

// Walks a recipient list: an address ends at a blank, tab or comma (at most
// 259 characters are kept); after it, only blanks and one comma may come
// before the next address, anything else ends the walk.
class LRecipientIterator {
public:
    explicit LRecipientIterator(const char* list);
    bool HasCurrent() const { return hasCurrent_; }
    const std::string& Current() const { return current_; }
    void Next();
    // True when the walk ended at the end of the text, not at a stray character.
    bool ReachedEnd() const { return *cursor_ == 0; }

private:
    void TakeAddress();

    const char* cursor_;
    std::string current_;
    bool hasCurrent_ = false;
};
