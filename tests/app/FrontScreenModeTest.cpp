// The title and notice screens before loading: the accept toggle gates their main buttons (a hint as a
// timed notice instead), the notice is needed once per terms version on a device, the title's log-in
// picks the environment's slot and leaves the loading mode a notice; and the game's choice of its first
// mode.
#include "app/NoticeMode.h"
#include "app/TitleMode.h"

#include <gtest/gtest.h>

#include <cmath>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AppTestModes.h"
#include "app/DebugOptions.h"
#include "app/DeveloperStartPopups.h"
#include "app/GameInstance.h"
#include "app/LoadingMode.h"
#include "app/LoadingState.h"
#include "app/ModeManager.h"
#include "core/LocalizedText.h"
#include "data/KeychainFlags.h"
#include "data/LanguageSettingsTexts.h"
#include "data/DataTablesTexts.h"
#include "data/ResourceRegistry.h"
#include "data/StartupChecks.h"
#include "data/rows/DataTable09.h"
#include "data/rows/LanguageRowClasses.h"
#include "files/StandardDirectories.h"
#include "files/VirtualFileSystem.h"
#include "port/keychain/Keychain.h"
#include "port/keychain/MemoryKeychain.h"
#include "text/Font.h"
#include "text/GlyphCache.h"
#include "ui/Button.h"
#include "ui/ClipFile.h"
#include "ui/MessageStack.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/Stage.h"
#include "ui/TextField.h"
#include "TestSupport.h"

namespace ql {
namespace {

struct ScopedNoticeVersion {
    explicit ScopedNoticeVersion(int32_t version) { setRequiredNoticeVersion(version); }
    ~ScopedNoticeVersion() { setRequiredNoticeVersion(0); }
};

// The sample data set as the start-up screens find it: the start-up clip file, the CSV text files and
// table 9's data file (a game instance made before resets the file system; make this after it).
struct SampleStartupFiles {
    SampleStartupFiles() {
        registerClipFileKind();
        VirtualFileSystem::instance()->setPrimary(test::sourcePath("content"));
    }
};

// A one-language text table in memory.
class FrontScreenTestTexts : public ITextTable {
public:
    std::map<std::string, String> texts;
    int getLoadedCount() const override { return 1; }
    int findLanguageIndex(const String&) const override { return 0; }
    Lookup find(std::string_view key, int) override {
        auto it = texts.find(std::string(key));
        return it == texts.end() ? Lookup{} : Lookup{&it->second, 0};
    }
    const String& getUnescapedString(void* row, int) override { return *static_cast<String*>(row); }
};

TEST(FrontScreenModeTest, TheLinkTextIsTheUiLinkFieldAndItsPartsOpenTheirCheckedAddresses) {
    MemoryKeychain keychain;
    setKeychain(&keychain);
    ITextTable* savedTexts = getTextTable();
    FrontScreenTestTexts texts;
    texts.texts["TID_URL_TERMS"] = String("https://example.invalid/terms");
    texts.texts["TID_URL_PRIVACY"] = String("https://example.invalid/privacy");
    texts.texts["TID_URL_RULES"] = String("file:///etc/passwd"); // refused: not https
    setTextTable(&texts);
    setCurrentLanguageIndex(0);
    GameInstance game;
    SampleStartupFiles files;
    game.start(nullptr);
    std::vector<std::string> opened;
    game.setLinkHandler([&](const String& url, const String&) { opened.emplace_back(url.c_str()); });
    test::ModeLog log;
    test::ScopedTestModes modes(log);
    NoticeMode mode(ModeKind::kLoading);
    mode.enter();

    LinkTextField* field = mode.linkField();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(mode.linkText(), String("Read the Terms of Service, Privacy Policy, Community Rules and Parental Guide."));
    ASSERT_EQ(field->links().size(), 4u); // the ui's parts, one per caption, ids 1..4
    for (size_t i = 0; i < 4; ++i) {
        const TextLinkRange& link = field->links()[i];
        EXPECT_EQ(link.linkId, static_cast<int32_t>(i + 1));
        EXPECT_EQ(link.start, mode.linkRanges()[i].begin) << i;
        EXPECT_EQ(link.end, mode.linkRanges()[i].end) << i;
        const char* const captions[4] = {"Terms of Service", "Privacy Policy", "Community Rules", "Parental Guide"};
        EXPECT_EQ(mode.linkText().substring(link.start, link.end), String(captions[i])) << i;
    }

    const struct {
        int link;
        bool opens;
    } cases[] = {{0, true}, {1, true}, {2, false}, {3, false}, {-1, false}, {4, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(mode.openLink(c.link), c.opens) << c.link;
    }
    EXPECT_TRUE(mode.openLinkAt(mode.linkRanges()[1].end - 1));
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.invalid/terms", "https://example.invalid/privacy",
                                                "https://example.invalid/privacy"}));
    EXPECT_EQ(mode.linksOpened, 3);

