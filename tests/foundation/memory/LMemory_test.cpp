/*
 * Pins the growth and ownership rules of the growable arrays and the raw array helpers. A longer
 * length raises the capacity to the larger of double the old one and the request, an explicit
 * capacity is taken exactly and may cut the length, and a move passes the array itself on. The
 * tests read the public data, length and capacity fields directly and leave it to a leak checker
 * to notice arrays that nobody freed.
 */
#include "foundation/memory/LMemory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

#include "foundation/memory/LByteBuffer.h"
#include "foundation/memory/LPointerArray.h"
#include "foundation/text/LString.h"
#include "foundation/text/LWideString.h"

TEST(ByteBuffer, CapacityAndLengthRules) {
    LByteBuffer buffer;
    buffer.SetLength(5);
    EXPECT_EQ(buffer.capacity, 5u);  // max(2 x 0, 5)
    EXPECT_EQ(buffer.length, 5u);
    std::memcpy(buffer.data, "abcde", 5);

    buffer.SetLength(6);
    EXPECT_EQ(buffer.capacity, 10u);  // max(2 x 5, 6)
    EXPECT_EQ(std::memcmp(buffer.data, "abcde", 5), 0);
    buffer.SetLength(25);
    EXPECT_EQ(buffer.capacity, 25u);
    // Shortening keeps the room and the bytes past the new length: going back to 5 and then
    // cutting to 3 still finds "abc", although the length was 2 in between.
    buffer.SetLength(2);
    EXPECT_EQ(buffer.capacity, 25u);
    EXPECT_EQ(buffer.length, 2u);

    buffer.SetLength(5);
    buffer.SetCapacity(3);  // shrinking keeps the first bytes
    EXPECT_EQ(buffer.capacity, 3u);
    EXPECT_EQ(buffer.length, 3u);
    EXPECT_EQ(std::memcmp(buffer.data, "abc", 3), 0);

    buffer.SetCapacity(0);
    EXPECT_EQ(buffer.data, nullptr);
    EXPECT_EQ(buffer.length, 0u);
    EXPECT_EQ(buffer.capacity, 0u);
}

// The byte buffer and both strings hand their array over on a move: the
// source is left empty and the target's own array is freed (the leak checker
// sees one that is not).
TEST(GrowableArrays, MoveHandsTheArrayOver) {
    auto check = [](auto& filled, auto& other) {
        // Noted before the move, since equality with the new owner's pointer is what proves that
        // no copy was made.
        auto* array = filled.data;
        const auto length = filled.length, capacity = filled.capacity;
        auto moved(std::move(filled));
        EXPECT_EQ(moved.data, array);
        EXPECT_EQ(moved.length, length);
        EXPECT_EQ(moved.capacity, capacity);
        EXPECT_EQ(filled.data, nullptr);
        EXPECT_EQ(filled.length, 0u);
        EXPECT_EQ(filled.capacity, 0u);
        other = std::move(moved);
        EXPECT_EQ(other.data, array);
        EXPECT_EQ(other.capacity, capacity);
        EXPECT_EQ(moved.data, nullptr);
    };
    LByteBuffer bytes, otherBytes;
    bytes.SetLength(7);
    otherBytes.SetLength(3);
    check(bytes, otherBytes);
    LWideString wide, otherWide;
    wide.AppendChar(u'x');
    otherWide.AppendChar(u'y');
    check(wide, otherWide);
    LString text("abc"), otherText("def");
    check(text, otherText);
    EXPECT_STREQ(otherText.c_str(), "abc");
}

TEST(PointerArray, CapacityLengthAndCountedArray) {
    int a = 1, b = 2;
    LPointerArray array;
    array.SetLength(2);
    EXPECT_EQ(array.capacity, 2u);
    array.data[0] = &a;
    array.data[1] = &b;
    // Doubling wins over the request: max(2 x 2, 3) is 4, and both pointers are carried across.
    array.SetLength(3);
    EXPECT_EQ(array.capacity, 4u);
    EXPECT_EQ(array.data[0], &a);
    EXPECT_EQ(array.data[1], &b);
    // A capacity below the length of 3 pulls the length down with it.
    array.SetCapacity(1);
    EXPECT_EQ(array.length, 1u);
    EXPECT_EQ(array.data[0], &a);

    void** counted = LNewCountedArray(5);
    ASSERT_NE(counted, nullptr);
    // The count is found from the array pointer alone, and a null pointer counts as 0.
    EXPECT_EQ(LCountedArrayCount(counted), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(counted[i], nullptr);
    LDeleteCountedArray(counted);
    EXPECT_EQ(LCountedArrayCount(nullptr), 0u);
}

TEST(BufferList, FreesEveryBufferAndRecord) {
    LBufferListNode* head = nullptr;
    for (int i = 0; i < 3; ++i) head = new LBufferListNode{head, new std::uint8_t[64]};
    LFreeBufferList(&head);  // the leak checker sees anything left behind
    EXPECT_EQ(head, nullptr);
    // The head is null by now, so a second call must accept an empty list.
    LFreeBufferList(&head);
}
