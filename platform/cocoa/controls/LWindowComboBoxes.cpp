// The combo-box operations of LWindow by control id, and enabling a control.
#include <cstring>

#include "platform/cocoa/controls/LCocoaComboBoxImpl.h"
#include "platform/cocoa/controls/LControlLookup.h"
#include "platform/cocoa/controls/LViewServices.h"
#include "platform/cocoa/controls/LWindowFunctions.h"
#include "platform/qt/LQtViews.h"
#include "ui/framework/LWindow.h"

namespace {

// Carries out the window's combo-box operations by looking the control id up afresh on every call
// and handing the work to that box's manager. An id that finds no combo box yields no manager: the
// setters then do nothing, the count and the selection answer -1, and the text getters leave an
// empty string. EnableControl takes a different path, through the general view lookup, so it works
// for other controls too.
LCocoaComboBoxManager* Manager(LWindow* window, std::int32_t id) {
    auto* box = LFindControl<LCocoaComboBoxImpl>(window, id);
    return box ? box->Manager() : nullptr;
}

}  // namespace

void LWindow::EnableControl(std::int32_t id, bool enable) {
    LNativeView* control = LFindControlView(view, id);
    if (!control) return;
    QWidget* own = LQtWidget(view);
    // While the window's own view is disabled, a request to enable a control is dropped and not
    // remembered; disabling still goes through.
    if (enable && own && !own->isEnabled()) return;
    LViewSetEnabled(control, enable);
}

void LWindow::SetComboBoxPrompt(std::int32_t id, const char* text) {
    if (auto* box = LFindControl<LCocoaComboBoxImpl>(this, id)) box->SetPrompt(text ? text : "");
}

void LWindow::AddComboBoxItem(std::int32_t id, const char* text) {
    if (LCocoaComboBoxManager* manager = Manager(this, id); manager && text) manager->AddItem(text);
}

void LWindow::AddComboBoxSeparator(std::int32_t id) {
    if (LCocoaComboBoxManager* manager = Manager(this, id)) manager->AddSeparator();
}

std::int32_t LWindow::GetComboBoxItemCount(std::int32_t id) {
    LCocoaComboBoxManager* manager = Manager(this, id);
    return manager ? manager->GetItemCount() : -1;
}

void LWindow::GetComboBoxItemText(std::int32_t id, std::int32_t index, char* textBuffer) {
    // Ended before the lookup, so an unknown id or an index out of range still leaves a valid
    // empty string. The buffer itself must not be null.
    textBuffer[0] = 0;
    LCocoaComboBoxManager* manager = Manager(this, id);
    if (manager && index >= 0 && index < manager->GetItemCount()) manager->GetItemText(textBuffer, index, true);
}

void LWindow::SelectComboBoxItem(std::int32_t id, std::int32_t index) {
    if (LCocoaComboBoxManager* manager = Manager(this, id)) manager->SelectItemAtIndex(index);
}

std::int32_t LWindow::GetComboBoxSelection(std::int32_t id) {
    LCocoaComboBoxManager* manager = Manager(this, id);
    return manager ? manager->GetSelectedItem() : -1;
}

void LWindow::GetComboBoxText(std::int32_t id, char* textBuffer) {
    textBuffer[0] = 0;
    if (LCocoaComboBoxManager* manager = Manager(this, id)) manager->GetCurrentText(textBuffer);
}

void LWindow::SetComboBoxText(std::int32_t id, const char* text) {
    LCocoaComboBoxManager* manager = Manager(this, id);
    if (!manager || !text) return;
    char current[kLShortStringSize] = {};
    manager->GetCurrentText(current);
    // Setting the text already shown stops here, before the selection is touched.
    if (std::strcmp(current, text) == 0) return;
    // A matching item is selected first and the text written last, so text that matches no item is
    // still set.
    if (manager->GetItemWithText(text) >= 0) manager->SelectItemWithText(text);
    manager->SetCurrentText(text);
}

void LWindow::SetComboBoxSelectionCommand(std::int32_t id, std::int32_t command) {
    if (LCocoaComboBoxManager* manager = Manager(this, id)) manager->SetSelectionChangeCommand(command);
}