    // A tap on a part of the field opens that part's address.
    constexpr const char kSans[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::unique_ptr<Font> font(Font::createFromFile(String(kSans), 14));
    const bool ownCache = font != nullptr && GlyphCache::get() == nullptr && GlyphCache::create(256, 256) != nullptr;
    if (font != nullptr && GlyphCache::get() != nullptr) {
        field->setFont(font.get());
        const TextLinkRange& terms = field->links()[0];
        std::vector<QuadRect> rects;
        ASSERT_GT(field->rangeRects(terms.start + 1, 1, rects), 0);
        EXPECT_TRUE(field->onTouchEndAt((rects[0].left + rects[0].right) / 2, (rects[0].top + rects[0].bottom) / 2));
        EXPECT_EQ(opened.size(), 4u);
        EXPECT_EQ(opened.back(), "https://example.invalid/terms");
        field->setFont(nullptr);
    }
    if (ownCache) {
        GlyphCache::destroy();
    }
    mode.leave();
    EXPECT_EQ(mode.linkField(), nullptr);
    setTextTable(savedTexts);
    setKeychain(nullptr);
}

TEST(FrontScreenModeTest, NoticeIsNeededOncePerTermsVersion) {
    MemoryKeychain keychain;
    setKeychain(&keychain);
    const struct {
        const char* stored; // nullptr: nothing stored
        int32_t required;
        bool needed;
    } cases[] = {
        {nullptr, 0, false}, // no terms in this client
        {nullptr, 1, true},  {"1", 1, false}, {"1", 2, true}, {"3", 2, false},
        {"abc", 1, true},    // an unreadable stored version counts as none
        {"-4", 1, true},     {"99999999999999", 5, true},
    };
    for (const auto& c : cases) {
        keychain.clear();
        if (c.stored != nullptr) {
            writeKeychainEntry(String(notice_screen::kAcceptedKey), String(c.stored));
        }
        ScopedNoticeVersion version(c.required);
        EXPECT_EQ(noticeAcceptanceNeeded(), c.needed) << (c.stored ? c.stored : "-") << " / " << c.required;
    }
    setKeychain(nullptr);
}

TEST(FrontScreenModeTest, NoticeConfirmNeedsTheTermsAcceptedThenStoresTheVersion) {
    MemoryKeychain keychain;
    setKeychain(&keychain);
    ScopedNoticeVersion version(4);
    SampleStartupFiles files;
    test::ModeLog log;
    test::ScopedTestModes modes(log);
    ModeManager manager;
    setModeManager(&manager);
    NoticeMode mode(ModeKind::kLoading);
    mode.enter();
    ASSERT_NE(mode.confirmButton(), nullptr);
    EXPECT_EQ(mode.linkRanges()[1].urlKey, std::string(front_screen::kLinkKeys[1]));
    EXPECT_EQ(mode.linkText().substring(mode.linkRanges()[1].begin, mode.linkRanges()[1].end),
              String("Privacy Policy"));
    EXPECT_FALSE(mode.openLinkAt(mode.linkRanges()[0].begin)); // the texts hold no address: nothing opens
    EXPECT_FALSE(mode.openLinkAt(0));                          // outside every link

    mode.update(0.0f, 0.05f);
    EXPECT_NEAR(mode.confirmButton()->getAlpha(), 0.5f, 0.01f); // inactive until accepted
    mode.onButton(mode.confirmButton());
    EXPECT_FALSE(mode.confirmed());
    EXPECT_FALSE(manager.hasPendingKind());
    ASSERT_EQ(mode.notices().size(), 1u);
    EXPECT_EQ(mode.notices().textAt(0), String(front_screen::kHintText));
    EXPECT_TRUE(noticeAcceptanceNeeded());

    EXPECT_EQ(mode.detailsPanel(), nullptr);
    mode.onButton(mode.detailsButton());
    Sprite* details = mode.detailsPanel();
    mode.onButton(mode.detailsButton());
    EXPECT_TRUE(mode.detailsShown());
    // The fixed panel (the file's details export, with its body text) over the screen, opened once.
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(mode.detailsPanel(), details);
    ASSERT_NE(dynamic_cast<MovieClip*>(details), nullptr);
    EXPECT_NE(static_cast<MovieClip*>(details)->getChildByName("body_text"), nullptr);
    EXPECT_EQ(details->getParent(), mode.screen());
    mode.onButton(mode.acceptToggle());
    EXPECT_TRUE(mode.accepted);
    mode.update(0.0f, 0.05f);
    EXPECT_NEAR(mode.confirmButton()->getAlpha(), 1.0f, 0.01f);
    mode.onButton(mode.confirmButton());
    EXPECT_TRUE(mode.confirmed());
    EXPECT_FALSE(mode.eventSent()); // no server connection before loading
    EXPECT_EQ(manager.pendingKind(), ModeKind::kLoading);
    EXPECT_EQ(acceptedNoticeVersion(), 4);
    EXPECT_FALSE(noticeAcceptanceNeeded());
    mode.leave();
    setModeManager(nullptr);
    setKeychain(nullptr);
}

// What a title screen needs around it: the test modes, a mode manager and a loading state.
struct TitleScreenSurroundings {
    TitleScreenSurroundings() { setModeManager(&manager); }
    ~TitleScreenSurroundings() { setModeManager(nullptr); }
    test::ModeLog log;
    test::ScopedTestModes modes{log};
    ModeManager manager;
    ConnectionSettings settings;
    ClientVersion version;
    LoadingState loading{settings, version};
};

// The title's frame shows each log-in result the developer options hold as a timed notice, once; options
// that are not enabled hold none.
TEST(FrontScreenModeTest, TheTitleShowsTheDeveloperLogInResultsAsTimedNotices) {
    const struct {
        bool developer;
        size_t shown;
    } cases[] = {{true, 2}, {false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.developer);
        MemoryKeychain keychain;
        setKeychain(&keychain);
        TitleScreenSurroundings around;
        SampleStartupFiles files;
        destroyDebugOptions(); // fresh options of this build kind
        DebugOptions::setDeveloperBuild(c.developer);
        DebugOptions& options = createDebugOptions();
        DebugOptions::setDeveloperBuild(DebugOptions::kDeveloperSwitch);
        TitleMode mode(&around.loading);
        mode.enter();
        mode.update(0.0f, 0.05f);
        ASSERT_EQ(mode.notices().size(), 0u);
        options.addLogInResult(String("Logged in to stage"));
        options.addLogInResult(String("Log-in refused: 7"));
        mode.update(0.0f, 0.05f);
        ASSERT_EQ(mode.notices().size(), c.shown);
        if (c.shown == 2) {
            EXPECT_EQ(mode.notices().textAt(0), String("Logged in to stage"));
            EXPECT_EQ(mode.notices().textAt(1), String("Log-in refused: 7"));
        }
        EXPECT_EQ(options.pendingLogInResults(), 0u);
        mode.update(0.0f, 0.05f);
        EXPECT_EQ(mode.notices().size(), c.shown) << "each result shows once";
        mode.leave();
        destroyDebugOptions();
        setKeychain(nullptr);
    }
}

// The developer options keep at most a bounded number of log-in results, the newest.
TEST(FrontScreenModeTest, TheDeveloperLogInResultsAreBounded) {
    destroyDebugOptions();
    DebugOptions::setDeveloperBuild(true);
    DebugOptions& options = createDebugOptions();
    DebugOptions::setDeveloperBuild(DebugOptions::kDeveloperSwitch);
    for (size_t i = 0; i < DebugOptions::kMaxLogInResults + 3; ++i) {
        options.addLogInResult(String(std::to_string(i).c_str()));
    }
    const std::vector<String> taken = options.takeLogInResults();
    ASSERT_EQ(taken.size(), DebugOptions::kMaxLogInResults);
    EXPECT_EQ(taken.front(), String("3"));
    EXPECT_EQ(taken.back(), String(std::to_string(DebugOptions::kMaxLogInResults + 2).c_str()));
    destroyDebugOptions();
}

TEST(FrontScreenModeTest, TitleLogInPicksTheEnvironmentOnlyOnceAccepted) {
    MemoryKeychain keychain;
    setKeychain(&keychain);
    TitleScreenSurroundings around;
    SampleStartupFiles files;
    ModeManager& manager = around.manager;
    LoadingState& loading = around.loading;
    TitleMode mode(&loading);
    mode.enter();
    ASSERT_NE(mode.loginButton(0), nullptr);
    EXPECT_EQ(mode.loginButton(3), nullptr); // three environments on the panel
    mode.update(0.0f, 0.05f);
    // Not accepted: the button looks inactive but takes the press (a disabled one would notify nobody), so
    // the press shows the hint.
    EXPECT_TRUE(mode.loginButton(0)->isEnabled());
    EXPECT_NEAR(mode.loginButton(0)->getAlpha(), title_screen::kInactiveAlpha, 0.01f);

    const int stackLines = mode.messageStack() != nullptr ? mode.messageStack()->getLineCount() : 0;
    mode.onButtonPressed(*mode.loginButton(0));
    EXPECT_EQ(mode.chosenSlot(), -1);
    EXPECT_FALSE(manager.hasPendingKind());
    EXPECT_EQ(mode.notices().size(), 1u);
    // The press shows the hint and nothing else: the message stack is left as it was.
    EXPECT_EQ(mode.messageStack() != nullptr ? mode.messageStack()->getLineCount() : 0, stackLines);

    mode.onButton(mode.acceptToggle());
    mode.update(0.0f, 0.05f);
    EXPECT_TRUE(mode.loginButton(0)->isEnabled());
    EXPECT_NEAR(mode.loginButton(0)->getAlpha(), 1.0f, 0.01f);
    mode.onButton(mode.loginButton(0));
    EXPECT_EQ(mode.chosenSlot(), 0);
    EXPECT_EQ(loading.slotIndex(), 0);
    EXPECT_EQ(manager.pendingKind(), ModeKind::kLoading);
    // The loading mode that follows names the environment first (taken here: no loading mode follows).
    EXPECT_STREQ(takeLoadingFirstNotice().c_str(),
                 String::format(title_screen::kLoadingNoticeFormat, LoadingState::getEnvironmentName(0)).c_str());
    mode.onButton(mode.acceptToggle()); // the toggle flips back
    EXPECT_FALSE(mode.accepted);
    mode.leave();
    setModeManager(nullptr);
    setKeychain(nullptr);
}

TEST(FrontScreenModeTest, TitleStartRecordsTheFirstStartAndResetsTheOptionsOnAFreshStartThatAsks) {
    MemoryKeychain keychain;
    setKeychain(&keychain);
    test::TempDir caches;
    overrideStandardDirectory(StandardDirectoryKind::kCaches, String(caches.path().c_str()));
    createCacheMarker(cacheMarkerCName());
    writeKeychainEntry(String(language_texts::kDebugResetKey), String(language_texts::kDebugResetValue));
    DebugOptions::setDeveloperBuild(true);
    DebugOptions& options = createDebugOptions();
    TitleScreenSurroundings around;
    LoadingState& loading = around.loading;
    for (const bool fresh : {false, true}) {
        SCOPED_TRACE(fresh);
        options.storedAccountText = String("kept");
        options.confirmedAccountText = String("confirmed before");
        setFreshStartFlag(fresh);
        TitleMode mode(&loading);
        mode.enter();
        EXPECT_TRUE(options.confirmedAccountText.isEmpty()); // a log-in from the screen is not confirmed yet
        EXPECT_TRUE(isFirstStartFlagSet());
        EXPECT_TRUE(options.startMarkerSeen);
        EXPECT_EQ(mode.startFlag(), !fresh);
        EXPECT_EQ(options.storedAccountText.isEmpty(), fresh); // reset only on the fresh start
        mode.leave();
    }
    destroyDebugOptions();
    DebugOptions::setDeveloperBuild(false);
    resetStandardDirectories();
    setKeychain(nullptr);
}

// The label text of a button made on a named child (empty without one).
String frontButtonLabel(const Button* button) {
    const MovieClip* clip = button != nullptr ? const_cast<Button*>(button)->getOwnerClip() : nullptr;
    const TextField* label = clip != nullptr ? clip->findTextField(front_screen::kLabelFieldName) : nullptr;
    return label != nullptr ? label->getText() : String();
}

TEST(FrontScreenModeTest, BothScreensAreTheStartupClipFilesExportsLaidOutOnTheSafeArea) {
    MemoryKeychain keychain;
    setKeychain(&keychain);
    GameInstance game;
    SampleStartupFiles files;
    game.start(nullptr);
    Stage* stage = game.getStage();
    ASSERT_NE(stage, nullptr);
    // 1001 x 601 points at scale 2, insets of 11 and 5 pixels: 5 and 2 whole points come off (996 x 599).
    stage->setScale(2.0f);
    stage->setViewport(2002.0f, 1202.0f);
    stage->setInsets(11.0f, 5.0f, 0.0f, 0.0f);
    TitleScreenSurroundings around;

    struct Label {
        const char* button;
        const char* text;
        bool visible;
    };
    const struct {
        bool title;
        const char* rootExport;
        const char* panelText;
        const char* frameExport;
        std::vector<Label> labels;
        const char* adopted; // the button taken from the root clip
        bool settingFlag;
    } cases[] = {
        {false, "agreement_screen", "Before you play", "startup_button", {{"confirm_button", "Continue", true}},
         notice_screen::kDetailsName, true},
        {true, "dev_start_screen", "Developer start", "dev_start_button",
         {{"first_button", "Log in (dev)", true}, {"second_button", "Log in (test)", false},
          {"third_button", "Log in (live)", true}},
         title_screen::kHelpName, false},
    };
    const int onStageBefore = stage->root().getNumChildren();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rootExport);
        std::unique_ptr<FrontScreenMode> mode;
        if (c.title) {
            mode = std::make_unique<TitleMode>(&around.loading);
        } else {
            mode = std::make_unique<NoticeMode>(ModeKind::kLoading);
        }
        mode->enter();
        MovieClip* root = mode->rootClip();
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->getExportName(), String(c.rootExport));
        EXPECT_EQ(root->getParent(), &stage->root());
        EXPECT_TRUE(root->isInteractive());
        EXPECT_FLOAT_EQ(root->getX(), 498.0f); // 996 / 2
        EXPECT_FLOAT_EQ(root->getY(), 299.0f); // 599 / 2, rounded down
        for (const char* hidden : front_screen::kHiddenChildren) {
            ASSERT_NE(root->getChildByName(hidden), nullptr) << hidden;
            EXPECT_FALSE(root->getChildByName(hidden)->isVisible()) << hidden;
        }
        Panel* panel = mode->panel();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->getParent(), root); // in the place of the named child
        EXPECT_NEAR(panel->getY(), (599.0f - 576.0f) * 0.4f, 0.001f);
        ASSERT_NE(panel->getClip(), nullptr);
        EXPECT_FALSE(panel->getClip()->getChildByName(front_screen::kHiddenChildName)->isVisible());
        const TextField* panelText = panel->getClip()->findTextField(front_screen::kLabelFieldName);
        ASSERT_NE(panelText, nullptr);
        EXPECT_EQ(panelText->getText(), String(c.panelText));
        EXPECT_EQ(mode->linkText(), String("Read the Terms of Service, Privacy Policy, Community Rules and Parental Guide."));

        for (const Label& label : c.labels) {
            const Button* button = mode->buttonNamed(label.button);
            ASSERT_NE(button, nullptr) << label.button;
            EXPECT_EQ(frontButtonLabel(button), String(label.text)) << label.button;
            EXPECT_EQ(button->isVisible(), label.visible) << label.button;
            // Made while the start-up file's frame was the default one.
            EXPECT_EQ(button->getClipFile(), String("clips/loading.clip")) << label.button;
            EXPECT_EQ(button->getClipExport(), String(c.frameExport)) << label.button;
        }
        ASSERT_NE(mode->acceptToggle(), nullptr);
        EXPECT_EQ(mode->acceptToggle()->getState(), 1);
        EXPECT_NE(mode->buttonNamed(c.adopted), nullptr);
        // The buttons made afterwards take the main clip file's frame.
        EXPECT_EQ(Button::defaultClipFile(), String(front_screen::kMainClipFile));
        EXPECT_EQ(Button::defaultClipExport(), String(c.frameExport));

        ASSERT_NE(mode->messageStack(), nullptr);
        EXPECT_EQ(mode->messageStack()->getParent(), &stage->root());
        EXPECT_FLOAT_EQ(mode->messageStack()->getX(), 498.0f);
        EXPECT_FLOAT_EQ(mode->messageStack()->getY(), 239.0f); // 599 x 0.4, rounded down
        if (c.title) {
            auto& title = static_cast<TitleMode&>(*mode);
            // The two shown log-ins (at -340 and 180 in the clip) move by the same amount, centred about the
            // panel's middle.
            EXPECT_FLOAT_EQ(title.loginButton(0)->getX(), -260.0f);
            EXPECT_FLOAT_EQ(title.loginButton(2)->getX(), 260.0f);
            EXPECT_FLOAT_EQ(title.loginButton(0)->getY(), title.loginButton(2)->getY());
            ASSERT_NE(title.iconButton(), nullptr);
            EXPECT_FLOAT_EQ(title.iconButton()->getScaleY(), title_screen::kIconScale);
            // The icon's top lies 25 points below the help button's bottom.
            const QuadRect help = title.helpButton()->getBoundsIn(&stage->root());
            const QuadRect icon = title.iconButton()->getBoundsIn(&stage->root());
            EXPECT_NEAR(icon.top - help.bottom, title_screen::kIconGap, 0.01f);
            EXPECT_NEAR((icon.left + icon.right) * 0.5f, (help.left + help.right) * 0.5f, 0.01f);
            ASSERT_NE(title.privateSettings(), nullptr);
        } else {
            EXPECT_EQ(static_cast<NoticeMode&>(*mode).settingFlag(), c.settingFlag);
        }
        mode->leave();
        EXPECT_EQ(stage->root().getNumChildren(), onStageBefore); // the screen goes with the mode
    }
    setKeychain(nullptr);
}

