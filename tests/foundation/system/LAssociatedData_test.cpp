/*
 * Exercises a static table that ties a pointer or a shared value to an object's address under an
 * optional key. Plain pointers are stored and looked up first, then shared values are watched
 * through weak pointers to see when the table lets them go. The table outlives each test, so both
 * tests end by removing the objects they attached data to, before those locals go out of scope.
 */
#include "foundation/system/LAssociatedData.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
// Both keys hold 0, so just their addresses tell them apart. Folding them into one constant would
// make entries that have to stay separate overwrite each other.
const char kFirstKey = 0;
const char kSecondKey = 0;
}  // namespace

TEST(LAssociatedData, PointersPerObjectAndKey) {
    int viewA = 0, viewB = 0, windowA = 0, windowB = 0, other = 0;
    LAssociatedData::SetData(&windowA, &viewA, &kFirstKey);
    LAssociatedData::SetData(&windowB, &viewB, &kFirstKey);
    LAssociatedData::SetData(&other, &viewA, &kSecondKey);
    // Leaving out the key selects an entry of its own, next to the two keyed ones of viewA.
    LAssociatedData::SetData(&other, &viewA);
    EXPECT_EQ(LAssociatedData::GetData(&viewA, &kFirstKey), &windowA);
    EXPECT_EQ(LAssociatedData::GetData(&viewB, &kFirstKey), &windowB);
    EXPECT_EQ(LAssociatedData::GetData(&viewA, &kSecondKey), &other);
    EXPECT_EQ(LAssociatedData::GetData(&viewA), &other);
    EXPECT_EQ(LAssociatedData::GetData(&viewB), nullptr);

    LAssociatedData::SetData(&windowB, &viewA, &kFirstKey);  // replaced
    EXPECT_EQ(LAssociatedData::GetData(&viewA, &kFirstKey), &windowB);
    LAssociatedData::SetData(nullptr, &viewA, &kFirstKey);   // removed
    EXPECT_EQ(LAssociatedData::GetData(&viewA, &kFirstKey), nullptr);
    LAssociatedData::SetData(&windowA, nullptr, &kFirstKey); // no object: nothing stored
    EXPECT_EQ(LAssociatedData::GetData(nullptr, &kFirstKey), nullptr);

    LAssociatedData::RemoveObject(&viewA);
    EXPECT_EQ(LAssociatedData::GetData(&viewA, &kSecondKey), nullptr);
    EXPECT_EQ(LAssociatedData::GetData(&viewA), nullptr);
    EXPECT_EQ(LAssociatedData::GetData(&viewB, &kFirstKey), &windowB);
    LAssociatedData::RemoveObject(&viewB);
}

TEST(LAssociatedData, DirectValuesAreHeldAndReleased) {
    int view = 0;
    auto first = std::make_shared<int>(1);
    std::weak_ptr<int> firstWatch = first;
    // The move leaves the table with the one strong reference, so the weak pointer expires as soon
    // as the table drops the value.
    LAssociatedData::SetDataDirect(std::move(first), &view, &kFirstKey);
    EXPECT_FALSE(firstWatch.expired());
    EXPECT_EQ(*std::static_pointer_cast<int>(LAssociatedData::GetDataDirect(&view, &kFirstKey)), 1);

    // Replacing releases the old value; a plain pointer under the same key replaces it too.
    LAssociatedData::SetDataDirect(std::make_shared<int>(2), &view, &kFirstKey);
    EXPECT_TRUE(firstWatch.expired());
    LAssociatedData::SetData(&view, &view, &kFirstKey);
    EXPECT_EQ(LAssociatedData::GetDataDirect(&view, &kFirstKey), nullptr);
    EXPECT_EQ(LAssociatedData::GetData(&view, &kFirstKey), &view);

    // A released value may use the table from its destructor.
    struct UsesTable {
        int* view;
        // Runs while RemoveObject is dropping this very entry, so the table must cope with a
        // nested call for the same object and key.
        ~UsesTable() { LAssociatedData::SetData(nullptr, view, &kSecondKey); }
    };
    // The temporary passed to make_shared is destroyed here and already clears the second key
    // once. The entry must therefore be set after this line.
    auto reentrant = std::make_shared<UsesTable>(UsesTable{&view});
    std::weak_ptr<UsesTable> reentrantWatch = reentrant;
    LAssociatedData::SetDataDirect(std::move(reentrant), &view, &kSecondKey);
    LAssociatedData::RemoveObject(&view);
    EXPECT_TRUE(reentrantWatch.expired());
    EXPECT_EQ(LAssociatedData::GetData(&view, &kFirstKey), nullptr);
}
