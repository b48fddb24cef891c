// The account prompt before loading: the cover's fade, the window opened at start, the two buttons, the
// skip's credential import and the game's choice of the prompt as its first mode.
#include "app/AccountPromptMode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppTestModes.h"
#include "app/ClientSession.h"
#include "app/GameInstance.h"
#include "app/LoadingState.h"
#include "app/QLIDManager.h"
#include "port/keychain/Keychain.h"
#include "port/keychain/MemoryKeychain.h"
#include "TestSupport.h"
#include "data/LanguageSelection.h"
#include "files/VirtualFileSystem.h"
#include "port/device/DeviceInfo.h"
#include "port/device/FixedDeviceInfo.h"
#include "ui/ClipFile.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/TextField.h"
#include "ui/Stage.h"

namespace ql {
namespace {

// An installed local account service that records its window requests.
struct ScopedAccountService {
    // The listener captures this and the global manager points at the service member, so the
    // object has to stay where it was built. The tests keep it as a local, declared before the
    // mode that uses it.
    ScopedAccountService() {
        service.enabled = true;
        service.setWindowListener([this](const String& view) { windows.push_back(view.c_str()); });
        setQLIDManager(&service);
    }
    // The global pointer is cleared here, before the members are destroyed, so nothing can reach
    // the service through it afterwards.
    ~ScopedAccountService() { setQLIDManager(nullptr); }
    LocalQLIDManager service;
    std::vector<std::string> windows;
};

// With the sample data set the prompt is the start-up clip file's export: its buttons are made on the
// panel's named children and show the start-up texts; the screen sits on the safe area and the backdrop
// reaches one point past every edge of the screen, insets included.
TEST(AccountPromptModeTest, WithTheStartupClipFileThePromptIsItsExportOnTheSafeArea) {
    // The keychain and the device are installed before the game is built, because entering the
    // prompt reads the device's language. Both are locals, so the globals are reset at the end of
    // the test.
    MemoryKeychain keychain;
    setKeychain(&keychain);
    FixedDeviceInfo device; // an English device: the prompt takes the device's language
    device.setPreferredLanguage("en");
    setDeviceInfo(&device);
    GameInstance game;
    registerClipFileKind();
    VirtualFileSystem::instance()->setPrimary(test::sourcePath("content"));
    game.start(nullptr);
    Stage* stage = game.getStage();
    ASSERT_NE(stage, nullptr);
    // At scale 1 the viewport numbers are points. The insets are left, top, right and bottom: 1001
    // - 10 - 6 = 985 and 600 - 4 - 0 = 596. The odd width makes the rounding of the half visible.
    stage->setScale(1.0f);
    stage->setViewport(1001.0f, 600.0f);
    stage->setInsets(10.0f, 4.0f, 6.0f, 0.0f); // 985 x 596 points left
    ScopedAccountService account;
    AccountPromptMode mode(nullptr);
    mode.enter();
    ASSERT_TRUE(mode.fromClipFile());
    ASSERT_NE(mode.clipPanel(), nullptr);
    EXPECT_EQ(mode.selection(), -1);
    const struct {
        Button* button;
        const char* name;
        const char* label;
    } cases[] = {{mode.loginButton(), account_prompt::kLoginChild, "Log in"},
                 {mode.skipButton(), account_prompt::kSkipChild, "Play without an account"}};
    for (const auto& c : cases) {
        ASSERT_NE(c.button, nullptr) << c.name;
        EXPECT_EQ(c.button->getName(), String(c.name));
        EXPECT_EQ(c.button->getParent(), mode.clipPanel()->getClip()) << c.name; // in the named child's place
        // The label is looked up in the button's own clip, which shows that the text was set on
        // the exported art and not on a field beside it.
        const TextField* label = c.button->getOwnerClip()->findTextField(account_prompt::kLabelField);
        ASSERT_NE(label, nullptr) << c.name;
        EXPECT_EQ(label->getText(), String(c.label)) << c.name;
    }
    EXPECT_EQ(mode.loginButtonCaption(), String("Log in"));
    EXPECT_FLOAT_EQ(mode.screen()->getX(), 492.0f); // 985 / 2, rounded down
    EXPECT_FLOAT_EQ(mode.screen()->getY(), 298.0f);
    // 20 points of height are left over and four tenths of them are 8, so the expected y is 8.
    EXPECT_NEAR(mode.clipPanel()->getY(), (596.0f - 576.0f) * 0.4f, 0.001f);
    // The bounds are measured from the safe area's corner. The left edge is -(10 + 1) and the top
    // edge -(4 + 1), while the size adds both insets of an axis and one point per side: 1003 x
    // 602.
    const QuadRect backdrop = mode.cover()->getBounds();
    EXPECT_NEAR(backdrop.left, -11.0f, 0.01f);
    EXPECT_NEAR(backdrop.top, -5.0f, 0.01f);
    EXPECT_NEAR(backdrop.right - backdrop.left, 985.0f + 16.0f + 2.0f, 0.01f);
    EXPECT_NEAR(backdrop.bottom - backdrop.top, 596.0f + 4.0f + 2.0f, 0.01f);
    EXPECT_EQ(mode.cover()->getParent(), &stage->root());

    mode.onButton(mode.loginButton());
    // The button asks for the window with an empty view text, and that request is recorded as one
    // empty string.
    EXPECT_EQ(account.windows, (std::vector<std::string>{""}));
    mode.leave();
    setDeviceInfo(nullptr);
    setKeychain(nullptr);
}

// The fade follows 1 - (t - 0.6) / 0.6, held between 0 and 1. At a counted 0.85 s this gives 1 -
// 0.25 / 0.6 = 0.5833.
TEST(AccountPromptModeTest, TheCoverStaysOpaqueForSixTenthsThenFadesOutInSixTenths) {
    AccountPromptMode mode(nullptr);
    mode.enter();
    ASSERT_NE(mode.cover(), nullptr);
    EXPECT_EQ(mode.coverFade(), -1.0f);
    // Frames longer than 0.1 s count as 0.1 s, negative ones as 0. {frame time, counted time, alpha}.
    struct Step {
        float dt;
        float counted;
        float alpha;
    };
    // The mode receives only the frame time; the counted time serves the messages and the
    // visibility check. The 0.25 s frame, for example, moves the count from 0.95 to 1.05.
    const Step steps[] = {
        {0.5f, 0.1f, 1.0f},   {0.3f, 0.2f, 1.0f},   {-1.0f, 0.2f, 1.0f},  {0.1f, 0.3f, 1.0f},
        {0.1f, 0.4f, 1.0f},   {0.2f, 0.5f, 1.0f},   {0.1f, 0.6f, 1.0f},   {0.1f, 0.7f, 0.8333f},
        {0.05f, 0.75f, 0.75f}, {0.15f, 0.85f, 0.5833f}, {0.1f, 0.95f, 0.4167f}, {0.25f, 1.05f, 0.25f},
        {0.1f, 1.15f, 0.0833f}, {0.1f, 1.25f, 0.0f},  {2.0f, 1.35f, 0.0f},
    };
    for (const Step& s : steps) {
        mode.update(0.0f, s.dt);
        EXPECT_NEAR(mode.cover()->getAlpha(), s.alpha, 0.005f) << "after " << s.counted << " s";
        // The limit lies between the counted times 1.15 and 1.25, so float error in the sum cannot
        // change which branch a step takes. Once faded out, the cover is hidden as well as
        // transparent.
        if (s.counted < 1.19f) {
            EXPECT_TRUE(mode.cover()->isVisible()) << "after " << s.counted << " s";
        } else {
            EXPECT_FALSE(mode.cover()->isVisible()) << "after " << s.counted << " s";
        }
    }
    // The fade value runs from -1 on entry to 1 and stops there, although the counted time has
    // passed 1.2 s.
    EXPECT_EQ(mode.coverFade(), 1.0f);
    mode.leave();
    EXPECT_EQ(mode.loginButton(), nullptr);
    EXPECT_EQ(mode.cover(), nullptr);
}

// Entering uses up the open request and the pending view text, whichever way the flag stood. Each
// round has a new service, so its counts start at zero.
TEST(AccountPromptModeTest, EnterOpensTheWindowAtOnceOnlyWhenAskedAndPassesTheLanguage) {
    for (const bool openAtStart : {false, true}) {
        ScopedAccountService account;
        account.service.openAtStart = openAtStart;
        account.service.pendingViewText = String("friends");
        AccountPromptMode mode(nullptr);
        mode.enter();
        EXPECT_EQ(account.windows.size(), openAtStart ? 1u : 0u);
        EXPECT_FALSE(account.service.openAtStart);
        EXPECT_TRUE(account.service.pendingViewText.isEmpty());
        EXPECT_EQ(account.service.refreshes, 1);
        EXPECT_EQ(account.service.language(), mode.language());
        EXPECT_EQ(mode.language(), getDeviceLanguageName()); // the game has not started: the device's
        // The per-frame step of the service runs with the prompt's frames.
        mode.update(0.0f, 0.25f);
        // The service gets the whole 0.25 s; the 0.1 s limit applies to the cover's fade only.
        EXPECT_FLOAT_EQ(account.service.frameTime, 0.25f);
    }
}

TEST(AccountPromptModeTest, TheLoginButtonOpensTheWindowAndOtherButtonsAreIgnored) {
    ScopedAccountService account;
    AccountPromptMode mode(nullptr);
    mode.enter();
    ASSERT_NE(mode.loginButton(), nullptr);
    ASSERT_NE(mode.skipButton(), nullptr);
    EXPECT_EQ(mode.listenerText(), String("AccountPromptMode"));
    // This button belongs to no prompt. Presses are matched against the prompt's own two buttons,
    // so a foreign button or null does nothing.
    Button stranger;
    mode.onButton(&stranger);
    mode.onButton(nullptr);
    EXPECT_TRUE(account.windows.empty());
    // The listener callback leads to the same action as calling onButton directly.
    mode.onButtonPressed(*mode.loginButton());
    EXPECT_EQ(account.windows, (std::vector<std::string>{""}));
    // A disabled service opens nothing.
    account.service.enabled = false;
    mode.onButton(mode.loginButton());
    EXPECT_EQ(account.windows.size(), 1u);
    EXPECT_EQ(account.service.windowOpens(), 1);
}

TEST(AccountPromptModeTest, QLIDLanguageCodesMapTwoNamesAndPassTheRest) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"JP", "ja"}, {"CN", "zh-Hans"}, {"EN", "EN"}, {"", ""}};
    LocalQLIDManager service;
    for (const auto& c : cases) {
        // One service takes all the codes in turn, so each call must replace the last; the final
        // empty code replaces EN and is not ignored.
        service.setLanguage(String(c.in));
        EXPECT_EQ(service.language(), String(c.out)) << c.in;
    }
}

