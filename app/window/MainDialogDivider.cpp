// The divider between the folder tree and the file list: a bar the user drags
// to share the width between the two; its position is kept in the settings
// when the window ends and taken up again at the next start.
#include <algorithm>

#include "app/window/MainDialog.h"
#include "foundation/settings/Settings.h"

void MainDialog::CreateDivider() {
    storedDivider_ = SettingsReadInt("Settings", "HDividerY", 0);
    divider.Create(this, kMainDivider, 0, 0);
}

std::int32_t MainDialog::PlaceDivider(std::int32_t W, std::int32_t startWidth) {
    if (divider.ratio == 0 && W > 0) {
        // The first layout: the bar's share comes from the position it starts at.
        divider.total = W;
        divider.SetPosition(storedDivider_ > 0 ? storedDivider_ : std::max(startWidth, W / 4));
        divider.ratio = double(divider.GetPosition()) / W;
    }
    divider.SetTotal(W);
    return divider.GetPosition();
}

void MainDialog::StoreDivider() {
    if (divider.ratio == 0) return;  // never laid out: what was kept stays
    LShortString text;
    text.Format("%d", divider.GetPosition());
    SettingsWriteStringCurrentUser("Settings", "HDividerY", text.c_str());
}