// A game that ended without a data set (its start could not read table 9's file) leaves nothing that keeps
// the next game from reading that file: the next game's screens find its rows.
TEST(FrontScreenModeTest, ASecondGameReadsTheSettingsFileTheFirstGameCouldNotLoad) {
    MemoryKeychain keychain;
    setKeychain(&keychain);
    unloadResourcePath(data_texts::kDataFileNames[9]); // as read by no earlier game
    {
        test::TempDir empty;
        VirtualFileSystem::instance()->setPrimary(empty.path());
        GameInstance first; // no data set
        first.start(nullptr);
        ASSERT_EQ(findRowInSettingsFile(String(notice_screen::kSettingRow)), nullptr);
    }
    GameInstance game;
    SampleStartupFiles files;
    game.start(nullptr);
    EXPECT_NE(findRowInSettingsFile(String(notice_screen::kSettingRow)), nullptr);
    EXPECT_NE(makePrivateSettingsTable(), nullptr);
    NoticeMode mode(ModeKind::kLoading);
    mode.enter();
    EXPECT_TRUE(mode.settingFlag()); // the sample file's row is on
    mode.leave();
    setKeychain(nullptr);
}

// The same across a restart of one game: a data file its first run could not read is read again after it.
TEST(FrontScreenModeTest, ARestartedGameReadsTheSettingsFileItsFirstRunCouldNotLoad) {
    MemoryKeychain keychain;
    setKeychain(&keychain);
    unloadResourcePath(data_texts::kDataFileNames[9]);
    test::TempDir empty;
    VirtualFileSystem::instance()->setPrimary(empty.path());
    GameInstance game; // no data set
    game.start(nullptr);
    ASSERT_EQ(findRowInSettingsFile(String(notice_screen::kSettingRow)), nullptr);
    SampleStartupFiles files;
    game.restartGame();
    EXPECT_NE(findRowInSettingsFile(String(notice_screen::kSettingRow)), nullptr);
    setKeychain(nullptr);
}

