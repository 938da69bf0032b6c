/*
 * Settles what happens when an extracted entry meets an existing file. Decide() answers from the
 * mode or a remembered answer where it can, and otherwise puts up the message box in Ask(), which
 * may store the answer in the object for later conflicts.
 */
#include "archive/LOverwriteQuestion.h"

#include "archive/LArchiveBase.h"
#include "foundation/interaction/LInteraction.h"
#include "foundation/text/LFormat.h"
#include "foundation/time/LDateTime.h"

namespace {

void FormatDateTimeText(std::time_t value, char* buffer, std::size_t size) {
    LDateTime(value).FormatDateTime(buffer, size);
}

}  // namespace

LOverwriteQuestion::LOverwriteQuestion(std::int32_t mode, const LOverwriteQuestionTexts& texts, void* ownerView)
    : mode_(mode), texts_(texts), ownerView_(ownerView) {}

LOverwriteAnswer LOverwriteQuestion::Decide(const char* name, std::time_t existingTime, std::time_t entryTime) {
    switch (mode_) {
        case kExtractOverwriteNever: return LOverwriteAnswer::Skip;
        case kExtractOverwriteIfNewer:
            // Equal times skip: with the existing file at 1000, an entry at 1000 leaves it alone
            // and one at 1001 overwrites it.
            return entryTime > existingTime ? LOverwriteAnswer::Overwrite : LOverwriteAnswer::Skip;
        case kExtractOverwriteAsk:
            if (remembered_) return rememberedAnswer_;
            return Ask(name, existingTime, entryTime);
        default: return LOverwriteAnswer::Overwrite;
    }
}

LOverwriteAnswer LOverwriteQuestion::Ask(const char* name, std::time_t existingTime, std::time_t entryTime) {
    auto format = texts_.formatDate ? texts_.formatDate : FormatDateTimeText;
    // Zeroed, so that a formatter which writes nothing leaves an empty date in the message.
    char existingDate[64] = {};
    char entryDate[64] = {};
    format(existingTime, existingDate, sizeof existingDate);
    format(entryTime, entryDate, sizeof entryDate);

    LString message;
    message.Format(texts_.messageFormat, name ? name : "", existingDate, entryDate);
    LMessageBoxParams params;
    params.Init(ownerView_, message.c_str(), texts_.title);
    params.button1.Set(texts_.overwriteButton);
    params.button2.Set(texts_.cancelButton);
    params.button3.Set(texts_.skipButton);
    // Return keeps the user's file: only a deliberate choice overwrites it.
    params.defaultButton = 3;
    params.suppressionShown = texts_.checkBoxTitle != nullptr && *texts_.checkBoxTitle != 0;
    if (params.suppressionShown) params.suppressionTitle.Set(texts_.checkBoxTitle);
    params.suppressionState = false;

    const int button = LMessageBox(params);
    // Cancel returns before the check box is looked at, so it is never remembered. A result other
    // than 1 or 2 counts as a skip.
    if (button == 2) return LOverwriteAnswer::Cancel;
    const LOverwriteAnswer answer = button == 1 ? LOverwriteAnswer::Overwrite : LOverwriteAnswer::Skip;
    // The message box has written the check box's final state back into params. The stored answer
    // is used by Decide() in the asking mode only.
    if (params.suppressionState) {
        remembered_ = true;
        rememberedAnswer_ = answer;
    }
    return answer;
}
