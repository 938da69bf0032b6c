#pragma once
// LPullDownItemDelegate: draws the rows of a drop-down list's open menu with
// a check-mark column at the left, the mark on the row whose check role is
// set; a separator row is a thin line. Platform code only.

#include <QStyledItemDelegate>

class LPullDownItemDelegate : public QStyledItemDelegate {
public:
    // The role that holds whether a row shows the check mark, and the role
    // that marks a separator row.
    LPullDownItemDelegate(int checkRole, int separatorRole, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The width of the check-mark column for rows of the option's font.
    static int CheckColumnWidth(const QStyleOptionViewItem& option);

private:
    bool IsSeparator(const QModelIndex& index) const;

    int checkRole_;
    int separatorRole_;
};
