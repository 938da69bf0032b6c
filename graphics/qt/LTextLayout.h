#pragma once
// Lays out one text in a box and draws it: horizontal and vertical
// alignment, wrapping at words, and the shortening of a line that does not
// fit (cut at a character, cut at a word, or ending in the ASCII "...").
// Lines are stacked by the font's unrounded line spacing. A box without a
// positive width and height (or as wide as FLT_MAX) is unbounded.

#include <QFont>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <vector>

#include "graphics/LGuiFont.h"

class LTextBlock {
public:
    LTextBlock(const QFont& font, const QString& text, const LDrawTextFormat& format, const QRectF& box);

    // The used size: the widest line and the height of the lines laid out.
    QSizeF Size() const;
    // Draws the lines in the colour, clipped to a bounded box.
    void Draw(QPainter* painter, const QColor& color) const;
    // The lines laid out, as drawn (shortened where they did not fit).
    int LineCount() const { return int(lines_.size()); }
    QString LineText(int index) const { return lines_.at(std::size_t(index)).text; }

private:
    struct Line {
        QString text;
        qreal width;
    };
    // `text` shortened to `width` by the trim mode.
    QString Trim(const QString& text, bool cutBefore) const;

    QFont font_;
    LDrawTextFormat format_;
    QRectF box_;
    bool boundedWidth_;
    bool boundedHeight_;
    qreal lineHeight_;
    qreal ascent_;
    std::vector<Line> lines_;
};
