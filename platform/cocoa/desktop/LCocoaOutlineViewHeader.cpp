/*
 * Paints the column header cells of the outline and list views in two looks. With the dark flag
 * off, or with no model to ask for titles, a section goes to the stock QHeaderView painting.
 * Otherwise paintSection gathers the section's title, alignment and sort direction and passes them
 * to LDrawDarkHeaderCell, which works from its arguments alone and so needs no header view.
 */
#include "platform/cocoa/desktop/LCocoaOutlineViewHeader.h"

#include <QPainter>
#include <QPainterPath>

namespace {

const QColor kField(48, 48, 48);
const QColor kFrameLight(100, 100, 100);
const QColor kText(255, 255, 255);

// The title's inset from the cell's sides, and the room the chevron takes.
constexpr qreal kTitleInset = 4.0;
constexpr qreal kChevronRoom = 17.0;

}  // namespace

LCocoaOutlineViewHeader::LCocoaOutlineViewHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

void LCocoaOutlineViewHeader::SetDark(bool dark) {
    if (dark_ == dark) return;
    dark_ = dark;
    viewport()->update();
}

void LCocoaOutlineViewHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    if (!dark_ || !model()) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    const QString title = model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
    const QVariant aligned = model()->headerData(logicalIndex, orientation(), Qt::TextAlignmentRole);
    // A model that answers nothing for the alignment role leaves the header's default in force.
    const Qt::Alignment alignment =
        aligned.isValid() ? Qt::Alignment(aligned.toInt()) : defaultAlignment();
    std::optional<bool> ascending;
    if (isSortIndicatorShown() && sortIndicatorSection() == logicalIndex)
        ascending = sortIndicatorOrder() == Qt::AscendingOrder;
    // The cell drawing changes the pen, brush and antialiasing hint, so the state is saved to keep
    // it from leaking into the next section.
    painter->save();
    painter->setFont(font());
    LDrawDarkHeaderCell(*painter, QRectF(rect), title, alignment, ascending);
    painter->restore();
}

void LDrawDarkHeaderCell(QPainter& painter, const QRectF& frame, const QString& title, Qt::Alignment alignment,
                         std::optional<bool> ascending) {
    painter.fillRect(frame, kField);
    if (!title.isEmpty()) {
        // The title rectangle, moved one point right.
        QRectF titleRect = frame.adjusted(kTitleInset + 1.0, 0, -kTitleInset + 1.0, 0);
        // For a frame from 0 to 100 the title runs from 5 to 97; with a chevron it stops at 80,
        // clear of the chevron, which spans 85 to 92.
        if (ascending) titleRect.setRight(titleRect.right() - kChevronRoom);
        painter.setPen(kText);
        const Qt::Alignment horizontal = alignment & Qt::AlignHorizontal_Mask;
        painter.drawText(titleRect, static_cast<int>((horizontal ? horizontal : Qt::AlignLeft) | Qt::AlignVCenter),
                         painter.fontMetrics().elidedText(title, Qt::ElideRight, static_cast<int>(titleRect.width())));
    }
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPen line(kFrameLight, 1.0);
    painter.setPen(line);
    painter.setBrush(Qt::NoBrush);
    // Insetting by half the pen width keeps the whole stroke inside the frame.
    painter.drawRect(frame.adjusted(0.5, 0.5, -0.5, -0.5));
    if (ascending) {
        const qreal x = frame.right() - 15.0;
        const qreal top = frame.top();
        QPainterPath chevron;
        // Y grows downwards, so the middle point at 6.5 makes this one point up.
        if (*ascending) {
            chevron.moveTo(x, top + 10.0);
            chevron.lineTo(x + 3.5, top + 6.5);
            chevron.lineTo(x + 7.0, top + 10.0);
        } else {
            chevron.moveTo(x, top + 7.0);
            chevron.lineTo(x + 3.5, top + 10.5);
            chevron.lineTo(x + 7.0, top + 7.0);
        }
        painter.setPen(QPen(kText, 1.0));
        painter.drawPath(chevron);
    }
}
