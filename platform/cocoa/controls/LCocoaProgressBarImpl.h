#pragma once
// LCocoaProgressBarImpl: the framework's progress bar, 0 to 100 per cent, or
// indeterminate. Platform code only; portable code drives it through the
// functions of LProgressBarFunctions.h.

#include <QProgressBar>

#include "platform/qt/LViewTraits.h"

class LCocoaProgressBarImpl : public QProgressBar, public LViewTraits {
    Q_OBJECT
public:
    LCocoaProgressBarImpl(const QRect& rect, QWidget* parent);

    // The per-cent value is kept while the bar is indeterminate.
    void EnableIndeterminate(bool indeterminate);
    bool IsIndeterminate() const { return maximum() == 0; }
    void SetPercent(int percent);
    int Percent() const { return IsIndeterminate() ? kept_ : value(); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int kept_ = 0;
};
