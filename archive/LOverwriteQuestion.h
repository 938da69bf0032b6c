#pragma once
// What an extraction does with an entry whose target file exists already.
//
// The extract options' overwrite mode decides: 0 skip the entry, 1 overwrite
// only when the archive entry is newer than the existing file, 2 ask, 3 (and
// any other value) overwrite. Asking shows a message box through the
// interaction seam with the caller's texts: the first button overwrites, the
// second cancels the extraction, the third skips the entry. When the user
// ticks the check box ("Do this for all conflicts"), an overwrite or skip
// answer is given again for every later conflict of the same run without
// asking. One object serves one extraction run.
//
// The extractors of every archive format share it; each brings its own texts.

#include <cstddef>
#include <cstdint>
#include <ctime>

enum class LOverwriteAnswer {
    Overwrite,
    Skip,
    Cancel,
};

// The texts of the question. The message format holds three "%s": the name
// shown, the existing file's date and the archive entry's date.
struct LOverwriteQuestionTexts {
    const char* title = "";
    const char* messageFormat = "";
    const char* overwriteButton = "";  // first button
    const char* cancelButton = "";     // second button
    const char* skipButton = "";       // third button
    const char* checkBoxTitle = "";    // empty: no check box
    // Writes a date into the buffer; null: "YYYY-MM-DD hh:mm:ss" in local time.
    void (*formatDate)(std::time_t value, char* buffer, std::size_t size) = nullptr;
};

class LOverwriteQuestion {
public:
    // ownerView: the view whose window the message box belongs to (null: the
    // current modal window).
    LOverwriteQuestion(std::int32_t mode, const LOverwriteQuestionTexts& texts, void* ownerView = nullptr);

    // Decides for an entry whose target exists and is not a folder. name is
    // what the message shows; existingTime is the existing file's
    // modification time and entryTime the archive entry's (seconds since
    // 1970).
    LOverwriteAnswer Decide(const char* name, std::time_t existingTime, std::time_t entryTime);

    // True once the user asked for the answer to apply to every conflict.
    bool HasRememberedAnswer() const { return remembered_; }
    std::int32_t Mode() const { return mode_; }

private:
    LOverwriteAnswer Ask(const char* name, std::time_t existingTime, std::time_t entryTime);

    std::int32_t mode_;
    LOverwriteQuestionTexts texts_;
    void* ownerView_;
    bool remembered_ = false;
    LOverwriteAnswer rememberedAnswer_ = LOverwriteAnswer::Overwrite;
};
