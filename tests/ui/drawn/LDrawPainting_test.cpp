#include "ui/drawn/LDrawPainting.h"

#include <gtest/gtest.h>

#include "tests/graphics/PaintTestSupport.h"

using tessary::test::Canvas;

// An inner clip that ends leaves the outer one in force, also when the origin
// moved in between.
TEST(DrawPainting, NestedClipsEndOneAtATime) {
    Canvas canvas(40, 40);
    const LRGBColor red = LMakeRGBColor(255, 0, 0);
    {
        LDrawClip outer(canvas.context, {0, 0, 20, 40});
        {
            LDrawTranslation moved(canvas.context, 10, 0);
            LDrawClip inner(canvas.context, {0, 0, 30, 10});
            LDrawFillRect(canvas.context, LMakeRGBColor(0, 0, 255), -10, 0, 40, 40);
        }
        LDrawFillRect(canvas.context, red, 0, 20, 40, 20);
    }
    LDrawFillRect(canvas.context, LMakeRGBColor(0, 255, 0), 30, 30, 10, 10);
    EXPECT_EQ(canvas.At(15, 5), QColor(0, 0, 255));  // inside both
    EXPECT_EQ(canvas.At(5, 5), QColor(255, 255, 255));   // outside the inner clip
    EXPECT_EQ(canvas.At(15, 25), QColor(255, 0, 0));     // the outer clip still holds
    EXPECT_EQ(canvas.At(25, 25), QColor(255, 255, 255));
    EXPECT_EQ(canvas.At(35, 35), QColor(0, 255, 0));     // and ends with its scope
}

TEST(DrawPainting, MalformedBytesShowAsReplacementCharacters) {
    EXPECT_EQ(LDrawUtf16("a\xC3\xA9", 3), u"a\u00E9");
    EXPECT_EQ(LDrawUtf16("\xF0\x9F\x98\x80", 4), u"\U0001F600");
    EXPECT_EQ(LDrawUtf16("\xE2\x82", 2), u"\uFFFD\uFFFD");         // cut
    EXPECT_EQ(LDrawUtf16("\xC0\xAFx", 3), u"\uFFFD\uFFFDx");       // overlong
    EXPECT_EQ(LDrawUtf16("\xED\xA0\x80", 3), u"\uFFFD\uFFFD\uFFFD");  // a surrogate
}
