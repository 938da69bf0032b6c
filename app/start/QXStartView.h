#pragma once
// QXStartView: the plain view behind the main window's panes, between the
// tool bar and the status strip. A click on the window's free space lands on
// it: the folder tree and the file list give up the keyboard, and the start
// view becomes the pane with the user's attention, so Remove, Rename and the
// other pane commands no longer act on what those panes have picked.

#include <cstdint>

#include "ui/framework/LPaintControl.h"

class MainDialog;

class QXStartView : public LPaintControl {
public:
    explicit QXStartView(MainDialog& owner) : owner_(owner) {}
    void OnLeftDown(std::int32_t x, std::int32_t y) override;
    void OnRightDown(std::int32_t x, std::int32_t y) override { OnLeftDown(x, y); }

private:
    MainDialog& owner_;
};