// Skipping twice in one frame asks for loading twice; the manager switches once. An older stored
// credential moves into the slot; without one the slot is cleared: the player goes on without an account.
TEST(AccountPromptModeTest, SkipGoesOnToLoadingOnceAndImportsAnOlderCredential) {
    struct Case {
        bool legacy;
        bool current;
        const char* expectToken; // "" = no valid credential
    };
    // The second case shows that a current credential is cleared when no older one exists, and the
    // last that an older one wins over it.
    const Case cases[] = {
        {true, false, "old-token"},
        {false, true, ""},
        {false, false, ""},
        {true, true, "old-token"},
    };
    for (const Case& c : cases) {
        MemoryKeychain keychain;
        setKeychain(&keychain);
        ConnectionSettings settings;
        ClientVersion version;
        LoadingState loading(settings, version);
        const std::string slotName = LoadingState::getEnvironmentName(loading.slotIndex());
        if (c.legacy) {
            // An older credential is three keychain entries sharing the slot's name as suffix. The
            // ids are decimal text and come back as the numbers 7 and 42.
            keychain.write(std::string(LoadingState::kLegacyTokenPrefix) + slotName, "old-token");
            keychain.write(std::string(LoadingState::kLegacyHighPrefix) + slotName, "7");
            keychain.write(std::string(LoadingState::kLegacyLowPrefix) + slotName, "42");
        }
        if (c.current) {
            // The ids 1 and 2 differ from the older 7 and 42, so a slot that was not overwritten
            // would show.
            loading.storeCredential(loading.slotIndex(), String("current-token"), 1, 2);
        }
        test::ModeLog log;
        test::ScopedTestModes modes(log);
        ModeManager::setModeFactory(ModeKind::kAccountPrompt, [&loading](ModeManager&) {
            return std::make_unique<AccountPromptMode>(&loading);
        });
        ScopedAccountService account;
        account.service.promptFlag = true;
        {
            ModeManager manager;
            // The prompt is built without a reference to the manager, so the manager is made
            // global before the prompt can ask for a mode change.
            setModeManager(&manager);
            ASSERT_TRUE(manager.setPendingKind(ModeKind::kAccountPrompt));
            manager.update(0.0f, 0.05f);
            auto* prompt = static_cast<AccountPromptMode*>(manager.getCurrentMode());
            ASSERT_TRUE(manager.isModeKind(ModeKind::kAccountPrompt));
            // The switch is deferred: the first press only sets the pending kind, so the prompt
            // still exists for the second press.
            prompt->onButton(prompt->skipButton());
            prompt->onButton(prompt->skipButton());
            EXPECT_FALSE(account.service.promptFlag);
            EXPECT_EQ(manager.pendingKind(), ModeKind::kLoading);
            // The loop stops at the switch and gives up after 80 frames of 0.05 s, which is 4 s.
            for (int i = 0; i < 80 && !manager.isModeKind(ModeKind::kLoading); ++i) {
                manager.update(0.0f, 0.05f);
            }
            EXPECT_TRUE(manager.isModeKind(ModeKind::kLoading));
            // Another 2 s of frames give a second switch time to show up as another loading.enter
            // in the log.
            for (int i = 0; i < 40; ++i) {
                manager.update(0.0f, 0.05f);
            }
            int loadingEnters = 0;
            for (const std::string& call : log.calls) {
                loadingEnters += call == "loading.enter" ? 1 : 0;
            }
            EXPECT_EQ(loadingEnters, 1);
            setModeManager(nullptr);
        }
        ModeManager::setModeFactory(ModeKind::kAccountPrompt, nullptr);
        const CredentialSlot& slot = loading.getCredential(loading.slotIndex());
        EXPECT_EQ(slot.valid, std::string(c.expectToken).size() > 0) << c.expectToken;
        EXPECT_EQ(std::string(slot.token.c_str()), c.expectToken);
        if (c.legacy) {
            EXPECT_EQ(slot.idHigh, 7);
            EXPECT_EQ(slot.idLow, 42);
            // The import copies the credential: the older token entry is still in the keychain
            // afterwards.
            EXPECT_TRUE(keychain.contains(std::string(LoadingState::kLegacyTokenPrefix) + slotName));
        }
        setKeychain(nullptr);
    }
}

TEST(AccountPromptModeTest, TheGameStartsWithThePromptOnlyWhenTheServiceAsks) {
    for (const bool asks : {false, true}) {
        ScopedAccountService account;
        account.service.promptFlag = asks;
        ConnectionSettings settings;
        ClientVersion version;
        auto owned = std::make_unique<ClientSession>(settings, version);
        // The game takes ownership of the session below, so a plain pointer is kept for the calls
        // made before that. The modes are registered before the start, which picks the first one.
        ClientSession* session = owned.get();
        session->registerModes();
        EXPECT_EQ(session->accountPromptNeeded(), asks);
        GameInstance game;
        game.setSession(std::move(owned));
        game.start(nullptr);
        ASSERT_NE(game.modeManager(), nullptr);
        // No frame has run yet, so the choice is still the pending kind and neither mode has been
        // entered.
        EXPECT_EQ(game.modeManager()->pendingKind(), asks ? ModeKind::kAccountPrompt : ModeKind::kLoading);
    }
}

} // namespace
} // namespace ql
