#pragma once
// A drawn panel shown as the whole content of a dialog window.
//
// LDrawPanelWindow is a drawn panel with its own paint-control part; DoModal
// makes an LDrawPanelHostDialog for it (owned by the panel) and runs it. The
// dialog binds the panel to its paint-control view (id 1) covering the
// client area, passes OK, Cancel and Help on to the panel, hands typed
// characters to it, and when the window goes destroys the panel's elements,
// unregisters it and forgets the window.

#include <cstdint>

#include "foundation/text/LFourCC.h"
#include "ui/drawn/LDrawPanel.h"
#include "ui/drawn/LDrawPanelHost.h"
#include "ui/framework/LDialog.h"
#include "ui/framework/LKeyHandler.h"

class LDrawPanelHostDialog;

inline constexpr std::int32_t kLDrawPanelControlId = 1;

class LDrawPanelWindow : public LDrawPanel {
public:
    explicit LDrawPanelWindow(LDrawRegistry* registry = nullptr);
    // Deletes the dialog it made.
    ~LDrawPanelWindow() override;

    // Runs the panel in a dialog of width x height dialog units over the
    // owner view (may be null); true for the closing code 'ok  '.
    bool DoModal(LNativeView* ownerView, float width, float height);
    virtual bool OnOK() { return true; }
    virtual bool OnCancel() { return true; }
    virtual void OnHelp() = 0;
    // Builds the panel's elements (called once the panel is bound).
    virtual void Create() {}

    // Shows the message tip element with the text, moved by (dx, dy) pixels;
    // nothing without a tip element.
    void ShowMessageTip(const char* text, std::int32_t dx, std::int32_t dy);
    // The same pointing at the centre of the child (coordinates truncated).
    void SendToElementCentre(const LDrawElement* child, const char* text);
    // As in any dialog: Tab and Shift+Tab move the focus among the elements
    // that take it (those answering the enabled-and-visible query), before
    // the focused element sees the key; Escape that the focused element
    // leaves (a field closes its open list with it) is the Cancel button.
    bool OnHostKeyDown(std::uint64_t keyCode) override;
    // Moves the focus to the next (or previous) element that takes it,
    // going round at the ends.
    void FocusNextElement(bool backwards);

    LDrawPanelHost paintControl{this};    // the panel's paint-control part
    LDrawPanelHostDialog* hostDialog = nullptr;
    LWindow* hostWindow = nullptr;         // the window showing the panel, while it does
    std::uint64_t messageTipIndex = 0;     // registry index of the tip element; 0 none
    std::int32_t closingCode = static_cast<std::int32_t>(LFourCC("not!"));
};

class LDrawPanelHostDialog : public LDialog, public LKeyHandler {
public:
    explicit LDrawPanelHostDialog(LDrawPanelWindow* panel) : panel(panel) {}

    void OnInitDialog() override;
    void OnDarkThemeChanged() override;
    void OnDestroy() override;
    bool OnOK() override;
    bool OnCancel() override;
    void OnHelp() override;
    bool OnKeyDown(std::uint64_t code) override;
    // A typed character: the panel gets it as a key event.
    bool OnChar(std::int8_t character) override;
    bool OnCharacter(std::uint32_t character);
    // Places control 1 over the whole client area.
    void LayoutPanel();

    LDrawPanelWindow* panel;
};

// The window that shows an element: the first element up its owner chain
// that answers the host-window query, stopping at the null element and the
// root container. Null when none answers.
LWindow* LDrawGetHostWindow(LDrawElement* element);
