// The content update that the log-in answer names: the home waits for the required files, which come
// from a loopback HTTPS server; a content server that has nothing ends the start with a clear error.
#include "app/ClientSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "../files/ContentTestSupport.h"
#include "PeerServer.h"
#include "app/FrameDriver.h"
#include "app/GameConfig.h"
#include "app/GameInstance.h"
#include "app/HomeMode.h"
#include "app/ModeManager.h"
#include "core/Task.h"
#include "files/ResourceReloader.h"
#include "json/ContentManifestReader.h"
#include "render/device/null/NullContext.h"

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

    // Publishes a manifest of version v1 whose files the server serves under /cdn (when served).
    void publish(bool served) {
        std::vector<test::ManifestFile> entries;
        for (const auto& [name, first] : {std::pair<std::string, bool>{"req/a.bin", true}, {"req/b.bin", true},
                                          {"opt/c.bin", false}}) {
            const std::string bytes = "bytes of " + name;
            entries.emplace_back(name, test::sha1Of(bytes), true, first);
            if (served) {
                fixture.server.serveFile("/cdn/v1/" + name, bytes);
            }
        }
        test::putFile(fixture.resources + "/" + filetexts::kContentManifestName, test::manifestJson("v1", entries));
    }

    struct Client {
        explicit Client(int port) {
            ConnectionSettings settings;
            settings.port = port;
            settings.handshakeTimeoutMs = 3000;
            auto owned = std::make_unique<ClientSession>(settings, ClientVersion{});
            session = owned.get();
            session->registerModes();
            game.setSession(std::move(owned));
            driver = std::make_unique<FrameDriver>(createNullContext(), &game, &config, 320, 240);
        }
        ~Client() {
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
        bool inHome() const {
            ModeManager* modes = game.modeManager();
            auto* home = modes != nullptr ? static_cast<HomeMode*>(modes->currentHomeMode()) : nullptr;
            return home != nullptr && home->isReady();
        }
        GameConfig config;
        GameInstance game;
        ClientSession* session = nullptr;
        std::unique_ptr<FrameDriver> driver;
    };

    test::ContentFixture fixture;
};

TEST_F(ClientContentTest, TheHomeWaitsForTheRequiredFilesAndTheOptionalOnesFollow) {
    publish(true);
    PeerServer peer(PeerScenario::kHome, 30.0);
    peer.setContentAddresses({fixture.server.url("/cdn")});
    const int port = peer.start();
    ASSERT_GT(port, 0);
    Client c(port);
    int requiredInAtHome = -1;
    ASSERT_TRUE(c.runUntil(
        [&] {
            if (c.inHome() && requiredInAtHome < 0) {
                requiredInAtHome = ResourceReloader::instance()->getState() >= ResourceReloader::kFirstPhaseDone;
            }
            return requiredInAtHome >= 0 &&
                   ResourceReloader::instance()->getState() == ResourceReloader::kSecondPhaseDone;
        },
        1000))
        << c.session->failureText().c_str() << " state " << ResourceReloader::instance()->getState();
    EXPECT_TRUE(c.session->contentUpdateStarted());
    EXPECT_EQ(requiredInAtHome, 1);
    for (const char* name : {"req/a.bin", "req/b.bin", "opt/c.bin"}) {
        EXPECT_EQ(test::readFile(fixture.documents + "/" + name), std::string("bytes of ") + name) << name;
    }
    EXPECT_FALSE(c.session->hasFailed());
}

TEST_F(ClientContentTest, AContentServerWithoutTheFilesEndsTheStartWithAnError) {
    publish(false);
    PeerServer peer(PeerScenario::kHome, 30.0);
    peer.setContentAddresses({fixture.server.url("/cdn")});
    const int port = peer.start();
    ASSERT_GT(port, 0);
    Client c(port);
    ASSERT_TRUE(c.runUntil([&] { return c.session->hasFailed(); }, 1000));
    EXPECT_NE(std::string(c.session->failureText().c_str()).find("content update"), std::string::npos);
    EXPECT_FALSE(c.inHome());
    EXPECT_TRUE(c.game.hasSystemAlert());
    EXPECT_EQ(c.game.systemAlert().kind, 17);
}

TEST_F(ClientContentTest, WithoutContentAddressesNothingIsFetched) {
    publish(true);
    PeerServer peer(PeerScenario::kHome, 30.0);
    const int port = peer.start();
    ASSERT_GT(port, 0);
    Client c(port);
    ASSERT_TRUE(c.runUntil([&] { return c.inHome(); }, 400)) << c.session->failureText().c_str();
    EXPECT_FALSE(c.session->contentUpdateStarted());
    EXPECT_EQ(fixture.server.requestCount("/cdn/v1/req/a.bin"), 0);
}

} // namespace
} // namespace ql
