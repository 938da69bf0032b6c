#pragma once
// LCocoaVolumeSliderImpl: a level slider from 0 to 100 between a "minimum"
// and a "maximum" icon; moving it sends the volume slider's id under the
// slider key. Platform code only.

#include <QLabel>
#include <QWidget>

#include "platform/qt/LViewTraits.h"

class LCocoaTrackBarImpl;
class LWindow;

class LCocoaVolumeSliderImpl : public QWidget, public LViewTraits {
    Q_OBJECT
public:
    explicit LCocoaVolumeSliderImpl(const QRect& rect, QWidget* parent);

    // The icons are numbered pictures of the resources.
    void InitializeControl(LWindow* window, int minimumIcon, int maximumIcon);
    void SetID(std::int32_t id);
    void SetLevel(int level);
    int Level() const;
    void SetMinLevel(int level);
    int MinLevel() const;
    void SetMaxLevel(int level);
    int MaxLevel() const;
    int MinimumWidthPoints() const;
    bool IsViewEnabled() const override;
    void SetViewEnabled(bool enabled) override;
    LCocoaTrackBarImpl* Slider() const { return slider_; }
    QLabel* MinimumIcon() const { return minIcon_; }
    QLabel* MaximumIcon() const { return maxIcon_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void Layout();

    LWindow* window_ = nullptr;
    LCocoaTrackBarImpl* slider_ = nullptr;
    QLabel* minIcon_ = nullptr;
    QLabel* maxIcon_ = nullptr;
};
