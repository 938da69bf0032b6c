/*
 * Drops the first responder and marks the start view active before the controls are updated.
 */
#include "app/start/QXStartView.h"

#include "app/window/MainDialog.h"
#include "platform/cocoa/controls/LViewServices.h"

void QXStartView::OnLeftDown(std::int32_t, std::int32_t) {
    LWindowMakeFirstResponder(&owner_, nullptr);
    owner_.activePane = kMainStartView;
    owner_.UpdateControls();
}
