#include "files/ResourceReloader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ContentTestSupport.h"
#include "LogCapture.h"

namespace ql {
namespace {

using test::ManifestFile;

class ReloadCountingWaiter : public ContentWaiter {
public:
    void onContentStarted() override { ++started; }
    void onContentFinished(bool success) override { ++(success ? arrived : failed); }
    int started = 0;
    int arrived = 0;
    int failed = 0;
};

class ResourceReloaderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(fixture.server.isRunning()) << fixture.server.error(); }

    // A bundle manifest of version v1 listing the files, each served under the address prefixes given.
    void publish(const std::vector<std::pair<std::string, bool>>& files, const std::vector<std::string>& prefixes) {
        std::vector<ManifestFile> entries;
        for (const auto& [name, first] : files) {
            const std::string bytes = "bytes of " + name;
            bodies[name] = bytes;
            entries.emplace_back(name, test::sha1Of(bytes), true, first);
            for (const std::string& prefix : prefixes) {
                fixture.server.serveFile(prefix + "/v1/" + name, bytes);
            }
        }
        entries.emplace_back("bundled.bin", std::string(40, 'e'), false, true);
        test::putFile(fixture.resources + "/" + filetexts::kContentManifestName, test::manifestJson("v1", entries));
    }

    String base(const std::string& prefix) const { return String(fixture.server.url(prefix).c_str()); }

    bool updateUntil(const std::function<bool()>& done) {
        return test::pumpUntil([&] { reloader.update(); }, done);
    }

    bool inDocuments(const std::string& name) const {
        return test::readFile(fixture.documents + "/" + name) == bodies.at(name);
    }

    test::ContentFixture fixture;
    ResourceReloader reloader;
    std::map<std::string, std::string> bodies;
};

TEST_F(ResourceReloaderTest, TwoPhasesFetchWhatIsMissing) {
    publish({{"req/a.bin", true}, {"req/b.bin", true}, {"opt/c.bin", false}, {"opt/d_hd.png", false}}, {"/cdn"});
    ASSERT_TRUE(reloader.reload({base("/cdn")}, {}));
    EXPECT_EQ(reloader.getState(), ResourceReloader::kFirstPhaseRunning);
    EXPECT_EQ(reloader.getIndex()->firstPhaseCount(), 2);
    EXPECT_EQ(reloader.getIndex()->secondPhaseCount(), 2);
    // Something is to be fetched, so the manifest now lies in the documents folder too.
    EXPECT_TRUE(pathIsFileOrDirectory(fixture.documents + "/" + filetexts::kContentManifestName));

    ASSERT_TRUE(updateUntil([&] { return reloader.getState() == ResourceReloader::kFirstPhaseDone; }));
    EXPECT_TRUE(inDocuments("req/a.bin"));
    EXPECT_TRUE(inDocuments("req/b.bin"));
    EXPECT_FALSE(pathIsFileOrDirectory(fixture.documents + "/opt/c.bin"));
    EXPECT_FLOAT_EQ(reloader.getProgress(), 1.0f);

    reloader.update(); // the second phase starts only when asked
    EXPECT_EQ(reloader.getState(), ResourceReloader::kFirstPhaseDone);
    reloader.startOptionalPhase();
    EXPECT_EQ(reloader.getState(), ResourceReloader::kSecondPhaseRunning);
    ASSERT_TRUE(updateUntil([&] { return reloader.getState() == ResourceReloader::kSecondPhaseDone; }));
    EXPECT_TRUE(inDocuments("opt/c.bin"));
    // The high-resolution variant is fetched only when it is in use.
    EXPECT_EQ(fixture.server.requestCount("/cdn/v1/opt/d_hd.png"), 0);
    EXPECT_EQ(reloader.getIndex()->find(String("opt/c.bin")).state, ContentState::kPresent);
}

// The first address serves one file and a corrupt copy of the other: the phase moves to the second address
// and fetches there only what is still missing.
TEST_F(ResourceReloaderTest, FailsOverToTheNextAddressForWhatIsStillMissing) {
    publish({{"a.bin", true}, {"b.bin", true}}, {"/good"});
    fixture.server.serveFile("/bad/v1/b.bin", bodies["b.bin"]);
    fixture.server.serveFile("/bad/v1/a.bin", "corrupt");
    ReloadCountingWaiter waiter;
    ASSERT_TRUE(reloader.reload({base("/bad"), base("/good/")}, {}));
    EXPECT_FALSE(reloader.isFileReady(String("a.bin"), &waiter));
    EXPECT_TRUE(waiter.waiting);
    ASSERT_TRUE(updateUntil([&] { return reloader.getState() == ResourceReloader::kFirstPhaseDone; }));
    EXPECT_TRUE(inDocuments("a.bin"));
    EXPECT_TRUE(inDocuments("b.bin"));
    EXPECT_EQ(fixture.server.requestCount("/good/v1/b.bin"), 0);
    EXPECT_EQ(fixture.server.requestCount("/good/v1/a.bin"), 1);
    EXPECT_EQ(waiter.failed, 1);  // the corrupt copy
    EXPECT_EQ(waiter.arrived, 1); // then the good one
    EXPECT_EQ(waiter.started, 2);
    ReloadCountingWaiter late;
    EXPECT_TRUE(reloader.isFileReady(String("a.bin"), &late));
    EXPECT_FALSE(late.waiting);
}

