// DOS names on the host file system: drives, separators, case, wildcards and entry attributes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/dos_path.h"
#include "fakes/scoped_env.h"
#include "fakes/temp_dir.h"
#include "records/door_error.h"
#include "text/text_file.h"

namespace {

std::vector<std::string> names(const std::vector<DirEntry>& entries) {
    std::vector<std::string> out;
    for (const DirEntry& e : entries) out.push_back(e.name);
    return out;
}

// Drive C: is the scratch directory for every test of this fixture.
class DosPathTest : public ::testing::Test {
protected:
    TempDir scratch;
    ScopedEnv driveC{"ZANDROFT_DRIVE_C", scratch.root()};
};

TEST(DosWildcard, MatchesAsDosNamesDo) {
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    const Case cases[] = {
        {"*.*", "README", true},        // also a name without a dot
        {"*.*", "bbs.list.txt", true},
        {"*.*", ".profile", true},
        {"*", "anything.at.all", true},
        {"*.TXT", "list.txt", true},
        {"*.TXT", "list.txt.bak", false},
        {"*.TXT", "TXT", false},
        {"LIST?.TXT", "List1.txt", true},
        {"LIST?.TXT", "LIST.TXT", true},   // a ? also takes the blank after a short name
        {"LIST??", "LIST", true},
        {"LIST?", "LIST.TXT", false},
        {"L?ST.TXT", "LST.TXT", false},    // only where the name has ended
        {"LIST?.TXT", "LIST12.TXT", false},
        {"LIST.*", "LIST", true},          // no extension matches any extension
        {"LIST.*", "LISTS", false},
        {"LIST.*", "list.doc", true},
        {"LIST.", "list", true},           // a bare dot: no extension
        {"LIST.", "list.txt", false},
        {"*.", "README", true},
        {"*.", "list.txt", false},
        {"*ab", "aab", true},              // the star has to give back a character
        {"*a*b", "xaxxb", true},
        {"a*b*c", "aXbYbc", true},
        {"a*b*c", "aXbYb", false},
        {"BBS", "bbs", true},
        {"BBS", "bbs ", false},
        {"[A]", "[a]", true},              // brackets are plain characters
        {"\x81.TXT", "\x9a.TXT", false},   // cp437 u-umlaut and U-umlaut: not a case pair here
        {"\x81.TXT", "\x81.txt", true},
        {"", "a", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(matchesPattern(c.pattern, c.name), c.matches) << c.pattern << " vs " << c.name;
    }
}

TEST(DosWildcard, RunsOfStarsAndHugePatternsMatchAsOneStarWould) {
    const std::string stars(1'000'000, '*');
    struct Case {
        std::string pattern;
        const char* name;
        bool matches;
    };
    const Case cases[] = {
        {"A***B", "axyzb", true},
        {"A***B", "ab", true},
        {"A**?*B", "ab", false},  // the ? still wants a character here: the name has not ended
        {"A**?*B", "axb", true},
        {stars, "anything.at.all", true},
        {"BBS" + stars + ".LST", "bbs0001.lst", true},
        {"BBS" + stars + ".LST", "bbs0001.txt", false},
        {stars + "." + stars, "README", true},  // a ".*" ending with any number of stars
        {std::string(100'000, 'A') + stars, "aaaa", false},  // more letters than the name has
        {"X" + std::string(5000, '?'), "x", true},  // every ? takes nothing where the name has ended
        {std::string(5000, '?') + "X", "x", false},
        {"LIST.**", "LIST", true},  // a run of stars is one star, in the ".*" ending too
    };
    for (const Case& c : cases) {
        EXPECT_EQ(matchesPattern(c.pattern, c.name), c.matches) << c.pattern.substr(0, 20) << " vs " << c.name;
    }
    // One prepared pattern serves many names of different lengths.
    const WildcardPattern list("BBS*.LST");
    EXPECT_TRUE(list.matches("BBS.LST"));
    EXPECT_FALSE(list.matches("BB.LST"));
    EXPECT_TRUE(list.matches("bbs-a-very-long-name-of-a-list-file.lst"));
    EXPECT_FALSE(list.matches("BBS1.LST.OLD"));
}

TEST_F(DosPathTest, EveryPartIsFoundWhateverItsCaseAndSeparators) {
    scratch.dir("Lists/Old");
    const std::string list = scratch.write("Lists/BbsList.Txt");
    const std::string old = scratch.write("Lists/Old/a.txt");
    struct Case {
        const char* dosPath;
        std::string host;
    };
    const Case cases[] = {
        {"C:\\LISTS\\BBSLIST.TXT", list},
        {"c:\\lists\\bbslist.txt", list},       // a lower-case drive letter names the same drive
        {"C:LISTS\\BBSLIST.TXT", list},         // no backslash after the colon: still the root
        {"C:/lists/BbsList.txt", list},
        {"C:\\\\LISTS\\\\BBSLIST.TXT", list},   // empty parts are skipped
        {"C:\\LISTS\\OLD\\A.TXT", old},
        {"C:\\LISTS\\.\\OLD\\..\\BBSLIST.TXT", scratch.path("Lists/./Old/../BbsList.Txt")},
        {"C:\\LISTS\\", scratch.path("Lists/")},
    };
    for (const Case& c : cases) EXPECT_EQ(resolveDosPath(c.dosPath), c.host) << c.dosPath;
}

TEST_F(DosPathTest, AnExactSpellingWinsOtherwiseTheByteOrderFirst) {
    for (const char* name : {"list.txt", "List.txt", "LIST.TXT"}) scratch.write(name);
    scratch.dir("dir");
    scratch.dir("DIR");
    EXPECT_EQ(resolveDosPath("C:\\List.txt"), scratch.path("List.txt"));
    EXPECT_EQ(resolveDosPath("C:\\list.txt"), scratch.path("list.txt"));
    EXPECT_EQ(resolveDosPath("C:\\LiSt.TxT"), scratch.path("LIST.TXT"));  // 'I' sorts before 'i'
    EXPECT_EQ(resolveDosPath("C:\\Dir\\x"), scratch.path("DIR/x"));
}

TEST_F(DosPathTest, PartsThatMatchNothingStayAsWrittenSoTheOpenFailsForTheRightReason) {
    scratch.dir("Lists");
    EXPECT_EQ(resolveDosPath("C:\\LISTS\\Gone.Txt"), scratch.path("Lists/Gone.Txt"));
    EXPECT_EQ(resolveDosPath("C:\\Nope\\Lists\\A.TXT"), scratch.path("Nope/Lists/A.TXT"));

    struct Case {
        const char* dosPath;
        std::int16_t code;
    };
    for (const Case& c : {Case{"C:\\LISTS\\GONE.TXT", errorCode::fileNotFound},
                          Case{"C:\\NOPE\\GONE.TXT", errorCode::pathNotFound}}) {
        try {
            TextFile file(resolveDosPath(c.dosPath));
            ADD_FAILURE() << c.dosPath << " opened";
        } catch (const DoorError& e) {
            EXPECT_EQ(e.code, c.code) << c.dosPath;
        }
    }
}

TEST(DosDrive, AnUnsetDriveIsTheRootAndAPathWithoutDriveIsRelative) {
    TempDir scratch;
    scratch.dir("Node");
    scratch.write("Node/Door.Sys");
    ScopedEnv unset{"ZANDROFT_DRIVE_Q", std::nullopt};
    ScopedEnv empty{"ZANDROFT_DRIVE_R", ""};

    std::string dosRoot = scratch.root();
    std::replace(dosRoot.begin(), dosRoot.end(), '/', '\\');
    std::string upper = dosRoot;
    for (char& c : upper) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    const std::string door = scratch.path("Node/Door.Sys");
    EXPECT_EQ(resolveDosPath("Q:" + dosRoot + "\\NODE\\DOOR.SYS"), door);
    EXPECT_EQ(resolveDosPath("r:" + upper + "\\node\\door.sys"), door);
    EXPECT_EQ(resolveDosPath(upper + "\\NODE\\DOOR.SYS"), door);  // a leading separator: from "/"

    ScopedCwd cwd(scratch.root());
    EXPECT_EQ(resolveDosPath("NODE\\DOOR.SYS"), "Node/Door.Sys");
    EXPECT_EQ(resolveDosPath("DOOR.SYS"), "DOOR.SYS");  // not here: kept as written
    EXPECT_EQ(names(findMatchingEntries("node\\*.SYS")), std::vector<std::string>{"Door.Sys"});
}

TEST_F(DosPathTest, EntriesComeInByteOrder) {
    scratch.write("b.txt", "12345");
    scratch.write("A.TXT");
    scratch.write(".hidden.txt");
    scratch.dir("sub.txt");
    scratch.dir(".cache.txt");
    scratch.write("notes.doc");
    ::symlink("nowhere", scratch.path("dangling.txt").c_str());

    const std::vector<DirEntry> entries = findMatchingEntries("C:\\*.TXT");
    ASSERT_EQ(names(entries),
              (std::vector<std::string>{".cache.txt", ".hidden.txt", "A.TXT", "b.txt", "dangling.txt", "sub.txt"}));
    for (const DirEntry& e : entries) EXPECT_EQ(e.hostPath, scratch.path(e.name));

    // "." and ".." are never entries, not even for a pattern that would match them.
    EXPECT_EQ(findMatchingEntries("C:\\*").size(), 7u);
    EXPECT_TRUE(findMatchingEntries("C:\\.").empty());
    EXPECT_TRUE(findMatchingEntries("C:\\..").empty());
}

TEST_F(DosPathTest, AScanCountsEveryMatchAndKeepsOnlyTheFirstFew) {
    // More names than a scan keeps in order as they come, written in an order the directory
    // will not give back sorted.
    std::vector<std::string> made;
    for (int i = 99; i >= 0; --i) {
        const std::string name = "BBS" + std::to_string(i * 37 % 100) + ".LST";
        scratch.write(name);
        made.push_back(name);
    }
    scratch.write("OTHER.TXT");
    std::sort(made.begin(), made.end());
    for (std::size_t described : {std::size_t{0}, std::size_t{1}, std::size_t{11}, std::size_t{64},
                                  std::size_t{65}, std::size_t{100}, std::size_t{1000}}) {
        const MatchingEntries found = scanMatchingEntries("C:\\BBS*.LST", described);
        EXPECT_EQ(found.count, 100u) << described;
        const std::size_t kept = std::min<std::size_t>(described, 100);
        EXPECT_EQ(names(found.first), std::vector<std::string>(made.begin(), made.begin() + static_cast<long>(kept)))
            << described;
    }
}

TEST_F(DosPathTest, AScanLooksUpBetweenNamesAndEndsWhenTheLookUpThrows) {
    for (int i = 0; i < 20; ++i) scratch.write("F" + std::to_string(i));
    int lookUps = 0;
    const MatchingEntries found = scanMatchingEntries("C:\\NONE*", 1, [&] { ++lookUps; });
    EXPECT_EQ(found.count, 0u);
    EXPECT_GE(lookUps, 20) << "once for every name read, matching or not";

    struct Interrupted {};
    int before = 0;
    EXPECT_THROW(scanMatchingEntries("C:\\*", 1,
                                     [&] {
                                         if (++before == 5) throw Interrupted{};
                                     }),
                 Interrupted);
    EXPECT_EQ(before, 5) << "no name read after the look-up threw";
}

TEST(CountMatchingFiles, CountsHiddenFilesDirectoriesAndEveryCaseVariant) {
    TempDir scratch;
    scratch.write("zandroft.cfg");
    scratch.write(".door.sys");
    scratch.write("DOOR.SYS");
    scratch.write("door.sys");
    scratch.dir("CALLINFO.BBS");
    ScopedCwd cwd(scratch.root());
    struct Case {
        const char* pattern;
        std::int16_t count;
    };
    const Case cases[] = {
        {"ZANDROFT.CFG", 1}, {"DOOR.SYS", 2},  {"CALLINFO.BBS", 1}, {"*.SYS", 3},
        {"*.*", 5},          {"NONE.CFG", 0},  {"NODIR\\*.*", 0},   {".\\Zandroft.Cfg", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(countMatchingFiles(c.pattern), c.count) << c.pattern;
}

TEST_F(DosPathTest, NothingIsFoundInAMissingDirectoryOrForAnEmptyName) {
    scratch.dir("Lists");
    scratch.write("Lists/a.txt");
    scratch.write("plain");
    for (const char* pattern : {"C:\\NOPE\\*.*", "C:\\LISTS\\", "C:\\LISTS\\B*", "C:", "", "C:\\PLAIN\\*.*"}) {
        EXPECT_TRUE(findMatchingEntries(pattern).empty()) << pattern;
    }
    EXPECT_EQ(findMatchingEntries("C:\\lists\\A.*").size(), 1u);
}

}  // namespace