// A finger lifted on a log-in button before the terms are accepted: the button keeps taking touches (it
// only looks inactive), so the title shows the hint; a button switched off in step with the toggle would
// notify nobody and the hint would never show.
TEST(FrontScreenModeTest, ATouchOnAnInactiveLookingLogInButtonShowsTheHint) {
    MemoryKeychain keychain;
    setKeychain(&keychain);
    TitleScreenSurroundings around;
    SampleStartupFiles files;
    for (const bool switchedOff : {false, true}) {
        SCOPED_TRACE(switchedOff ? "button switched off" : "button as the title leaves it");
        TitleMode mode(&around.loading);
        mode.enter();
        mode.update(0.0f, 0.05f);
        Button* button = mode.loginButton(0);
        ASSERT_NE(button, nullptr);
        ASSERT_FALSE(mode.accepted);
        if (switchedOff) button->setEnabled(false);
        TouchEvent touch;
        touch.touchId = 1;
        button->onTouchBegin(touch);
        button->markTouchPending(1);
        button->onTouchEnd(touch);
        EXPECT_EQ(mode.notices().size(), switchedOff ? 0u : 1u);
        if (!switchedOff) {
            EXPECT_EQ(mode.notices().textAt(0), String(front_screen::kHintText));
        }
        EXPECT_EQ(mode.chosenSlot(), -1);
        mode.leave();
    }
    setModeManager(nullptr);
    setKeychain(nullptr);
}

