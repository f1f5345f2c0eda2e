/*
 * Checks that a device number alone tells a terminal, here a fresh pty, from other character
 * devices.
 */
#include "host/terminal_device.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(TerminalDevice, APtyIsOneAndOtherDevicesAreNot) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    struct stat slave {};
    // The slave's node lasts only while the master is open, so this comes before the close.
    ASSERT_EQ(stat(ptsname(master), &slave), 0);
    EXPECT_TRUE(isTerminalDevice(slave.st_rdev)) << ptsname(master);
    close(master);
    for (const char* other : {"/dev/null", "/dev/zero"}) {
        // Also character devices, so that alone must not pass.
        struct stat device {};
        ASSERT_EQ(stat(other, &device), 0);
        EXPECT_FALSE(isTerminalDevice(device.st_rdev)) << other;
    }
}

}  // namespace
