#pragma once
// The column header of the outline and list views. In the light look the
// style draws it; in the dark look each cell is drawn by the dark header
// cell: the interior filled with grey 48, the title in white one point to the
// right, the frame stroked at width 1.0 in grey 100, and the sort chevron,
// 7 points wide with its left end 15 points left of the frame's right edge,
// stroked in white.

#include <QHeaderView>
#include <optional>

class QPainter;

class LCocoaOutlineViewHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit LCocoaOutlineViewHeader(QWidget* parent);

    void SetDark(bool dark);
    bool Dark() const { return dark_; }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    bool dark_ = false;
};

// Draws one dark header cell into `frame`: `ascending` empty draws no chevron.
void LDrawDarkHeaderCell(QPainter& painter, const QRectF& frame, const QString& title, Qt::Alignment alignment,
                         std::optional<bool> ascending);
