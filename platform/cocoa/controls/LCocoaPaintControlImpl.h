#pragma once
// LCocoaPaintControlImpl: the view that hosts one self-drawn control
// (LPaintControl). It paints nothing of its own: its paint event runs the
// control's drawing in device pixels, and it tells the control its size in
// whole pixels (only when that changed), its showing and hiding, its focus,
// its keys and the commands posted to the view. Its tag is the control id.
// Platform code only.

#include <QImage>

#include "platform/cocoa/controls/LCocoaViewBase.h"

class LPaintControl;

class LCocoaPaintControlImpl : public LCocoaViewBase {
    Q_OBJECT
public:
    LCocoaPaintControlImpl(const QRect& rect, std::int64_t id, LWindow* window, QWidget* parent = nullptr);
    ~LCocoaPaintControlImpl() override;

    LPaintControl* PaintControl() const { return paintControl_; }
    void SetPaintControl(LPaintControl* control) { paintControl_ = control; }

    // A plain flag: it changes no drawing by itself.
    bool IsViewEnabled() const override { return enabled_; }
    void SetViewEnabled(bool enabled) override { enabled_ = enabled; }
    bool IgnoresMouseEvents() const { return ignoresMouseEvents_; }
    void SetIgnoresMouseEvents(bool ignores) { ignoresMouseEvents_ = ignores; }

    // Layer-backed views may show an image instead of the control's drawing.
    void SetLayerBacked(bool layered) { layered_ = layered; }
    bool IsLayerBacked() const { return layered_; }
    // Shows a copy of the image at the opacity (0-255); nothing for a view
    // without a layer.
    void UpdateLayerWithImage(const QImage& image, int alpha);
    bool WantsUpdateLayer() const { return layered_ && !layerImage_.isNull(); }

    // Tells the control its pixel size when it changed.
    void UpdatePaintControlSize();

    bool DeliverOrphanCommand(std::int32_t id, std::int32_t detail) override;
    void DetachPaintControl() override;
    bool HandleKeyDown(const QKeyEvent* event) override;
    bool HandleKeyUp(const QKeyEvent* event) override;
    void WindowActivationChanged(bool active) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool WindowIsAlive() const;

    LPaintControl* paintControl_ = nullptr;
    bool enabled_ = true;
    bool ignoresMouseEvents_ = false;
    bool layered_ = false;
    QImage layerImage_;
    double layerOpacity_ = 1.0;
    int frameObserver_ = 0;
};
