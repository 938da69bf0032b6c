/*
 * Converts between the rich-text model and a Qt text document, in both directions. Writing turns
 * paragraphs into blocks and runs into formatted text; reading walks the blocks and their
 * fragments and ends with Normalize. The helpers come in pairs, one per direction, so a property
 * added to one needs its counterpart in the other to survive a round trip. The base font fills
 * gaps: the family both ways, the size on reading.
 */
#include "platform/cocoa/desktop/LRichTextQt.h"

#include <QBrush>
#include <QFont>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <cmath>

namespace {

QColor ToQColor(const LRichColor& color) { return QColor(color.red, color.green, color.blue); }

// The alpha is dropped: a half-transparent colour in the document comes back as the opaque one.
LRichColor FromQColor(const QColor& color) {
    return LRichColor{static_cast<std::uint8_t>(color.red()), static_cast<std::uint8_t>(color.green()),
                      static_cast<std::uint8_t>(color.blue())};
}

// pixelSize is -1 for a font whose size was set in points; 13 stands in for it then.
int PixelSizeOf(const QFont& font) { return font.pixelSize() > 0 ? font.pixelSize() : 13; }

QTextBlockFormat BlockFormat(const LRichParagraphStyle& style) {
    QTextBlockFormat format;
    switch (style.alignment) {
        // Sets no property, so that ParagraphStyleOf can tell an unset alignment from an explicit
        // left.
        case LRichAlignment::kUnset: break;
        case LRichAlignment::kLeft: format.setAlignment(Qt::AlignLeft); break;
        case LRichAlignment::kCentre: format.setAlignment(Qt::AlignHCenter); break;
        case LRichAlignment::kRight: format.setAlignment(Qt::AlignRight); break;
        case LRichAlignment::kJustified: format.setAlignment(Qt::AlignJustify); break;
    }
    // Zeros are left out of the format; reading an absent indent or margin gives 0 again, so
    // nothing is lost.
    if (style.firstLineIndent != 0) format.setTextIndent(style.firstLineIndent);
    if (style.spaceBefore != 0) format.setTopMargin(style.spaceBefore);
    if (style.spaceAfter != 0) format.setBottomMargin(style.spaceAfter);
    return format;
}

LRichParagraphStyle ParagraphStyleOf(const QTextBlockFormat& format) {
    LRichParagraphStyle style;
    if (format.hasProperty(QTextFormat::BlockAlignment)) {
        // The mask takes off vertical flags. What is neither centred, right nor justified counts
        // as left.
        const Qt::Alignment alignment = format.alignment() & Qt::AlignHorizontal_Mask;
        style.alignment = alignment.testFlag(Qt::AlignHCenter)   ? LRichAlignment::kCentre
                          : alignment.testFlag(Qt::AlignRight)   ? LRichAlignment::kRight
                          : alignment.testFlag(Qt::AlignJustify) ? LRichAlignment::kJustified
                                                                 : LRichAlignment::kLeft;
    }
    style.firstLineIndent = format.textIndent();
    style.spaceBefore = format.topMargin();
    style.spaceAfter = format.bottomMargin();
    return style;
}

}  // namespace

QTextCharFormat LRichCharFormat(const LRichCharStyle& style, const QFont& base) {
    QTextCharFormat format;
    format.setFontFamilies(QStringList{style.family.empty() ? base.family() : QString::fromStdString(style.family)});
    // Rounded to whole pixels, at least 1: 12.5 becomes 13 and 0.3 becomes 1.
    format.setProperty(QTextFormat::FontPixelSize, std::max(1, static_cast<int>(std::lround(style.size))));
    format.setFontWeight(style.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(style.italic);
    format.setFontUnderline(style.underline);
    format.setFontStrikeOut(style.strikeOut);
    if (style.color) format.setForeground(ToQColor(*style.color));
    if (style.background) format.setBackground(ToQColor(*style.background));
    return format;
}

LRichCharStyle LRichStyleOf(const QTextCharFormat& format, const QFont& base) {
    LRichCharStyle style;
    const QStringList families = format.fontFamilies().toStringList();
    style.family = (families.isEmpty() ? base.family() : families.front()).toStdString();
    style.size = format.hasProperty(QTextFormat::FontPixelSize) ? format.intProperty(QTextFormat::FontPixelSize)
                                                                : PixelSizeOf(base);
    // A demi-bold weight reads as bold, and LRichCharFormat would write it back as full bold.
    style.bold = format.fontWeight() >= QFont::DemiBold;
    style.italic = format.fontItalic();
    style.underline = format.underlineStyle() != QTextCharFormat::NoUnderline;
    style.strikeOut = format.fontStrikeOut();
    // An absent brush still reports a colour, black, so without the test plain text would come
    // back as explicitly black.
    if (format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().style() != Qt::NoBrush) {
        style.color = FromQColor(format.foreground().color());
    }
    if (format.hasProperty(QTextFormat::BackgroundBrush) && format.background().style() != Qt::NoBrush) {
        style.background = FromQColor(format.background().color());
    }
    return style;
}

void LRichTextToDocument(const LRichDocument& text, QTextDocument* document, const QFont& base) {
    document->clear();
    QTextCursor cursor(document);
    // One edit block makes the whole filling a single change for the layout.
    cursor.beginEditBlock();
    for (std::size_t i = 0; i < text.paragraphs.size(); ++i) {
        const LRichParagraph& paragraph = text.paragraphs[i];
        const QTextBlockFormat format = BlockFormat(paragraph.style);
        // A cleared document still has one empty block. The first paragraph takes it over;
        // inserting a block for it too would leave an empty line on top.
        if (i == 0) {
            cursor.setBlockFormat(format);
        } else {
            cursor.insertBlock(format);
        }
        for (const LRichRun& run : paragraph.runs) {
            cursor.insertText(QString::fromStdString(run.text), LRichCharFormat(run.style, base));
        }
    }
    cursor.endEditBlock();
}

LRichDocument LRichTextFromDocument(const QTextDocument& document, const QFont& base) {
    LRichDocument text;
    text.paragraphs.clear();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        LRichParagraph paragraph;
        paragraph.style = ParagraphStyleOf(block.blockFormat());
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QString runText = fragment.text();
            // Qt puts this character where an image or other object stands; the model gets the
            // text alone.
            runText.remove(QChar::ObjectReplacementCharacter);
            paragraph.runs.push_back(LRichRun{runText.toStdString(), LRichStyleOf(fragment.charFormat(), base)});
        }
        text.paragraphs.push_back(std::move(paragraph));
    }
    text.Normalize();
    return text;
}