TEST(FrontScreenModeTest, TheAgreementToggleAndItsClearingShowThePlainLinkTextAlone) {
    MemoryKeychain keychain;
    setKeychain(&keychain);
    GameInstance game;
    SampleStartupFiles files;
    game.start(nullptr);
    TitleScreenSurroundings around;
    const String info("Please read the Terms of Service, Privacy Policy, Community Rules and Parental Guide and accept them.");
    enum Step { kToggle, kClear, kRefusedLogIn };
    const struct {
        bool agreed;
        std::vector<Step> steps;
        bool agreedAfter;
        int lines; // on the message stack: the info text alone when 1
    } cases[] = {
        {false, {kToggle}, true, 0},
        {true, {kToggle}, false, 1},
        {true, {kClear}, false, 1},
        {false, {kClear}, false, 1},
        {false, {kClear, kClear, kToggle, kToggle}, false, 1}, // each time only the new message
        {false, {kRefusedLogIn}, false, 0}, // a refused log-in only shows the hint
    };
    for (const auto& c : cases) {
        TitleMode mode(&around.loading);
        mode.enter();
        mode.accepted = c.agreed;
        for (Step step : c.steps) {
            if (step == kToggle) {
                mode.toggleAgreement();
            } else if (step == kClear) {
                mode.clearAgreement();
            } else {
                mode.onButton(mode.loginButton(0));
            }
        }
        EXPECT_EQ(mode.accepted, c.agreedAfter);
        ASSERT_NE(mode.messageStack(), nullptr);
        ASSERT_EQ(mode.messageStack()->getLineCount(), c.lines);
        if (c.lines == 1) {
            EXPECT_EQ(mode.messageStack()->getLineText(0), info);
        }
        mode.leave();
    }
    setKeychain(nullptr);
}

