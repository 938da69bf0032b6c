#pragma once
// A push button placed in a list cell that shares the press with its row.
// A press with Shift or Control held is the row's: the list extends or
// toggles its selection and the button does nothing. A press that is
// dragged out of the button is handed to the list, which then selects or
// drags rows as if the press had been on the row, and the button does
// nothing. Any other press clicks the button when the mouse is released,
// wherever that is. Platform code only; main thread.

#include <QMouseEvent>
#include <QPushButton>
#include <memory>

class LCocoaListViewClickableButton : public QPushButton {
    Q_OBJECT
public:
    explicit LCocoaListViewClickableButton(QWidget* parent = nullptr);
    ~LCocoaListViewClickableButton() override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum class Tracking { None, Button, HandedOff };
    Tracking tracking_ = Tracking::None;
    // The press that began the tracking, in the button's coordinates.
    std::unique_ptr<QMouseEvent> press_;
};
