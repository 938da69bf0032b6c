#pragma once
// What the sign-in dialogs share: how they close and lay out.

#include <cstdint>

class LDialog;

// Ends the dialog with 'ok  ' once the sign-in succeeded, else 'not!'.
void LAuthDialogClose(LDialog* dialog, bool succeeded);
// Lays the dialog's layout root out over the rectangle when it has rows.
void LAuthDialogLayoutControls(LDialog* dialog, std::int32_t x, std::int32_t y, std::int32_t width,
                               std::int32_t height);