// A phase runs as many transfers at once as the options ask for (one by default), and fetches every file.
TEST_F(ResourceReloaderTest, APhaseRunsTheTransfersAskedForAtOnce) {
    const std::vector<std::string> names = {"a.bin", "b.bin", "c.bin"};
    publish({{names[0], true}, {names[1], true}, {names[2], true}}, {"/cdn"});
    for (const int transfers : {1, 2}) {
        SCOPED_TRACE(transfers);
        ResourceReloader local;
        ContentUpdateOptions options;
        options.phaseTransfers = transfers;
        local.setOptions(options);
        for (const std::string& name : names) {
            std::remove((fixture.documents + "/" + name).c_str());
        }
        ASSERT_TRUE(local.reload({base("/cdn")}, {}));
        int most = 0;
        ASSERT_TRUE(test::pumpUntil(
            [&] {
                local.update();
                int downloading = 0;
                for (const std::string& name : names) {
                    downloading += local.getIndex()->find(String(name.c_str())).state == ContentState::kDownloading;
                }
                most = std::max(most, downloading);
            },
            [&] { return local.getState() == ResourceReloader::kFirstPhaseDone; }));
        EXPECT_EQ(most, transfers);
        for (const std::string& name : names) {
            EXPECT_TRUE(inDocuments(name)) << name;
        }
    }
}

TEST_F(ResourceReloaderTest, GivesUpAfterThreeRoundsOverEveryAddress) {
    publish({{"a.bin", true}}, {});
    ASSERT_TRUE(reloader.reload({base("/one"), base("/two")}, {}));
    ASSERT_TRUE(updateUntil([&] { return reloader.getState() == ResourceReloader::kFirstPhaseGivenUp; }));
    EXPECT_EQ(fixture.server.requestCount("/one/v1/a.bin"), 3);
    EXPECT_EQ(fixture.server.requestCount("/two/v1/a.bin"), 3);
    EXPECT_EQ(reloader.getIndex()->find(String("a.bin")).state, ContentState::kFailed);
    EXPECT_FALSE(reloader.isFileReady(String("a.bin"), nullptr));
}

// With the debug lines on, each failed file's line carries the transfer's status next to its address.
TEST_F(ResourceReloaderTest, TheLineOfAFailedFileCarriesItsStatus) {
    publish({{"a.bin", true}, {"b.bin", true}}, {"/cdn"});
    test::HttpResponseScript unavailable;
    unavailable.status = 503;
    fixture.server.setResponse("/cdn/v1/b.bin", unavailable);
    ContentUpdateOptions options;
    options.debugSwitch = true;
    reloader.setOptions(options);
    test::LoggedLines log;
    ASSERT_TRUE(reloader.reload({base("/cdn")}, {}));
    ASSERT_TRUE(updateUntil([&] { return reloader.getState() != ResourceReloader::kFirstPhaseRunning; }));
    const std::string cdn = base("/cdn").c_str();
    EXPECT_EQ(log.holding("content (first phase) failed (status 503): " + cdn + "/v1/b.bin"), 1u);
    EXPECT_EQ(log.holding("failed (status"), 1u); // the file that arrived has none
}

TEST_F(ResourceReloaderTest, WithoutFirstPhaseFilesTheFirstPhaseIsDoneAtOnce) {
    publish({{"later.bin", false}}, {"/cdn"});
    ASSERT_TRUE(reloader.reload({base("/cdn")}, {}));
    EXPECT_EQ(reloader.getState(), ResourceReloader::kFirstPhaseDone);
    for (int i = 0; i < 5; ++i) {
        reloader.update();
    }
    EXPECT_EQ(reloader.getState(), ResourceReloader::kFirstPhaseDone);
    EXPECT_EQ(fixture.server.totalRequests(), 0);
    reloader.startOptionalPhase();
    ASSERT_TRUE(updateUntil([&] { return reloader.getState() == ResourceReloader::kSecondPhaseDone; }));
    EXPECT_TRUE(inDocuments("later.bin"));
}