TEST(FrontScreenModeTest, TheOverlayIsMadeOncePerProcessForEachKind) {
    GameInstance game;
    SampleStartupFiles files;
    game.start(nullptr);
    Stage* stage = game.getStage();
    stage->setScale(1.0f);
    stage->setViewport(1000.0f, 600.0f);
    TitleScreenSurroundings around;
    for (const bool title : {true, false}) {
        SCOPED_TRACE(title);
        std::unique_ptr<FrontScreenMode> first;
        std::unique_ptr<FrontScreenMode> second;
        if (title) {
            first = std::make_unique<TitleMode>(&around.loading);
            second = std::make_unique<TitleMode>(&around.loading);
        } else {
            first = std::make_unique<NoticeMode>();
            second = std::make_unique<NoticeMode>();
        }
        first->enter();
        // Run on its own, this test is the process's first screen of the kind: it makes the overlay.
        if (first->overlay() != nullptr) {
            EXPECT_EQ(first->overlay()->getParent(), &stage->root());
            EXPECT_FLOAT_EQ(first->overlay()->getX(), 500.0f);
            EXPECT_FLOAT_EQ(first->overlay()->getY(), 300.0f);
            EXPECT_FLOAT_EQ(first->overlay()->getChildByName(front_screen::kOverlayTopText)->getY(), -300.0f);
        }
        first->leave();
        second->enter();
        EXPECT_EQ(second->overlay(), nullptr);
        EXPECT_EQ(second->overlaySetting(), 0);
        second->leave();
    }
}

