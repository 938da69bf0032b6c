// Entry point of every test program: a private home and XDG folders first,
// then GoogleTest.
#include <gtest/gtest.h>

namespace tessary::test {
void SetUpTestHome();
}

int main(int argc, char** argv) {
    tessary::test::SetUpTestHome();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