TEST_F(ResourceReloaderTest, PausedUpdatesLeaveThePhaseButServeOnDemandFiles) {
    publish({{"a.bin", true}}, {"/cdn"});
    fixture.server.serveFile("/extra/one.bin", "on demand");
    ASSERT_TRUE(reloader.reload({base("/cdn")}, {}));
    reloader.setPaused(true);
    reloader.downloadFile(base("/extra"), String("one.bin"), String(test::sha1Of("on demand").c_str()));
    ASSERT_TRUE(updateUntil([&] { return reloader.getOnDemandBatch() == nullptr; }));
    EXPECT_EQ(test::readFile(fixture.caches + "/on-demand/one.bin"), "on demand");
    EXPECT_EQ(fixture.server.requestCount("/cdn/v1/a.bin"), 0);
    EXPECT_EQ(reloader.getState(), ResourceReloader::kFirstPhaseRunning);

    reloader.setPaused(false);
    ASSERT_TRUE(updateUntil([&] { return reloader.getState() == ResourceReloader::kFirstPhaseDone; }));
    EXPECT_TRUE(inDocuments("a.bin"));

    reloader.removeDownloadedFile(String("one.bin"));
    EXPECT_FALSE(pathIsFileOrDirectory(fixture.caches + "/on-demand/one.bin"));
    EXPECT_EQ(reloader.getIndex()->find(String("one.bin")).state, ContentState::kMissing);
}

// A pause whose holder ended without releasing it (the home of a game that restarted before it was idle)
// does not hold the update the next log-in starts: the first phase fetches its files.
TEST_F(ResourceReloaderTest, AReloadStartsWithoutThePauseOfTheUpdateBefore) {
    publish({{"a.bin", true}}, {"/cdn"});
    ASSERT_TRUE(reloader.reload({base("/cdn")}, {}));
    reloader.setPaused(true);
    ASSERT_TRUE(reloader.reload({base("/cdn")}, {}));
    EXPECT_FALSE(reloader.isPaused());
    ASSERT_TRUE(updateUntil([&] { return reloader.getState() == ResourceReloader::kFirstPhaseDone; }))
        << "state " << reloader.getState();
    EXPECT_TRUE(inDocuments("a.bin"));
}

// Addresses come from the server: anything but https is refused before a request is made, and names
// from outside never leave their folder.
TEST_F(ResourceReloaderTest, RefusesPlainAddressesAndUnsafeNames) {
    publish({{"a.bin", true}}, {"/cdn"});
    const int errors = test::errorsDuring([&] {
        ASSERT_TRUE(reloader.reload({String("http://127.0.0.1:1/cdn")}, {String("ftp://x/")}));
        reloader.downloadFile(String("http://127.0.0.1:1/x"), String("x.bin"), String(std::string(40, 'a').c_str()));
        reloader.downloadFile(base("/extra"), String("../escape.bin"), String(std::string(40, 'a').c_str()));
    });
    EXPECT_EQ(errors, 4);
    EXPECT_EQ(reloader.getState(), ResourceReloader::kFirstPhaseRetry);
    test::errorsDuring([&] {
        ASSERT_TRUE(updateUntil([&] { return reloader.getState() == ResourceReloader::kFirstPhaseGivenUp; }));
    });
    EXPECT_EQ(fixture.server.totalRequests(), 0);
}

} // namespace
} // namespace ql

namespace ql {
namespace {

TEST(ReloaderRegistrationTest, ARegistrationLeavesTheTableWhenItEndsOrIsRemoved) {
    ResourceReloader* reloader = ResourceReloader::create();
    auto ending = std::make_unique<ReloaderRegistration>();
    ReloaderRegistration kept, removed;
    reloader->addRegistration(*ending);
    reloader->addRegistration(kept);
    reloader->addRegistration(removed);
    reloader->addRegistration(kept); // once
    EXPECT_EQ(reloader->registrationCount(), 3);
    ending.reset();
    EXPECT_EQ(reloader->registrationCount(), 2);
    removeRegistration(*reloader, removed);
    EXPECT_FALSE(removed.isRegistered());
    EXPECT_FALSE(reloader->hasRegistration(removed));
    EXPECT_TRUE(reloader->hasRegistration(kept));
    removeRegistration(*reloader, removed); // not registered: nothing
    EXPECT_EQ(reloader->registrationCount(), 1);
    // The reloader going first leaves nothing to take out.
    ResourceReloader::destroyInstance();
    EXPECT_FALSE(kept.isRegistered());
}

} // namespace
} // namespace ql