// The overlay loads the default start-up clip file before it is built: made from that file, it needs no
// load beforehand.
TEST(FrontScreenModeTest, TheOverlayLoadsTheStartupClipFileFirst) {
    SampleStartupFiles files;
    const std::string path = language_texts::kDefaultStartupClipFile;
    unloadResource(path);
    std::unique_ptr<MovieClip> overlay = createStartupOverlay(String(path.c_str()), 600.0f);
    ASSERT_NE(overlay, nullptr);
    EXPECT_FLOAT_EQ(overlay->getChildByName(front_screen::kOverlayTopText)->getY(), -300.0f);
    unloadResource(path);
}

// Nothing covers a front screen: its message stack and then its overlay (made by the process's first screen
// of the kind) are the last children of the stage.
TEST(FrontScreenModeTest, TheMessagesAndTheOverlayAreTheStagesLastChildren) {
    GameInstance game;
    SampleStartupFiles files;
    game.start(nullptr);
    Stage* stage = game.getStage();
    stage->setViewport(1000.0f, 600.0f);
    NoticeMode mode;
    mode.enter();
    const Sprite& root = stage->root();
    ASSERT_NE(mode.messageStack(), nullptr);
    const int last = root.getNumChildren() - 1;
    if (mode.overlay() != nullptr) {
        EXPECT_EQ(root.getChildAt(last), mode.overlay());
        EXPECT_EQ(root.getChildAt(last - 1), mode.messageStack());
    } else {
        EXPECT_EQ(root.getChildAt(last), mode.messageStack());
    }
    mode.leave();
}

// The screens' timed notices show on the stage (centred across at 0.4 of the height, under the message
// stack) while the screen is up, and go with it.
TEST(FrontScreenModeTest, TheTimedNoticesShowOnTheStageWhileTheScreenIsUp) {
    MemoryKeychain keychain;
    setKeychain(&keychain);
    GameInstance game;
    SampleStartupFiles files;
    game.start(nullptr);
    Stage* stage = game.getStage();
    stage->setViewport(1000.0f, 600.0f);
    NoticeMode mode;
    mode.enter();
    const Sprite& notices = mode.notices().display();
    ASSERT_EQ(notices.getParent(), &stage->root());
    EXPECT_FLOAT_EQ(notices.getX(), std::round(frontSafeWidth(stage) * 0.5f));
    EXPECT_FLOAT_EQ(notices.getY(), std::round(frontSafeHeight(stage) * 0.4f));
    const Sprite& root = stage->root();
    int noticesAt = -1;
    int messagesAt = -1;
    for (int i = 0; i < root.getNumChildren(); ++i) {
        noticesAt = root.getChildAt(i) == &notices ? i : noticesAt;
        messagesAt = root.getChildAt(i) == mode.messageStack() ? i : messagesAt;
    }
    EXPECT_LT(noticesAt, messagesAt);
    mode.onButton(mode.confirmButton()); // not accepted: the hint shows as a timed notice
    ASSERT_EQ(mode.notices().size(), 1u);
    EXPECT_EQ(notices.getNumChildren(), 1);
    mode.leave();
    EXPECT_EQ(notices.getParent(), nullptr);
    setKeychain(nullptr);
}

// The button made on a popup's named child (null without one).
Button* devStartPopupButton(Panel* popup, const char* name) {
    return popup != nullptr ? dynamic_cast<Button*>(popup->getChildByName(name)) : nullptr;
}

String devStartPopupText(Panel* popup, const char* field) {
    const TextField* text = popup != nullptr && popup->getClip() != nullptr ? popup->getClip()->findTextField(field)
                                                                            : nullptr;
    return text != nullptr ? text->getText() : String();
}

