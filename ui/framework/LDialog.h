#pragma once
// LDialog: the base of every laid-out window. It adds to LWindow a layout
// root (the table that places the controls whenever the dialog lays them out),
// modal creation, and the description of a dialog before it is created.
//
// A dialog is made either from an LDialogSpec (a minimum size in points, a
// title, a close box and a build callback that makes the controls) by
// DoModal, or by creating its native window at a size and running Create.
// Create always runs the window modally and answers true exactly when it
// ended with 'ok  '. Main thread only.

#include <cstdint>
#include <functional>

#include "foundation/text/LString.h"
#include "ui/framework/LGUILayoutWindow.h"
#include "ui/framework/LWindow.h"

// Control ids of the framework's own dialogs.
inline constexpr std::int32_t kLFirstTextId = 101;
inline constexpr std::int32_t kLSecondTextId = 102;
inline constexpr std::int32_t kLCheckBoxId = 104;
inline constexpr std::int32_t kLSeparatorId = 9501;
inline constexpr std::int32_t kLFirstGeneratedButtonId = 200;

struct LDialogSpec {
    // Makes the controls: window, origin (x0, y0) in points, and whether to
    // add the bottom buttons.
    using Build = std::function<void(LWindow* window, std::int32_t x0, std::int32_t y0, bool withButtons)>;

    std::int32_t width = 0;   // minimum client width, points
    std::int32_t height = 0;  // minimum client height, points
    LShortString title;
    std::int32_t closable = 0;  // nonzero: the window has a close box
    Build build;

    void Fill(const char* title, std::int32_t width, std::int32_t height, Build build, std::int32_t closable);
};

class LDialog : public LWindow {
public:
    LDialog();
    ~LDialog() override;

    LGUILayoutRootTable layoutRoot;

    // Runs the window modally (mode: 2 centred on the screen, 1 on the owner,
    // other values where the window is); the layout's rows are dropped
    // afterwards. True for 'ok  '.
    virtual bool Create(LWindow* owner, int mode);
    // Lays the layout root out over the rectangle when it has rows.
    void LayoutControls(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) override;
    // The standard text-line height plus the standard control height, pixels.
    virtual std::int32_t GetStandardHeights();

    // Applies the spec, then Create over the window of the owner view.
    bool DoModal(LNativeView* ownerView, const LDialogSpec& spec);
    // Creates the native window width x height dialog units, then Create.
    bool DoModalSized(LNativeView* ownerView, float width, float height);
    // Creates the native window at twice the units times the backing scale
    // (so 200 x 200 gives 400 x 400 points), then Create.
    bool CreateDialogWindow(LNativeView* ownerView, std::int32_t width, std::int32_t height);
    // Creates a window without title bar at twice the units over the owner
    // view, then Create over the owner's window centred on the screen.
    bool CreateOwnedWindow(LNativeView* ownerView, std::int32_t width, std::int32_t height);
    // Creates the native window from the spec (or, when it exists already,
    // centres it on its owner and shows it): the size is the larger of the
    // spec's and what the layout needs; the build callback makes the controls.
    bool ApplySpec(const LDialogSpec& spec);

    // Places the bottom row's controls that exist among the separator 9501,
    // 'ok  ', 'not!' and 'ahlp' in the rectangle: help at the left, OK at the
    // right and Cancel left of it, a standard control high above the bottom
    // margin, and the separator one vertical unit above the buttons.
    void LayoutDialogButtons(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);

    // Layout building for dialogs that lay out in code.
    // The root afresh with margins; answers the inner table for the content.
    static LGUILayoutTableTemplateW* AddPaddedTable(LGUILayoutTableTemplateW* root, LWindow* window, std::int32_t left,
                                                    std::int32_t top, std::int32_t right, std::int32_t bottom);
    static LGUILayoutControl* AddControlItem(LGUILayoutTableTemplateW* table, std::int32_t id, std::int32_t minWidth,
                                             std::int32_t minHeight, std::int32_t stretchX, std::int32_t stretchY);
    static void NewRow(LGUILayoutTableTemplateW* table);
    static LGUILayoutItem* AddSpacer(LGUILayoutTableTemplateW* table, std::int32_t width, std::int32_t stretchY);
    // A gap row: round(0.59 x the vertical unit) high, stretching horizontally.
    static LGUILayoutItem* AddRowGap(LGUILayoutTableTemplateW* table);
};

// Shows or hides the window's controls with ids first..last.
void ShowControlRange(LWindow* window, std::int32_t first, std::int32_t last, bool show);

class LResizable;
// Keeps the window on its screen and lays it out again through its resize
// handler (its own layout when none); the window counts as refitting meanwhile.
void LFitWindowToScreenAndLayout(LResizable* handler, LWindow* window);
