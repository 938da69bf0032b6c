/*
 * Paints a menu row in layers: the highlight over the full row, the title and icon by the style in
 * a rectangle moved right, then the check mark in the column left free. The size hint adds the
 * same column width that painting takes away, so the two have to change together or titles lose
 * room. Separator rows are sorted out first in both methods and take none of these steps.
 */
#include "platform/cocoa/controls/LPullDownItemDelegate.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyle>

LPullDownItemDelegate::LPullDownItemDelegate(int checkRole, int separatorRole, QObject* parent)
    : QStyledItemDelegate(parent), checkRole_(checkRole), separatorRole_(separatorRole) {}

// Either marking is enough: the role given to the constructor, or the accessible description that
// QComboBox::insertSeparator stores.
bool LPullDownItemDelegate::IsSeparator(const QModelIndex& index) const {
    return index.data(separatorRole_).toBool() ||
           index.data(Qt::AccessibleDescriptionRole).toString() == QLatin1String("separator");
}

// Follows the font, so the mark grows with the text: a font height of 16 gives a column of 22.
int LPullDownItemDelegate::CheckColumnWidth(const QStyleOptionViewItem& option) {
    return option.fontMetrics.height() + 6;
}

QSize LPullDownItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (IsSeparator(index)) return {option.rect.width(), 7};
    const QSize base = QStyledItemDelegate::sizeHint(option, index);
    // With a font height of 16, a base size of 80 x 18 becomes 102 x 22.
    return {base.width() + CheckColumnWidth(option), base.height() + 4};
}

void LPullDownItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    const QRect row = option.rect;
    if (IsSeparator(index)) {
        painter->save();
        painter->setPen(option.palette.color(QPalette::Mid));
        // In a row 7 high starting at 0 the line falls on 3, with three pixels above and below.
        const int y = row.center().y();
        painter->drawLine(row.left() + 4, y, row.right() - 4, y);
        painter->restore();
        return;
    }
    const bool selected = option.state & QStyle::State_Selected;
    // Filled here over the whole row, because the style gets a rectangle that starts right of the
    // check column and would leave that column unhighlighted.
    if (selected) painter->fillRect(row, option.palette.brush(QPalette::Highlight));
    // The title and icon right of the check column, drawn by the style.
    const int column = CheckColumnWidth(option);
    // The option is const, so a copy is filled from the index and narrowed.
    QStyleOptionViewItem item(option);
    initStyleOption(&item, index);
    item.rect.setLeft(row.left() + column);
    item.state &= ~QStyle::State_HasFocus;
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : nullptr;
    if (style) {
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
    } else {
        QStyledItemDelegate::paint(painter, item, index);
    }
    if (!index.data(checkRole_).toBool()) return;
    // The check mark: a short stroke down and a long one up, in the row's
    // text colour.
    const QPalette::ColorGroup group = (option.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    const QColor ink = option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
    // Half the smaller side keeps the mark inside both column and row: 22 by 22 gives 11, and a
    // pen 2.2 wide; below a size of 7.5 the pen stays at 1.5.
    const qreal size = qMin(column, row.height()) * 0.5;
    const QPointF centre(row.left() + column / 2.0, row.center().y() + 0.5);
    QPainterPath mark;
    mark.moveTo(centre.x() - size * 0.5, centre.y());
    mark.lineTo(centre.x() - size * 0.12, centre.y() + size * 0.4);
    mark.lineTo(centre.x() + size * 0.55, centre.y() - size * 0.45);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(ink, qMax(1.5, size / 5.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(mark);
    painter->restore();
}
