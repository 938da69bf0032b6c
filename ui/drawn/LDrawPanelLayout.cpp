#include "ui/drawn/LDrawPanelLayout.h"

#include "ui/drawn/LDrawHost.h"
#include "ui/drawn/LDrawMessage.h"

int LDrawPanel::SendMessageToChild(std::int32_t childId, LDrawMessage message) {
    LDrawElement* child = FindChild(childId);
    return child ? child->HandleMessage(message) : 0;
}

double LGUILayoutHost<LDrawPanel>::HorizontalUnit(const LDrawPanel* panel) {
    return panel && panel->host ? panel->host->DialogUnitX() : 0.0;
}

double LGUILayoutHost<LDrawPanel>::VerticalUnit(const LDrawPanel* panel) {
    return panel && panel->host ? panel->host->DialogUnitY() : 0.0;
}

void LGUILayoutHost<LDrawPanel>::PlaceControl(LDrawPanel* panel, std::int32_t id, std::int32_t x, std::int32_t y,
                                               std::int32_t width, std::int32_t height) {
    if (!panel) return;
    const float rect[4] = {float(x), float(y), float(x + width), float(y + height)};
    panel->SendMessageToChild(id, LDrawMessage::Pointer(kLDrawSetRect, rect, sizeof rect));
}

void LGUILayoutHost<LDrawPanel>::SetControlVisible(LDrawPanel* panel, std::int32_t id, bool shown) {
    if (panel) panel->SendMessageToChild(id, LDrawMessage(kLDrawSetVisible, shown ? 1 : 0));
}

bool LGUILayoutHost<LDrawPanel>::IsControlVisible(LDrawPanel* panel, std::int32_t id) {
    std::uint8_t answer = 1;
    if (panel) panel->SendMessageToChild(id, LDrawMessage::Pointer(kLDrawGetVisible, &answer, sizeof answer));
    return answer != 0;
}

void LGUILayoutHost<LDrawPanel>::EnableControl(LDrawPanel* panel, std::int32_t id, bool enabled) {
    if (panel) panel->SendMessageToChild(id, LDrawMessage(kLDrawSetEnabled, enabled ? 1 : 0));
}
