/*
 * Closes and lays out sign-in dialogs; a null dialog is ignored, and the layout call names
 * LDialog's own version, bypassing any override.
 */
#include "ui/framework/LAuthDialog.h"

#include "ui/framework/LDialog.h"

void LAuthDialogClose(LDialog* dialog, bool succeeded) {
    if (dialog) dialog->EndDialog(succeeded ? kLCommandOK : kLCommandCancel);
}

void LAuthDialogLayoutControls(LDialog* dialog, std::int32_t x, std::int32_t y, std::int32_t width,
                               std::int32_t height) {
    if (dialog) dialog->LDialog::LayoutControls(x, y, width, height);
}