TEST(FrontScreenModeTest, TheFirstDeveloperStartGreetsAndLaterStartsKeepTheSettingsForTheHelpButton) {
    registerLanguageAndSettingsClasses(); // as the client does at start-up: table 9's rows are settings rows
    // The settings file is read from the sample data, not from what an earlier test left in the registry.
    ResourceRegistry::instance().clearAll();
    MemoryKeychain keychain;
    setKeychain(&keychain);
    test::TempDir caches;
    GameInstance game;
    SampleStartupFiles files;
    overrideStandardDirectory(StandardDirectoryKind::kCaches, String(caches.path().c_str()));
    game.start(nullptr);
    Stage* stage = game.getStage();
    ASSERT_NE(stage, nullptr);
    stage->setScale(1.0f);
    stage->setViewport(1001.0f, 601.0f); // the centre rounds down to (500, 300)
    TitleScreenSurroundings around;
    const int onStageBefore = stage->root().getNumChildren();
    namespace dsp = dev_start_popups;
    for (const bool markerPresent : {false, true}) {
        SCOPED_TRACE(markerPresent);
        if (markerPresent) {
            createCacheMarker(cacheMarkerCName());
        }
        TitleMode mode(&around.loading);
        mode.enter();
        ASSERT_NE(mode.helpButton(), nullptr);
        if (!markerPresent) {
            // The greeting over the screen, below the message stack, centred and rounded down.
            FirstStartPopup* popup = mode.firstStartPopup();
            ASSERT_NE(popup, nullptr);
            EXPECT_EQ(mode.settingsPopup(), nullptr);
            EXPECT_EQ(popup->getParent(), &stage->root());
            EXPECT_LT(stage->root().getChildIndex(popup), stage->root().getChildIndex(mode.messageStack()));
            EXPECT_FLOAT_EQ(popup->getX(), 500.0f);
            EXPECT_FLOAT_EQ(popup->getY(), 300.0f);
            EXPECT_EQ(devStartPopupText(popup, dsp::kTitleField), String("First developer start"));
            Button* ok = devStartPopupButton(popup, dsp::kOkName);
            ASSERT_NE(ok, nullptr);
            EXPECT_EQ(frontButtonLabel(ok), String("OK"));
            mode.onButton(mode.helpButton()); // nothing to show on the first start
            ok->press();
            EXPECT_FALSE(popup->isShown());
            EXPECT_EQ(mode.firstStartPopup(), popup); // still the screen's
        } else {
            EXPECT_EQ(mode.firstStartPopup(), nullptr);
            SettingsPopup* popup = mode.settingsPopup();
            ASSERT_NE(popup, nullptr);
            EXPECT_FALSE(popup->isShown()); // kept, not on the stage
            // The private table's values as the sample settings file gives them.
            const String text = devStartPopupText(popup, dsp::kBodyField);
            EXPECT_EQ(text, popup->settingsText());
            for (const char* line : {"MinimumMemoryMiB: 512", "DeviceModelPatterns: 2 entries", "WebPageOption: off"}) {
                EXPECT_TRUE(text.contains(line)) << line << " in " << text.c_str();
            }
            mode.onButton(mode.acceptToggle()); // another button shows nothing
            EXPECT_FALSE(popup->isShown());
            for (int round = 0; round < 2; ++round) { // shown by help, closed, shown again
                mode.onButton(mode.helpButton());
                ASSERT_EQ(popup->getParent(), &stage->root());
                EXPECT_FLOAT_EQ(popup->getX(), 500.0f);
                EXPECT_FLOAT_EQ(popup->getY(), 300.0f);
                Button* close = devStartPopupButton(popup, dsp::kCloseName);
                ASSERT_NE(close, nullptr);
                EXPECT_EQ(frontButtonLabel(close), String("Close"));
                close->press();
                EXPECT_FALSE(popup->isShown());
            }
            mode.onButton(mode.helpButton()); // left on the stage: it goes with the screen
        }
        mode.leave();
        EXPECT_EQ(mode.firstStartPopup(), nullptr);
        EXPECT_EQ(mode.settingsPopup(), nullptr);
        EXPECT_EQ(stage->root().getNumChildren(), onStageBefore);
    }
    resetStandardDirectories();
    setKeychain(nullptr);
}

TEST(FrontScreenModeTest, TheSettingsListSaysWhenNothingWasRead) {
    // A table whose settings were never read (no rows resolved) and no table at all list nothing.
    DataTable09 unread(nullptr, 9);
    for (const DataTable09* table : {static_cast<const DataTable09*>(nullptr), static_cast<const DataTable09*>(&unread)}) {
        EXPECT_EQ(SettingsPopup::describeSettings(table), String("no settings read"));
    }
}

// The title screen's cover stays opaque for 0.6 s of frame time, then fades out over 0.6 s, as the account
// prompt's does (a long frame counts 0.1 s); it goes with the screen.
TEST(FrontScreenModeTest, TheTitleScreensCoverFadesAsThePromptsDoes) {
    MemoryKeychain keychain;
    setKeychain(&keychain);
    TitleScreenSurroundings around;
    SampleStartupFiles files;
    TitleMode mode(&around.loading);
    mode.enter();
    ASSERT_NE(mode.cover(), nullptr);
    EXPECT_EQ(mode.coverFade(), -1.0f);
    const struct {
        float dt;
        int frames;
        float alpha;
    } steps[] = {{0.1f, 6, 1.0f}, {0.5f, 3, 0.5f}, {0.1f, 3, 0.0f}};
    for (const auto& s : steps) {
        for (int i = 0; i < s.frames; ++i) {
            mode.update(0.0f, s.dt);
        }
        EXPECT_NEAR(mode.cover()->getAlpha(), s.alpha, 0.005f);
    }
    EXPECT_EQ(mode.coverFade(), 1.0f);
    mode.leave();
    EXPECT_EQ(mode.cover(), nullptr);
    setKeychain(nullptr);
}

} // namespace
} // namespace ql
