#pragma once
// LCocoaWindowContentView: the view a window owns, the content view of a
// top-level window or the view of an embedded window. Its controls are its
// direct children, tagged with their ids; the portable window is bound to it.
//
// It paints the window's background: an attached offscreen surface, else
// nothing when it is not opaque, else grey 75 for a dark window or the light
// window background. Enabling and disabling it enables and disables its
// controls as one, remembering which were disabled already so that enabling
// again leaves those disabled. It keeps the window's radio-button groups.
// Platform code only.

#include <QPointer>
#include <vector>

#include "platform/cocoa/controls/LCocoaViewBase.h"

// Enables and disables the direct subviews of a view as one (a window's
// content view, a radio-button group).
class LSubviewEnabler {
public:
    bool Enabled() const { return enabled_; }
    // False when the state did not change.
    bool Set(QWidget* owner, bool enabled);

private:
    bool enabled_ = true;
    std::vector<QPointer<QWidget>> disabled_;  // already disabled at the last disabling
};

class LCocoaWindowContentView : public LCocoaViewBase {
    Q_OBJECT
public:
    explicit LCocoaWindowContentView(LWindow* window, QWidget* parent = nullptr, const QRect& rect = QRect());

    bool IsParentEmbeddedWindow() const { return parentEmbedded_; }
    void SetIsParentEmbeddedWindow(bool embedded) { parentEmbedded_ = embedded; }
    bool HasDarkBackground() const override { return darkBackground_; }
    void SetHasDarkBackground(bool dark) { darkBackground_ = dark; }

    // An embedded window's view is enabled only while the view holding it is.
    bool IsViewEnabled() const override;
    void SetViewEnabled(bool enabled) override;

    // The group new radio buttons join; the view keeps every group it was
    // given (null is ignored).
    void SetCurrentRadioButtonGroup(QWidget* group);
    QWidget* CurrentRadioButtonGroup() const { return currentGroup_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool parentEmbedded_ = false;
    bool darkBackground_ = false;
    LSubviewEnabler enabler_;
    std::vector<QPointer<QWidget>> radioGroups_;
    QPointer<QWidget> currentGroup_;
};
