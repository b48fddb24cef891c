#include "shell/ApplicationInfo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <unistd.h>

#include "core/TextCodecs.h"
#include "files/StandardDirectories.h"
#include "port/keychain/Keychain.h"
#include "port/keychain/MemoryKeychain.h"
#include "shell/CrashReportBridge.h"

namespace ql {
namespace {

std::string base64(const std::string& text) {
    std::string out(static_cast<size_t>(base64EncodedSize(static_cast<int>(text.size()))), '\0');
    const int n = encodeBase64(out.data(), reinterpret_cast<const uint8_t*>(text.data()), static_cast<int>(text.size()));
    out.resize(static_cast<size_t>(n > 0 ? n - 1 : 0));
    return out;
}

TEST(ApplicationInfoTest, TextsAndSchemesOfThePackage) {
    ApplicationInfo info;
    info.texts[app_info::kVersionKey] = "1.2.3";
    info.lists[app_info::kUrlSchemesKey] = {"qlgame", "ql-dev"};
    setApplicationInfo(info);
    EXPECT_STREQ(getInfoString().c_str(), "1.2.3");
    EXPECT_TRUE(getInfoString("missing").isEmpty());
    EXPECT_TRUE(infoArrayContains(String("ql-dev")));
    EXPECT_FALSE(infoArrayContains(String("QLGAME"))); // exact texts only
    setApplicationInfo(ApplicationInfo{});
    EXPECT_FALSE(infoArrayContains(String("qlgame"))); // no list: nothing is contained
}

TEST(ApplicationInfoTest, LenientBase64SkipsWhatIsNotInTheAlphabet) {
    EXPECT_EQ(decodeBase64Lenient("cmVwb3J0cw=="), "reports");
    EXPECT_EQ(decodeBase64Lenient("cmVw\nb3J0\tcw"), "reports");
    EXPECT_EQ(decodeBase64Lenient("!!!"), "");
    EXPECT_EQ(decodeBase64Lenient(""), "");
}

class CrashLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/ql-crashlink-XXXXXX";
        root = ::mkdtemp(name);
        overrideStandardDirectory(StandardDirectoryKind::kCaches, String(root.c_str()));
        setKeychain(&keychain);
        setApplicationInfo(ApplicationInfo{});
    }
    void TearDown() override {
        closeCrashReporter();
        setKeychain(nullptr);
        resetStandardDirectories();
        std::system(("rm -rf '" + root + "'").c_str());
    }
    std::string root;
    MemoryKeychain keychain;
};

TEST_F(CrashLinkTest, ALinkNamesAFolderBelowTheCachesAndIsKeptForLaterStarts) {
    const String link(("qlgame://crashreport/" + base64("night-run_2")).c_str());
    EXPECT_FALSE(configureCrashReporterFromUrl(link, true)); // opened while running: only kept
    EXPECT_FALSE(isCrashReporterRunning());
    std::string kept;
    ASSERT_TRUE(keychain.read(app_info::kStoredReporterKey, kept));
    EXPECT_EQ(kept, "night-run_2");
    // A later start without a link uses the kept name.
    ASSERT_TRUE(configureCrashReporterFromUrl(String("qlgame://redeem?code=1"), false));
    EXPECT_EQ(crashReportFolder(), root + "/crash-reports/night-run_2");
    closeCrashReporter();
    ASSERT_TRUE(configureCrashReporterFromUrl(link, false));
    EXPECT_EQ(crashReportFolder(), root + "/crash-reports/night-run_2");
}

TEST_F(CrashLinkTest, LinksThatWouldChooseAPathOrAreNotCrashLinksChangeNothing) {
    const std::string refused[] = {
        "qlgame://crashreport/" + base64("../../etc"),
        "qlgame://crashreport/" + base64("/tmp/elsewhere"),
        "qlgame://crashreport/" + base64(".."),
        "qlgame://crashreport/" + base64(std::string(65, 'a')),
        "qlgame://crashreport/a/" + base64("x"),
        "qlgame://crashreport/",
        "qlgame://other/" + base64("x"),
        "crashreport/" + base64("x"),
    };
    for (const std::string& link : refused) {
        EXPECT_FALSE(configureCrashReporterFromUrl(String(link.c_str()), false)) << link;
        EXPECT_FALSE(isCrashReporterRunning()) << link;
        std::string kept;
        EXPECT_FALSE(keychain.read(app_info::kStoredReporterKey, kept)) << link;
    }
    // Without any link or kept name, the package's own folder is used.
    ApplicationInfo info;
    info.texts[app_info::kCrashReporterKey] = root + "/package-reports";
    setApplicationInfo(info);
    ASSERT_TRUE(configureCrashReporterFromUrl(String(), false));
    EXPECT_EQ(crashReportFolder(), root + "/package-reports");
}

// The game's start: a reporter already running keeps its folder; else the name a link kept, else the
// package's own folder; without either reporting stays off.
TEST_F(CrashLinkTest, TheGamesStartKeepsARunningReporterElseTakesTheKeptThenThePackagesFolder) {
    const struct {
        bool running;      // the command line already started one into root/command-line
        const char* kept;  // the name an earlier link kept (null: none)
        bool package;      // the package names its own folder (root/package-reports)
        const char* folder; // where reports go after the start (null: reporting off)
    } cases[] = {
        {true, "kept-name", true, "/command-line"},
        {false, "kept-name", true, "/crash-reports/kept-name"},
        {false, nullptr, true, "/package-reports"},
        {false, "../outside", true, "/package-reports"}, // a kept name that is not a plain folder name
        {false, nullptr, false, nullptr},
    };
    for (const auto& c : cases) {
        closeCrashReporter();
        keychain.remove(app_info::kStoredReporterKey);
        ApplicationInfo info;
        if (c.package) {
            info.texts[app_info::kCrashReporterKey] = root + "/package-reports";
        }
        setApplicationInfo(info);
        if (c.kept != nullptr) {
            keychain.write(app_info::kStoredReporterKey, c.kept);
        }
        if (c.running) {
            ASSERT_TRUE(startCrashReporter(String((root + "/command-line").c_str()), String("headless")));
        }
        const char* expected = c.folder != nullptr ? c.folder : "(off)";
        EXPECT_EQ(startCrashReporterAtLaunch(), c.folder != nullptr) << expected;
        EXPECT_EQ(crashReportFolder(), c.folder != nullptr ? root + c.folder : std::string()) << expected;
    }
    setApplicationInfo(ApplicationInfo{}); // the package's folder was in this test's temporary folder
}

} // namespace
} // namespace ql
