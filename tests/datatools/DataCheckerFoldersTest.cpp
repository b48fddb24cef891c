// The data checker's folder checks on disk, the path rule and its self-test.

#include <filesystem>
#include <string>

#include "DataCheckerTestSupport.h"
#include "datatools/DataCheckerTexts.h"

namespace ql::test {
namespace {

using DataCheckerFolderTest = CheckerTest;

TEST_F(DataCheckerFolderTest, FileNamesWithUpperCaseLettersAreReportedButNotFoldersOrExemptNames) {
    const std::string root = checkerFixture("folders");
    useDataRoot(root);
    DataChecker checker;
    checker.checkLowerCaseFileNames(String("images"));
    checker.checkLowerCaseFileNames(String("fonts")); // LICENSE.txt is exempt
    checker.checkLowerCaseFileNames(String("missing_folder"));
    EXPECT_EQ(messagesOf(checker, check_category::kUpperCaseFileName),
              (std::vector<std::string>{"File name Bad.png in " + root + "/images has upper-case letters"}));
    EXPECT_EQ(checker.getErrors().size(), 1u);
}

TEST_F(DataCheckerFolderTest, ForbiddenSequencesAreFoundInFoldersAndTheirContents) {
    const std::string root = checkerFixture("folders");
    useDataRoot(root);
    DataChecker checker;
    checker.checkFileNameCharacters(String(), true);
    // The reported folder is still entered; hidden entries are not looked at.
    EXPECT_EQ(messagesOf(checker, check_category::kForbiddenSequence),
              (std::vector<std::string>{
                  "Folder name 'with space' in " + root + "/sounds holds a forbidden sequence",
                  "File name 'inner file.ogg' in " + root + "/sounds/with space holds a forbidden sequence"}));

    DataChecker flat;
    flat.checkFileNameCharacters(String("sounds"), false);
    EXPECT_EQ(messagesOf(flat, check_category::kForbiddenSequence).size(), 1u);
}

TEST_F(DataCheckerFolderTest, TwinFilesMustComeInPairs) {
    const std::string root = checkerFixture("folders");
    useDataRoot(root);
    DataChecker checker;
    checker.checkTwinFiles(String("ui"), String(".QC"), String(".json"));
    EXPECT_EQ(messagesOf(checker, check_category::kUnpairedTwinFile),
              (std::vector<std::string>{"lonely in " + root + "/ui has a .QC file but no .json file",
                                        "orphan in " + root + "/ui has a .json file but no .QC file"}));
}

TEST_F(DataCheckerFolderTest, ANameEndingWithBothSuffixesCountsAsTheFirst) {
    TempDir dir;
    for (const char* name : {"x_tex.qc", "x.qc", "y_tex.qc", "Z.qc", "z_tex.qc"}) {
        ASSERT_TRUE(writeFile(dir.file(name), ""));
    }
    std::filesystem::create_directories(dir.file("w_tex.qc")); // folders are not files
    useDataRoot(dir.path());
    DataChecker checker;
    checker.checkTwinFiles(String(), String("_tex.qc"), String(".qc"));
    // Stems that differ in case are two stems; the data root itself is named with a separator after it.
    EXPECT_EQ(messagesOf(checker, check_category::kUnpairedTwinFile),
              (std::vector<std::string>{"Z in " + dir.path() + "/ has a .qc file but no _tex.qc file",
                                        "y in " + dir.path() + "/ has a _tex.qc file but no .qc file",
                                        "z in " + dir.path() + "/ has a _tex.qc file but no .qc file"}));
}

TEST_F(DataCheckerFolderTest, RealFolderPathsJoinTheDataRootAndTheFolder) {
    struct Case {
        const char* root;
        const char* folder;
        const char* expected;
    };
    const Case cases[] = {
        {"/data/set", "ui", "/data/set/ui"},
        {"/data/set/", "ui", "/data/set/ui"},
        {"/data/set", "/ui", "/data/set/ui"},
        {"/data/set", "", "/data/set/"}, // the root with a separator after it
        {"C:\\data\\set", "ui", "C:/data/set/ui"},
        {"/data//set/", "/ui", "/data/set/ui"},
        {"", "ui", "ui"},
    };
    DataChecker checker;
    for (const Case& c : cases) {
        setDataRootPath(String(c.root));
        EXPECT_EQ(std::string(checker.realFolderPath(String(c.folder)).view()), c.expected) << c.root << " " << c.folder;
    }
}

TEST(PathRuleTest, MatchesPrefixesFoldersAndSchemes) {
    struct Case {
        const char* path;
        const char* pattern;
        bool matches;
    };
    const Case cases[] = {
        {"data/table01.csv", "data", true},
        {"data/table01.csv", "data/table01.csv", true},
        {"images", "images/", true},    // the pattern is the path followed by the separator
        {"images", "images//", false},
        {"images", "images.", false},
        {"data://ui/main.qc", "ui/main", true},
        {"ui/main.qc", "data://ui/", true},
        {"file://ui/main.qc", "data://ui/", true},
        {"data://ui", "data://ui/", true},
        {"ui/main.qc", "sounds", false},
        {"data://ui/main.qc", "sounds", false},
        {"data/table01.csv", "", false},
        {"", "", false},
        {"", "a", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pathMatches(String(c.path), String(c.pattern)), c.matches) << c.path << " / " << c.pattern;
    }
}

TEST(PathRuleTest, TheSelfTestFindsNothing) {
    DataChecker checker;
    checker.selfTestPathMatching();
    EXPECT_FALSE(checker.hasErrors());
}

} // namespace
} // namespace ql::test
