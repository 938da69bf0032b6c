#pragma once
// The grey level of a colour whose three channels are equal; -1 for any other
// colour, so that an assertion on a level fails on a tinted pixel.

#include <QColor>

namespace tessary::test {

inline int GreyLevel(const QColor& color) {
    return color.red() == color.green() && color.green() == color.blue() ? color.red() : -1;
}

}  // namespace tessary::test
