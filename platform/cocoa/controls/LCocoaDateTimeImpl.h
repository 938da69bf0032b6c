#pragma once
// LCocoaDateTimeImpl: the date and time picker. A change the user makes sends
// the command under the date-picker key, once per change; a date set by the
// program sends nothing. While disabled it takes no mouse or keys. Platform
// code only.

#include <QDateTimeEdit>

#include "platform/qt/LViewTraits.h"

class LWindow;

class LCocoaDateTimeImpl : public QDateTimeEdit, public LViewTraits {
    Q_OBJECT
public:
    LCocoaDateTimeImpl(const QRect& rect, LWindow* window, QWidget* parent);

    void SetID(std::int32_t id) { SetTag(id); }
    void SetDateTime(const QDateTime& value);
    bool IsViewEnabled() const override { return isEnabled(); }
    void SetViewEnabled(bool enabled) override { setEnabled(enabled); }
    void EnableDarkThemeForView(bool on) override;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void HandleDatePickerChanged();

    LWindow* window_;
    bool disableChangedCommand_ = true;
};
