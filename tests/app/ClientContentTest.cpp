// The content update that the log-in answer names: the content server's manifest is compared with the
// active one and the files that differ come from a loopback HTTPS server before the game restarts on them;
// a content server without the files restarts the game, and a manifest that is missing, not a manifest or
// equal to the active one downloads nothing.
#include "app/ClientSession.h"
#include "app/GameQLIDManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "../files/ContentTestSupport.h"
#include "PeerServer.h"
#include "SwitchedOffAccounts.h"
#include "app/FrameDriver.h"
#include "app/GameConfig.h"
#include "app/GameInstance.h"
#include "app/HomeMode.h"
#include "app/ModeManager.h"
#include "net/SessionMessages.h"
#include "app/LoadingState.h"
#include "core/Task.h"
#include "data/ResourceRegistry.h"
#include "files/DownloadManager.h"
#include "files/ResourceReloader.h"
#include "json/ContentManifestReader.h"
#include "render/device/null/NullContext.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/PopupManager.h"

namespace ql {
namespace {

class ClientContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fixture.server.isRunning()) << fixture.server.error();
        installContentManifestReader();
        ResourceReloader::create();
    }
    void TearDown() override { ResourceReloader::destroyInstance(); }

    // The application's own manifest is of version v1 and lists one unchanged file, bundled with it (not
    // one to download); the content server publishes version v2 with three more files under /cdn/v2
    // (their bytes served when `served`), one of them not offered for download (an update takes every
    // file that differs from the active content all the same).
    void publish(bool served) {
        const std::string unchanged = "bytes of the unchanged file";
        std::vector<test::ManifestFile> entries{{"same/u.bin", test::sha1Of(unchanged), false, true}};
        test::putFile(fixture.resources + "/same/u.bin", unchanged);
        test::putFile(fixture.resources + "/" + filetexts::kContentManifestName, test::manifestJson("v1", entries));
        for (const auto& [name, first] : {std::pair<std::string, bool>{"req/a.bin", true}, {"req/b.bin", true},
                                          {"opt/c.bin", false}}) {
            const std::string bytes = "bytes of " + name;
            entries.emplace_back(name, test::sha1Of(bytes), name != "req/b.bin", first);
            if (served) {
                fixture.server.serveFile("/cdn/v2/" + name, bytes);
            }
        }
        fixture.server.serveFile(std::string("/cdn/") + filetexts::kContentManifestName, test::manifestJson("v2", entries));
        fixture.server.serveFile("/cdn/v2/same/u.bin", unchanged);
    }

    struct Client {
        // The peer stops before the game goes: it writes its home data from the tables the game unloads.
        Client(int port, PeerServer& peer) : peer_(peer) {
            ConnectionSettings settings;
            settings.port = port;
            settings.handshakeTimeoutMs = 3000;
            auto owned = std::make_unique<ClientSession>(settings, ClientVersion{});
            session = owned.get();
            session->registerModes();
            game.setSession(std::move(owned));
            test::giveSwitchedOffAccountService(game);
            driver = std::make_unique<FrameDriver>(createNullContext(), &game, &config, 320, 240);
        }
        ~Client() {
            peer_.stop();
            driver.reset();
            clearMainTaskQueue();
        }
        template <typename Done>
        bool runUntil(Done done, int frameCap) {
            for (int i = 0; i < frameCap; ++i) {
                driver->drawFrame(0.05f);
                if (done()) {
                    return true;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            return false;
        }
        // Frames until `done` holds, for at most `seconds` of the wall clock whatever the frames cost: what
        // the condition waits for runs on other threads (the peer, the content server, the downloads), which
        // a loaded machine slows down against the frames. The short pause only paces the frames.
        template <typename Done>
        bool waitFor(Done done, double seconds = kWaitSeconds) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
            while (std::chrono::steady_clock::now() < deadline) {
                driver->drawFrame(0.05f);
                if (done()) {
                    return true;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            return false;
        }
        static constexpr double kWaitSeconds = 60.0;
        bool inHome() const {
            ModeManager* modes = game.modeManager();
            auto* home = modes != nullptr ? static_cast<HomeMode*>(modes->currentHomeMode()) : nullptr;
            return home != nullptr && home->isReady();
        }
        GameConfig config;
        PeerServer& peer_;
        GameInstance game;
        ClientSession* session = nullptr;
        std::unique_ptr<FrameDriver> driver;
    };

    test::ContentFixture fixture;
};

// An update of files downloads every one of them (required and optional) in the loading mode; then the new
// manifest is stored and the game restarts on the new content once. The second log-in finds the manifest
// unchanged and the home comes without another download or restart.
TEST_F(ClientContentTest, TheUpdateDownloadsEveryFileThenStoresTheManifestAndRestartsOnce) {
    publish(true);
    PeerServer peer(PeerScenario::kHome, 30.0);
    peer.setContentAddresses({fixture.server.url("/cdn")});
    const int port = peer.start();
    ASSERT_GT(port, 0);
    Client c(port, peer);
    const std::string stored = fixture.documents + "/" + filetexts::kContentManifestName;
    bool storedBeforeFiles = false;
    ASSERT_TRUE(c.runUntil(
        [&] {
            if (std::filesystem::exists(stored) && test::readFile(stored).find("\"v2\"") != std::string::npos &&
                !std::filesystem::exists(fixture.documents + "/opt/c.bin")) {
                storedBeforeFiles = true;
            }
            return c.inHome();
        },
        1500))
        << c.session->failureText().c_str() << " state " << ResourceReloader::instance()->getState();
    EXPECT_FALSE(storedBeforeFiles) << "the new manifest is stored only once every file is in";
    for (const char* name : {"req/a.bin", "req/b.bin", "opt/c.bin"}) {
        EXPECT_EQ(test::readFile(fixture.documents + "/" + name), std::string("bytes of ") + name) << name;
    }
    EXPECT_NE(test::readFile(stored).find("\"v2\""), std::string::npos) << "the new manifest is the local one";
    EXPECT_EQ(c.game.restartCount(), 1);
    EXPECT_EQ(peer.stats().logins, 2) << "the restarted game logs in again";
    EXPECT_FALSE(c.session->hasFailed());
    EXPECT_EQ(fixture.server.requestCount(std::string("/cdn/") + filetexts::kContentManifestName), 2);
    EXPECT_EQ(fixture.server.requestCount("/cdn/v2/req/a.bin"), 1) << "downloaded once, by the update";
    EXPECT_EQ(fixture.server.requestCount("/cdn/v2/same/u.bin"), 0); // the active manifest's digest holds
}

// A new manifest whose files all match the active ones fetches nothing, yet becomes the local manifest at
// once; no file changed, so the game goes on to the home without a restart. Every log-in names the content
// servers again and brings the same manifest, which again lists nothing: were the update finished by a
// restart, the game would restart at every log-in, for ever.
TEST_F(ClientContentTest, ANewManifestWithoutChangedFilesIsStoredWithoutARestart) {
    const std::string unchanged = "bytes of the unchanged file";
    const std::vector<test::ManifestFile> entries{{"same/u.bin", test::sha1Of(unchanged), false, true}};
    test::putFile(fixture.resources + "/same/u.bin", unchanged);
    test::putFile(fixture.resources + "/" + filetexts::kContentManifestName, test::manifestJson("v1", entries));
    fixture.server.serveFile(std::string("/cdn/") + filetexts::kContentManifestName, test::manifestJson("v2", entries));
    fixture.server.serveFile("/cdn/v2/same/u.bin", unchanged);
    PeerServer peer(PeerScenario::kHome, 30.0);
    peer.setContentAddresses({fixture.server.url("/cdn")});
    const int port = peer.start();
    ASSERT_GT(port, 0);
    Client c(port, peer);
    ASSERT_TRUE(c.runUntil([&] { return c.inHome(); }, 600)) << c.session->failureText().c_str();
    const std::string stored = fixture.documents + "/" + filetexts::kContentManifestName;
    ASSERT_TRUE(std::filesystem::exists(stored));
    EXPECT_NE(test::readFile(stored).find("\"v2\""), std::string::npos) << "the received manifest is the local one";
    EXPECT_EQ(c.game.restartCount(), 0);
    EXPECT_EQ(peer.stats().logins, 1);
    EXPECT_EQ(fixture.server.requestCount("/cdn/v2/same/u.bin"), 0);
    EXPECT_FALSE(c.session->hasFailed());
    // The next start (here a restart the player asks for) fetches the manifest again and finds nothing to
    // download either: it too reaches the home without a restart of its own.
    const int manifestFetches = fixture.server.requestCount(std::string("/cdn/") + filetexts::kContentManifestName);
    c.game.requestRestart();
    ASSERT_TRUE(c.runUntil([&] { return c.game.restartCount() == 1; }, 100));
    ASSERT_TRUE(c.runUntil([&] { return c.inHome(); }, 600)) << c.session->failureText().c_str();
    EXPECT_EQ(fixture.server.requestCount(std::string("/cdn/") + filetexts::kContentManifestName), manifestFetches + 1);
    c.runUntil([] { return false; }, 20);
    EXPECT_EQ(c.game.restartCount(), 1);
    EXPECT_EQ(peer.stats().logins, 2);
}

// An update that ends before its files are in leaves the old manifest the local one: the next start lists
// the same files again and finishes the update.
TEST_F(ClientContentTest, AnUpdateThatEndsEarlyIsFinishedByTheNextStart) {
    publish(false);
    const std::string stored = fixture.documents + "/" + filetexts::kContentManifestName;
    {
        PeerServer peer(PeerScenario::kHome, 30.0);
        peer.setContentAddresses({fixture.server.url("/cdn")});
        const int port = peer.start();
        ASSERT_GT(port, 0);
        Client c(port, peer);
        ASSERT_TRUE(c.runUntil([&] { return c.game.restartCount() >= 1; }, 1500));
        EXPECT_FALSE(std::filesystem::exists(stored)) << "no file came: the received manifest is not kept";
    }
    publish(true);
    PeerServer peer(PeerScenario::kHome, 30.0);
    peer.setContentAddresses({fixture.server.url("/cdn")});
    const int port = peer.start();
    ASSERT_GT(port, 0);
    Client c(port, peer);
    ASSERT_TRUE(c.runUntil([&] { return c.inHome(); }, 1500)) << c.session->failureText().c_str();
    EXPECT_EQ(test::readFile(fixture.documents + "/req/a.bin"), "bytes of req/a.bin");
    EXPECT_NE(test::readFile(stored).find("\"v2\""), std::string::npos);
    EXPECT_EQ(c.game.restartCount(), 1);
}

// A base without a manifest (and one that is not https) is passed over: the manifest and the files come
// from the next base.
TEST_F(ClientContentTest, TheManifestComesFromTheFirstBaseThatHasIt) {
    publish(true);
    PeerServer peer(PeerScenario::kHome, 30.0);
    const std::string plain = "http://127.0.0.1:1/cdn";
    peer.setContentAddresses({plain, fixture.server.url("/empty"), fixture.server.url("/cdn")});
    const int port = peer.start();
    ASSERT_GT(port, 0);
    Client c(port, peer);
    ASSERT_TRUE(c.runUntil(
        [&] { return c.inHome() && ResourceReloader::instance()->getState() == ResourceReloader::kSecondPhaseDone; },
        1500))
        << c.session->failureText().c_str();
    // Asked at each log-in: the update's and the restarted game's.
    EXPECT_EQ(fixture.server.requestCount(std::string("/empty/") + filetexts::kContentManifestName), 2);
    EXPECT_EQ(test::readFile(fixture.documents + "/req/a.bin"), "bytes of req/a.bin");
    EXPECT_FALSE(c.session->hasFailed());
}

// No content server has the files: the game starts over (its next log-in lists them again) without an
// alert, and the old manifest stays the local one; when the files are still missing after that, the
// player is asked before the next start.
TEST_F(ClientContentTest, AContentServerWithoutTheFilesRestartsTheGame) {
    publish(false);
    PeerServer peer(PeerScenario::kHome, 30.0);
    peer.setContentAddresses({fixture.server.url("/cdn")});
    const int port = peer.start();
    ASSERT_GT(port, 0);
    Client c(port, peer);
    ASSERT_TRUE(c.runUntil([&] { return c.game.restartCount() >= 1; }, 1500));
    EXPECT_FALSE(c.inHome());
    EXPECT_FALSE(c.session->hasFailed());
    EXPECT_FALSE(c.game.hasSystemAlert());
    EXPECT_FALSE(std::filesystem::exists(fixture.documents + "/" + filetexts::kContentManifestName));
    ASSERT_TRUE(c.runUntil([&] { return peer.stats().logins >= 2; }, 1500)) << "the restarted game logs in again";
    // The files are still missing: this time the game waits for the player behind the connection popup, and
    // starts over only when it is closed.
    ASSERT_TRUE(c.runUntil([&] { return getPopupManager() != nullptr && getPopupManager()->getPopupCount() > 0; }, 1500)) << c.game.restartCount() << " restarts, " << peer.stats().logins << " log-ins";
    c.runUntil([] { return false; }, 60);
    EXPECT_EQ(c.game.restartCount(), 1);
    EXPECT_EQ(peer.stats().logins, 2);
    getPopupManager()->closeAll();
    ASSERT_TRUE(c.runUntil([&] { return c.game.restartCount() == 2; }, 200));
}

TEST_F(ClientContentTest, WithoutContentAddressesNothingIsFetched) {
    publish(true);
    PeerServer peer(PeerScenario::kHome, 30.0);
    const int port = peer.start();
    ASSERT_GT(port, 0);
    Client c(port, peer);
    ASSERT_TRUE(c.runUntil([&] { return c.inHome(); }, 400)) << c.session->failureText().c_str();
    EXPECT_FALSE(c.session->contentUpdateStarted());
    EXPECT_EQ(fixture.server.requestCount("/cdn/v2/req/a.bin"), 0);
}

// What the content server publishes as its manifest decides whether anything is fetched: the home comes
// without a download, and without an error, when there is nothing usable to compare; a manifest that
// parses but lists no changed file runs an update of no file.
TEST_F(ClientContentTest, AManifestThatIsMissingBrokenOrUnchangedDownloadsNothing) {
    struct Case {
        const char* what;
        bool servedManifest;
        std::string manifest;
        bool updateRuns; // an update of no file still runs (and ends at once)
    };
    const std::string unchanged = "bytes of the unchanged file";
    const std::string ownManifest = test::manifestJson("v1", {{"same/u.bin", test::sha1Of(unchanged), false, true}});
    const std::string changedWithoutVersion =
        "{\"files\": [{\"name\": \"req/a.bin\", \"sha\": \"" + test::sha1Of("new") + "\", \"download\": true}]}";
    const Case cases[] = {
        {"no manifest on the server", false, "", false},
        {"not JSON", true, "<html>not found</html>", false},
        {"the same version as the active one", true, ownManifest, true},
        {"changed files but no version", true, changedWithoutVersion, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        test::ContentFixture local;
        test::putFile(local.resources + "/same/u.bin", unchanged);
        test::putFile(local.resources + "/" + filetexts::kContentManifestName, ownManifest);
        if (k.servedManifest) {
            local.server.serveFile(std::string("/cdn/") + filetexts::kContentManifestName, k.manifest);
        }
        local.server.serveFile("/cdn/v1/req/a.bin", "new");
        PeerServer peer(PeerScenario::kHome, 30.0);
        peer.setContentAddresses({local.server.url("/cdn")});
        const int port = peer.start();
        ASSERT_GT(port, 0);
        Client c(port, peer);
        ASSERT_TRUE(c.runUntil([&] { return c.inHome(); }, 400)) << c.session->failureText().c_str();
        EXPECT_FALSE(c.session->hasFailed());
        EXPECT_EQ(c.session->contentUpdateStarted(), k.updateRuns);
        EXPECT_EQ(local.server.requestCount("/cdn/v1/req/a.bin"), 0);
        EXPECT_FALSE(std::filesystem::exists(local.documents + "/" + filetexts::kContentManifestName + ".received"));
    }
}

// The files the active manifest offers for download and the device lacks come at every log-in from the
// content servers it names, whatever their own manifest says: the required one before the home, the
// optional one after it (the updater keeps running in the home). Nothing differs from the active content,
// so the game does not restart. The updater outlives the games: a pause the last game's home put on it
// and did not lift (the game ended before its home was idle) does not hold this log-in's downloads.
TEST_F(ClientContentTest, ALogInFetchesTheActiveManifestsFilesTheDeviceLacks) {
    struct Case {
        const char* what;
        bool servedManifest; // the server's manifest: the active one again, or none
        int optionalDelayMs; // the content server waits this long before it answers for the optional file
        bool leftPaused;     // the game before left the updater paused
    };
    // The slow server takes longer than the frames of a fast machine would wait if the waits counted frames.
    const Case cases[] = {{"the same manifest on the server", true, 0, false},
                          {"no manifest on the server", false, 0, false},
                          {"a slow content server", true, 2000, false},
                          {"a pause left by the game before", false, 0, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        if (k.leftPaused) {
            ResourceReloader::instance()->setPaused(true);
        }
        test::ContentFixture local;
        const std::string bundled = "bytes of the bundled file";
        const std::string required = "bytes of the required file";
        const std::string optional = "bytes of the optional file";
        const std::string manifest = test::manifestJson("v1", {{"same/u.bin", test::sha1Of(bundled), false, true},
                                                               {"miss/r.bin", test::sha1Of(required), true, true},
                                                               {"miss/o.bin", test::sha1Of(optional), true, false}});
        test::putFile(local.resources + "/same/u.bin", bundled);
        test::putFile(local.resources + "/" + filetexts::kContentManifestName, manifest);
        if (k.servedManifest) {
            local.server.serveFile(std::string("/cdn/") + filetexts::kContentManifestName, manifest);
        }
        local.server.serveFile("/cdn/v1/miss/r.bin", required);
        test::HttpResponseScript optionalAnswer;
        optionalAnswer.body = optional;
        optionalAnswer.delayBeforeHeadersMs = k.optionalDelayMs;
        local.server.setResponse("/cdn/v1/miss/o.bin", optionalAnswer);
        PeerServer peer(PeerScenario::kHome, 30.0);
        peer.setContentAddresses({local.server.url("/cdn")});
        const int port = peer.start();
        ASSERT_GT(port, 0);
        Client c(port, peer);
        // Well within the peer's lifetime: a held update fails here, not as the peer's closed connection.
        ASSERT_TRUE(c.waitFor([&] { return c.inHome(); }, 20.0))
            << c.session->failureText().c_str() << " state " << ResourceReloader::instance()->getState();
        EXPECT_EQ(test::readFile(local.documents + "/miss/r.bin"), required) << "the required file before the home";
        ASSERT_TRUE(c.waitFor([&] { return std::filesystem::exists(local.documents + "/miss/o.bin"); }));
        EXPECT_EQ(test::readFile(local.documents + "/miss/o.bin"), optional);
        ASSERT_TRUE(c.waitFor(
            [] { return ResourceReloader::instance()->getState() == ResourceReloader::kSecondPhaseDone; }));
        EXPECT_EQ(local.server.requestCount("/cdn/v1/miss/r.bin"), 1);
        EXPECT_EQ(local.server.requestCount("/cdn/v1/same/u.bin"), 0) << "a bundled file is not fetched";
        EXPECT_EQ(c.game.restartCount(), 0);
        EXPECT_EQ(peer.stats().logins, 1);
        EXPECT_FALSE(c.session->hasFailed());
        EXPECT_NE(test::readFile(local.documents + "/" + filetexts::kContentManifestName).find("\"v1\""),
                  std::string::npos)
            << "the active manifest is kept in the documents folder once it had files to fetch";
    }
}

// A second log-in of the same game whose answer names no content server ends what the first one started:
// the first one's manifest, still on its way, is no longer waited for, and nothing of that update is
// left to store it (without its files) later.
TEST_F(ClientContentTest, ALaterLogInWithoutAContentServerEndsTheEarlierUpdate) {
    publish(true);
    GameInstance game;
    game.start(nullptr);
    ClientSession session{ConnectionSettings{}, ClientVersion{}};
    const auto logIn = [&session](const std::vector<std::string>& servers) {
        session.loading().state = LoadingState::kWaitingLogin;
        session.loading().attemptFlag = true; // a log-in was sent: its answer is taken
        auto accepted = makeMessage<Message20104>();
        accepted->playerId = std::make_unique<LongId>(7, 42);
        accepted->passToken = std::make_unique<String>("pass-token");
        if (!servers.empty()) {
            accepted->list1 = std::make_unique<std::vector<wire::TextPtr>>();
            for (const std::string& server : servers) {
                accepted->list1->push_back(std::make_unique<String>(server.c_str()));
            }
        }
        session.onMessage(std::move(accepted));
        ASSERT_EQ(session.loading().state, LoadingState::kLoggedIn);
    };
    const struct {
        bool firstNamesServer;
        bool secondNamesServer;
    } cases[] = {{true, false}, {false, false}, {true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.firstNamesServer << " " << c.secondNamesServer);
        logIn(c.firstNamesServer ? std::vector<std::string>{fixture.server.url("/cdn")} : std::vector<std::string>{});
        EXPECT_EQ(session.contentUpdateStarted(), c.firstNamesServer);
        logIn(c.secondNamesServer ? std::vector<std::string>{fixture.server.url("/cdn")} : std::vector<std::string>{});
        EXPECT_EQ(session.contentUpdateStarted(), c.secondNamesServer);
        EXPECT_EQ(session.isContentReady(), !c.secondNamesServer) << "only a named server's manifest is waited for";
    }
}

// An update that replaces a clip file drops the loaded clip file and its texture companion, so the game
// that restarts on the new content loads both afresh; a clip file the update does not replace stays.
TEST_F(ClientContentTest, AnUpdateThatReplacesAClipFileDropsItsTextureCompanion) {
    registerClipFileKind();
    ClipFileWriter writer;
    writer.addShape(1, {{0, 0, 16, 8, 255, 0, 0, 128}});
    writer.addTimeline(2, {{1, "shape"}});
    writer.addExport("panel", 2);
    const std::vector<std::string> loaded = {"ui/w.qc", "ui/w_tex.qc", "ui/k.qc", "ui/k_tex.qc"};
    std::vector<test::ManifestFile> entries;
    std::filesystem::create_directories(fixture.resources + "/ui");
    for (const std::string& name : loaded) {
        ASSERT_TRUE(writer.writeToFile(String((fixture.resources + "/" + name).c_str()))) << name;
        entries.emplace_back(name, test::sha1Of(test::readFile(fixture.resources + "/" + name)), false, true);
    }
    test::putFile(fixture.resources + "/" + filetexts::kContentManifestName, test::manifestJson("v1", entries));
    const std::string replacement = "bytes of the new clip file";
    entries[0] = test::ManifestFile("ui/w.qc", test::sha1Of(replacement), true, true);
    fixture.server.serveFile(std::string("/cdn/") + filetexts::kContentManifestName, test::manifestJson("v2", entries));
    fixture.server.serveFile("/cdn/v2/ui/w.qc", replacement);
    for (const std::string& name : loaded) {
        ResourceRegistry::instance().remove(name);
        ASSERT_TRUE(loadNowAndWait(name)) << name;
    }
    {
        PeerServer peer(PeerScenario::kHome, 30.0);
        peer.setContentAddresses({fixture.server.url("/cdn")});
        const int port = peer.start();
        ASSERT_GT(port, 0);
        Client c(port, peer);
        ASSERT_TRUE(c.runUntil([&] { return c.game.restartCount() == 1; }, 1500)) << c.session->failureText().c_str();
        EXPECT_EQ(test::readFile(fixture.documents + "/ui/w.qc"), replacement);
        EXPECT_FALSE(ResourceRegistry::instance().hasFile("ui/w.qc"));
        EXPECT_FALSE(ResourceRegistry::instance().hasFile("ui/w_tex.qc")) << "the companion goes with its clip file";
        EXPECT_TRUE(ResourceRegistry::instance().hasFile("ui/k.qc"));
        EXPECT_TRUE(ResourceRegistry::instance().hasFile("ui/k_tex.qc"));
    }
    for (const std::string& name : loaded) {
        ResourceRegistry::instance().remove(name);
    }
}

} // namespace
} // namespace ql

namespace ql {
namespace {

// The loading mode hands over to the home once the log-in and the content are in: the manager is allowed
// and the notices are fetched then (forced), so the home has them.
TEST_F(ClientContentTest, TheHandOverToTheHomeFetchesTheNotices) {
    fixture.server.serveFile("/notices/notices.json", "{}");
    NoticeSources sources;
    sources.baseUrls[0] = String(fixture.server.url("/notices/").c_str());
    sources.temporaryDirectory = fixture.temporaryBase;
    sources.fixedAddresses = true; // the test's server, not the sample language's (which has none)
    DownloadManager::create(sources);
    PeerServer peer(PeerScenario::kHome, 30.0);
    const int port = peer.start();
    ASSERT_GT(port, 0);
    {
        Client c(port, peer);
        EXPECT_FALSE(DownloadManager::global()->isStarted());
        EXPECT_FALSE(DownloadManager::global()->isAllowed());
        ASSERT_TRUE(c.runUntil([&] { return c.inHome(); }, 400)) << c.session->failureText().c_str();
        EXPECT_TRUE(DownloadManager::global()->isStarted());
        EXPECT_TRUE(DownloadManager::global()->isAllowed()) << "the hand-over marks the manager allowed";
        ASSERT_TRUE(test::pumpUntil([] { DownloadManager::global()->update(); },
                                    [&] { return fixture.server.requestCount("/notices/notices.json") > 0; }));
    }
    DownloadManager::destroy();
}

} // namespace
} // namespace ql
