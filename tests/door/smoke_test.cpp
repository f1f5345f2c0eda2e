/*
 * A freshly made TestDoor has port 0 and an empty screen.
 */
#include <gtest/gtest.h>

#include "fakes/fake_host.h"

TEST(TestDoor, StartsLocalWithEmptyScreen) {
    TestDoor t;
    EXPECT_EQ(t.door.term.commPort, 0);
    EXPECT_EQ(t.screen(), "");
}
