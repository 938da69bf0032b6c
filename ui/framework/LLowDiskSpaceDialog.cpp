#include "ui/framework/LLowDiskSpaceDialog.h"

#include "foundation/interaction/LLowDiskSpace.h"
#include "ui/framework/LMessageBoxDialog.h"

namespace {

// The choices as the box's rows; the last choice (Cancel, id -1) ends the
// table and is the box's own Cancel button.
struct ChoiceRows {
    ChoiceRows() {
        for (int i = 0; i < kSaveFailureChoiceCount; ++i) {
            rows[i] = {kSaveFailureChoices[i].id, kSaveFailureChoices[i].choice, kSaveFailureChoices[i].description};
        }
    }
    LMessageBoxDialogButton rows[kSaveFailureChoiceCount];
};

}  // namespace

int LShowLowDiskSpaceDialog(LSaveFailureHandler& handler) {
    static const ChoiceRows choices;
    LMessageBoxDialog box(static_cast<LNativeView*>(handler.owner), "Low Disk Space", handler.title.c_str(),
                          handler.message.c_str(), choices.rows, 0, false);
    return box.DoModal();
}
