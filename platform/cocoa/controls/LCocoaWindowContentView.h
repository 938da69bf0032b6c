#pragma once
// LCocoaWindowContentView: the view a window owns, the content view of a
// top-level window or the view of an embedded window. Its controls are its
// direct children, tagged with their ids; the portable window is bound to it.

#include <QWidget>

#include "platform/qt/LViewTraits.h"

class LWindow;

class LCocoaWindowContentView : public QWidget, public LViewTraits {
    Q_OBJECT
public:
    explicit LCocoaWindowContentView(LWindow* window, QWidget* parent = nullptr);

    LWindow* KestWindow() const { return window_; }
    bool IsParentEmbeddedWindow() const { return parentEmbedded_; }
    void SetIsParentEmbeddedWindow(bool embedded) { parentEmbedded_ = embedded; }
    bool IsContainer() const override { return true; }
    bool HasDarkBackground() const { return darkBackground_; }
    void SetHasDarkBackground(bool dark) { darkBackground_ = dark; }

private:
    LWindow* window_;
    bool parentEmbedded_ = false;
    bool darkBackground_ = false;
};
