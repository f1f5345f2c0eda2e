/*
 * Checks that a relative path gains the current directory exactly once, with a leading ./ dropped,
 * while an absolute path and an empty one come back unchanged.
 */
#include <gtest/gtest.h>

#include <string>

#include "host/absolute_path.h"

namespace {

TEST(AbsoluteHostPath, JoinsARelativePathToTheCurrentDirectoryOnce) {
    const std::string here = currentDirectory();
    ASSERT_FALSE(here.empty());
    // The expected values put a slash only after this directory, so it must bring its own leading
    // one.
    ASSERT_EQ(here.front(), '/');
    struct Case {
        const char* given;
        std::string absolute;
    };
    const Case cases[] = {
        {"ZANDROFT.CFG", here + "/ZANDROFT.CFG"},
        {"./ZANDROFT.CFG", here + "/ZANDROFT.CFG"},
        {"lists/a.txt", here + "/lists/a.txt"},
        {"/bbs/zandroft.cfg", "/bbs/zandroft.cfg"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(absoluteHostPath(c.given), c.absolute) << c.given;
}

}  // namespace
