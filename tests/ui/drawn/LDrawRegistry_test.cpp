#include "ui/drawn/LDrawRegistry.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ui/drawn/LDrawContainer.h"
#include "ui/drawn/LDrawElement.h"

namespace {

class Plain : public LDrawElement {
public:
    Plain() : LDrawElement(LDrawRootContainer(), 7) {}
    void Paint(LPaintContext&) override {}
};

}  // namespace

TEST(DrawRegistry, HandsOutIndexesFromOneAndAnswersTheNullElementOutsideThem) {
    LDrawRegistry registry;
    Plain first, second;
    EXPECT_EQ(registry.Register(&first), 1u);
    EXPECT_EQ(registry.Register(&second), 2u);
    EXPECT_EQ(first.handle, 1u);
    EXPECT_EQ(registry.Lookup(2), &second);
    EXPECT_EQ(registry.Lookup(0), LDrawNullElement());
    // Past the highest index in use, even inside the table.
    EXPECT_EQ(registry.Lookup(3), LDrawNullElement());
    EXPECT_EQ(registry.Lookup(1u << 20), LDrawNullElement());
    EXPECT_FALSE(LDrawIsReal(registry.Lookup(3)));
    EXPECT_FALSE(LDrawIsReal(LDrawRootContainer()));
}

TEST(DrawRegistry, AFullTableReusesAFreedEntryAndDoublesWhenNoneIsFree) {
    LDrawRegistry registry;
    std::vector<std::unique_ptr<Plain>> elements;
    // Entries 1 to 1,023: the table of 1,024 is full.
    for (int i = 1; i < 1024; ++i) {
        elements.push_back(std::make_unique<Plain>());
        registry.Register(elements.back().get());
    }
    EXPECT_EQ(registry.Next(), 1024u);
    EXPECT_EQ(registry.Capacity(), 1024u);

    registry.Release(elements[4].get());  // handle 5
    EXPECT_EQ(registry.Lookup(5), LDrawNullElement());
    Plain reused;
    EXPECT_EQ(registry.Register(&reused), 5u);
    EXPECT_EQ(registry.SearchStart(), 5u);
    EXPECT_EQ(registry.Capacity(), 1024u);

    Plain grown;
    EXPECT_EQ(registry.Register(&grown), 1024u);
    EXPECT_EQ(registry.Capacity(), 2048u);
    EXPECT_EQ(registry.Lookup(1024), &grown);
    EXPECT_EQ(registry.Lookup(6), elements[5].get());  // the old entries moved with the table
}

// An element that goes away must not leave its pointer behind: the handle
// then names the null element.
TEST(DrawRegistry, ADestroyedElementFreesItsEntry) {
    LDrawRegistry registry;
    auto element = std::make_unique<Plain>();
    const std::uint64_t handle = registry.Register(element.get());
    element.reset();
    EXPECT_EQ(registry.Lookup(handle), LDrawNullElement());
}
