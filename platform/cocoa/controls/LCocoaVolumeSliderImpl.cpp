/*
 * Builds a row of icon, slider and icon, and passes the level calls on to the slider.
 * InitializeControl makes the three children; until it has run, the level getters answer 0 and the
 * level setters do nothing. The id may be set earlier, because it is kept as the view's tag and
 * handed to the slider when that is made. Layout places the children by fixed sizes and runs again
 * on every resize.
 */
#include "platform/cocoa/controls/LCocoaVolumeSliderImpl.h"

#include <string>

#include "graphics/LGuiImage.h"
#include "graphics/qt/LQtGraphicsHandles.h"
#include "platform/cocoa/controls/LCocoaTrackBarImpl.h"
#include "platform/cocoa/controls/LControlCommandKeys.h"
#include "platform/cocoa/controls/LFieldEditor.h"

namespace {

// When the picture cannot be loaded the label is still returned, empty and 0 by 0, so the caller
// always has a view to place. Layout later gives both kinds of label the same 23 by 23 box.
QLabel* IconView(int number, QWidget* parent) {
    LGuiCocoaImage image;
    auto* view = new QLabel(parent);
    if (image.LoadFromResourceFolders(std::to_string(number).c_str())) {
        int width = 0, height = 0;
        image.GetSize(&width, &height);
        view->setPixmap(QPixmap::fromImage(LImageBestRepresentation(*image.image, width)));
        view->resize(width, height);
    } else {
        view->resize(0, 0);
    }
    view->setAlignment(Qt::AlignCenter);
    return view;
}

}  // namespace

LCocoaVolumeSliderImpl::LCocoaVolumeSliderImpl(const QRect& rect, QWidget* parent) : QWidget(parent), LViewTraits(this) {
    setGeometry(rect);
    show();
}

void LCocoaVolumeSliderImpl::InitializeControl(LWindow* window, int minimumIcon, int maximumIcon) {
    window_ = window;
    minIcon_ = IconView(minimumIcon, this);
    maxIcon_ = IconView(maximumIcon, this);
    // This rectangle is provisional: Layout replaces it before the slider is shown.
    slider_ = new LCocoaTrackBarImpl(QRect(0, -300, 500, 23), window, this);
    // Picks up an id that SetID stored before the slider existed; later ids reach the slider
    // through SetID itself.
    slider_->SetCommandId(static_cast<std::int32_t>(Tag()), &kLSliderCommandKey);
    slider_->SetNumberOfTickMarks(0);
    slider_->setRange(0, 100);
    slider_->SetShowToolTip(true);
    Layout();
    // Qt does not show children added to a parent that is already visible, and the constructor has
    // shown this one, so each part is shown explicitly.
    minIcon_->show();
    slider_->show();
    maxIcon_->show();
}

void LCocoaVolumeSliderImpl::SetID(std::int32_t id) {
    SetTag(id);
    // The slider sends the volume slider's id.
    if (slider_) slider_->SetCommandId(id, &kLSliderCommandKey);
}

void LCocoaVolumeSliderImpl::Layout() {
    if (!slider_) return;
    // The 46 is both icons and the 5 is the gap after the left one. At width 200 the track is 149
    // wide: left icon 0 to 23, slider 28 to 177, right icon 177 to 200.
    const int trackWidth = static_cast<int>(width() - 46 - 5);
    minIcon_->setGeometry(0, 0, 23, 23);
    slider_->setGeometry(minIcon_->width() + 5, 0, trackWidth, 23);
    maxIcon_->setGeometry(trackWidth + 28, 0, 23, 23);
}

void LCocoaVolumeSliderImpl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Layout();
}

void LCocoaVolumeSliderImpl::mousePressEvent(QMouseEvent* event) {
    LViewLoseEditControlFocus(this);
    QWidget::mousePressEvent(event);
}

void LCocoaVolumeSliderImpl::SetLevel(int level) {
    if (slider_) slider_->setValue(level);
}
int LCocoaVolumeSliderImpl::Level() const { return slider_ ? slider_->value() : 0; }
void LCocoaVolumeSliderImpl::SetMinLevel(int level) {
    if (slider_) slider_->setMinimum(level);
}
int LCocoaVolumeSliderImpl::MinLevel() const { return slider_ ? slider_->minimum() : 0; }
void LCocoaVolumeSliderImpl::SetMaxLevel(int level) {
    if (slider_) slider_->setMaximum(level);
}
int LCocoaVolumeSliderImpl::MaxLevel() const { return slider_ ? slider_->maximum() : 0; }

// Counts the icons alone, without track or gap: 46 once Layout has run, 0 before
// InitializeControl.
int LCocoaVolumeSliderImpl::MinimumWidthPoints() const {
    return (minIcon_ ? minIcon_->width() : 0) + (maxIcon_ ? maxIcon_->width() : 0);
}

bool LCocoaVolumeSliderImpl::IsViewEnabled() const { return slider_ ? slider_->isEnabled() : true; }

void LCocoaVolumeSliderImpl::SetViewEnabled(bool enabled) {
    for (QWidget* part : {static_cast<QWidget*>(slider_), static_cast<QWidget*>(minIcon_),
                          static_cast<QWidget*>(maxIcon_)}) {
        if (part) part->setEnabled(enabled);
    }
}
