#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>

#include "CsvTestSupport.h"
#include "LanguageTestSupport.h"
#include "data/KeychainFlags.h"
#include "data/LanguageSettingsTexts.h"
#include "data/ResourceRegistry.h"
#include "data/StartupChecks.h"

namespace ql::test {
namespace {

namespace lt = language_texts;

class StartupCheckTest : public LanguageTest {};

TEST_F(StartupCheckTest, KeychainFlagsAreSetOnlyByTheExactValue) {
    EXPECT_FALSE(isFirstStartFlagSet());
    setFirstStartFlag();
    EXPECT_TRUE(isFirstStartFlagSet());
    // The store keeps the entry under the prefix.
    EXPECT_TRUE(keychain.contains(std::string(lt::kKeychainPrefix) + lt::kFirstStartFlag));
    const char* values[] = {"", "1 ", "true", "01"};
    for (const char* value : values) {
        writeKeychainEntry(keychainFlagBName(), String(value));
        EXPECT_FALSE(isKeychainFlagBSet()) << value;
    }
    EXPECT_TRUE(deleteKeychainEntry(firstStartFlagName()));
    EXPECT_FALSE(isFirstStartFlagSet());
    EXPECT_FALSE(deleteKeychainEntry(firstStartFlagName()));
}

TEST_F(StartupCheckTest, TheProgramKeychainIsAPrivateFileBesideTheDocuments) {
    const std::string path = str(installProgramKeychain());
    EXPECT_EQ(path, scratch.file("keychain"));
    EXPECT_TRUE(writeKeychainEntry(String(lt::kLanguageSettingKey), String("DE")));
    struct stat st{};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(readFile(path).find("DE") != std::string::npos, true);
    // The in-memory store of the test was not touched.
    EXPECT_FALSE(keychain.contains(std::string(lt::kKeychainPrefix) + lt::kLanguageSettingKey));
    setKeychain(&keychain);
}

TEST_F(StartupCheckTest, FlagCIsReadOnlyWhenFlagBIsSet) {
    const int reads = keychain.readCount();
    EXPECT_FALSE(isFlagBSetWithoutFlagC());
    EXPECT_EQ(keychain.readCount(), reads + 1);
    setKeychainFlagB();
    EXPECT_TRUE(isFlagBSetWithoutFlagC());
    setKeychainFlagC();
    EXPECT_FALSE(isFlagBSetWithoutFlagC());
}

TEST_F(StartupCheckTest, CacheMarkers) {
    EXPECT_TRUE(isCacheMarkerCMissing());
    EXPECT_TRUE(markerBMissingOrFlagBWithoutC());
    setKeychainFlagB();
    setKeychainFlagC();
    // Without marker B the flags do not matter.
    EXPECT_TRUE(markerBMissingOrFlagBWithoutC());
    createCacheMarker(cacheMarkerBName());
    EXPECT_TRUE(cacheMarkerBExists());
    EXPECT_FALSE(markerBMissingOrFlagBWithoutC());
    // A file of the marker's name counts too.
    ASSERT_TRUE(writeFile(scratch.file("caches/marker_a"), "x"));
    EXPECT_TRUE(cacheMarkerAExists());
    createCacheMarker(cacheMarkerCName());
    EXPECT_FALSE(isCacheMarkerCMissing());
    // The separator rule: both sides keep their separators.
    overrideStandardDirectory(StandardDirectoryKind::kCaches, String((scratch.file("caches") + "/").c_str()));
    EXPECT_EQ(str(cacheMarkerPath(String("/x"))), scratch.file("caches") + "//x");
}

TEST_F(StartupCheckTest, StartupClipFileNeedsTheSuffixAndAnExistingFile) {
    EXPECT_EQ(str(getStartupClipFile()), lt::kDefaultStartupClipFile);
    TempDir dir;
    writeLanguageDataSet(dir, {{"fonts/intro.clip", "clip"}, {"fonts/intro.png", "png"}});
    useDataSet(dir.path());
    struct Case {
        const char* stored;
        const char* expected;
    };
    const Case cases[] = {
        {"fonts/intro.clip", "fonts/intro.clip"},
        {"fonts/intro.png", lt::kDefaultStartupClipFile},
        {"fonts/missing.clip", lt::kDefaultStartupClipFile},
        {"", lt::kDefaultStartupClipFile},
    };
    for (const Case& c : cases) {
        writeKeychainEntry(String(lt::kStartupClipKey), String(c.stored));
        EXPECT_EQ(str(getStartupClipFile()), c.expected) << c.stored;
    }
}

TEST_F(StartupCheckTest, StoredLanguageFeature) {
    // Before the tables: the settings file's row decides first (the fixture's table 9 has it on).
    storeLanguageSetting(String(lt::kFeatureLanguageName));
    EXPECT_FALSE(isStoredLanguageFeatureEnabled()); // the game instance has not started
    markGameInstanceStarted(true);
    EXPECT_TRUE(isStoredLanguageFeatureEnabled());
    storeLanguageSetting(String("DE"));
    EXPECT_FALSE(isStoredLanguageFeatureEnabled());

    // A settings file whose row is false turns it off; one without the row does not decide.
    TempDir dir;
    std::string table = readFile(languageFixture() + "/data/table09.csv");
    table.replace(table.find("LanguageFeature,TRUE"), 20, "LanguageFeature,FALSE");
    writeLanguageDataSet(dir, {{"data/table09.csv", table}});
    useDataSet(dir.path());
    ResourceRegistry::instance().shutdown();
    storeLanguageSetting(String(lt::kFeatureLanguageName));
    EXPECT_FALSE(isStoredLanguageFeatureEnabled());
    table.replace(table.find("LanguageFeature,FALSE"), 21, "Unrelated,FALSE");
    ASSERT_TRUE(writeFile(dir.file("data/table09.csv"), table));
    ResourceRegistry::instance().shutdown();
    EXPECT_TRUE(isStoredLanguageFeatureEnabled());

    // Once the tables are ready, table 9's setting decides (missing: false).
    ASSERT_TRUE(loadTables());
    EXPECT_FALSE(isStoredLanguageFeatureEnabled());
}

TEST_F(StartupCheckTest, EnsureResourceRegistered) {
    ResourceRegistry& registry = ResourceRegistry::instance();
    loadResourceFileNow("texts/en.csv");
    // Registered: true whatever the switch.
    EXPECT_TRUE(ensureResourceRegistered(String("texts/en.csv")));
    // Not registered and the switch off: false, nothing loaded.
    EXPECT_FALSE(ensureResourceRegistered(String("texts/de.csv")));
    EXPECT_FALSE(registry.hasFile("texts/de.csv"));
    setOnDemandResourceLoading(true);
    EXPECT_TRUE(ensureResourceRegistered(String("texts/de.csv")));
    EXPECT_TRUE(registry.hasFile("texts/de.csv"));
    EXPECT_NE(registry.getSection("texts/de.csv"), nullptr);
    EXPECT_FALSE(ensureResourceRegistered(String("texts/missing.csv")));
    EXPECT_FALSE(registry.hasFile("texts/missing.csv"));
}

TEST_F(StartupCheckTest, DeviceCheckMarkerIsRemovedWhenPresent) {
    deleteDeviceCheckMarker();
    writeKeychainEntry(String(lt::kDeviceCheckMarker), String(lt::kDeviceCheckMarkerValue));
    EXPECT_TRUE(keychainHasItem(String(lt::kDeviceCheckMarker)));
    deleteDeviceCheckMarker();
    EXPECT_FALSE(keychainHasItem(String(lt::kDeviceCheckMarker)));
}

class RecordingOptions : public IDebugOptions {
public:
    bool isEnabled() const override { return enabled; }
    void reset() override { ++resets; }
    bool enabled = false;
    int resets = 0;
};

TEST_F(StartupCheckTest, DebugOptionsResetOnlyWhenEnabledAndAsked) {
    RecordingOptions options;
    writeKeychainEntry(String(lt::kDebugResetKey), String(lt::kDebugResetValue));
    resetDebugOptionsIfRequested(&options);
    EXPECT_EQ(options.resets, 0);
    options.enabled = true;
    resetDebugOptionsIfRequested(&options);
    EXPECT_EQ(options.resets, 1);
    writeKeychainEntry(String(lt::kDebugResetKey), String("no"));
    resetDebugOptionsIfRequested(&options);
    EXPECT_EQ(options.resets, 1);
    resetDebugOptionsIfRequested(nullptr);
}

TEST_F(StartupCheckTest, FreshStartFlagUsesUpItsKeychainEntry) {
    deleteKeychainEntry(String(lt::kFreshStartKey));
    noteDeveloperFreshStart();
    EXPECT_TRUE(isFreshStartFlagSet());
    writeKeychainEntry(String(lt::kFreshStartKey), String("1"));
    noteDeveloperFreshStart();
    EXPECT_FALSE(isFreshStartFlagSet());
    EXPECT_FALSE(keychainEntryExists(String(lt::kFreshStartKey)));
}

TEST_F(StartupCheckTest, DeveloperFirstStartWritesFlagBOnlyWithAMarkerOrTheServerEntryFlag) {
    struct Case {
        bool markerA;
        bool serverEntryFlag;
        bool flagB;
    };
    const Case cases[] = {{false, false, false}, {true, false, true}, {false, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.markerA) + std::to_string(c.serverEntryFlag));
        keychain.clear();
        std::filesystem::remove_all(str(cacheMarkerPath(cacheMarkerAName())));
        if (c.markerA) {
            createCacheMarker(cacheMarkerAName());
        }
        recordDeveloperFirstStart(c.serverEntryFlag);
        EXPECT_TRUE(isFirstStartFlagSet());
        EXPECT_EQ(isKeychainFlagBSet(), c.flagB);
    }
    // Once the first start is recorded nothing more is written.
    keychain.clear();
    setFirstStartFlag();
    createCacheMarker(cacheMarkerAName());
    recordDeveloperFirstStart(true);
    EXPECT_FALSE(isKeychainFlagBSet());
}

TEST_F(StartupCheckTest, DeveloperStartFlagFollowsMarkerCAndTheFreshStartFlag) {
    struct Case {
        bool markerC;
        bool fresh;
        bool startFlag;
        int resets;
        bool markSeen;
    };
    const Case cases[] = {
        {false, true, true, 0, false},
        {false, false, true, 0, false},
        {true, false, true, 0, true},
        {true, true, false, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.markerC) + std::to_string(c.fresh));
        std::filesystem::remove_all(str(cacheMarkerPath(cacheMarkerCName())));
        if (c.markerC) {
            createCacheMarker(cacheMarkerCName());
        }
        writeKeychainEntry(String(lt::kDebugResetKey), String(lt::kDebugResetValue));
        setFreshStartFlag(c.fresh);
        struct SeenOptions : RecordingOptions {
            void markStartMarkerSeen() override { seen = true; }
            bool seen = false;
        } options;
        options.enabled = true;
        EXPECT_EQ(resolveDeveloperStartFlag(&options), c.startFlag);
        EXPECT_FALSE(isFreshStartFlagSet());
        EXPECT_EQ(options.resets, c.resets);
        EXPECT_EQ(options.seen, c.markSeen);
    }
}

TEST_F(StartupCheckTest, DeviceCheck) {
    struct Case {
        const char* model;
        int64_t memory;
        const char* renderer;
        int deviceResult;
        int memoryResult;
        bool low;
    };
    // The fixture's threshold is 2048 MiB, its device patterns Phone1[0-9] and an invalid one, its
    // renderer pattern .*swiftshader.*.
    const Case cases[] = {
        {"Phone12", 4096, "gl", DeviceCheckOwner::kLow, DeviceCheckOwner::kCapable, true},
        {"Phone12x", 4096, "gl", DeviceCheckOwner::kCapable, DeviceCheckOwner::kCapable, false},
        {"Phone9", 1024, "gl", DeviceCheckOwner::kCapable, DeviceCheckOwner::kLow, true},
        {"Tablet(", 0, "vulkan swiftshader", DeviceCheckOwner::kLow, DeviceCheckOwner::kUnknown, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        setLowCapabilityDevice(false);
        device.setModelIdentifier(c.model);
        device.setMemoryMiB(c.memory);
        device.setRendererName(c.renderer);
        writeKeychainEntry(String(lt::kDeviceCheckMarker), String(lt::kDeviceCheckMarkerValue));
        DeviceCheckOwner owner;
        runDeviceCheck(owner);
        EXPECT_TRUE(owner.done);
        EXPECT_EQ(owner.deviceResult, c.deviceResult);
        EXPECT_EQ(owner.memoryResult, c.memoryResult);
        EXPECT_EQ(isLowCapabilityDevice(), c.low);
        EXPECT_FALSE(keychainHasItem(String(lt::kDeviceCheckMarker)));
        // The private table never enters the registry.
        EXPECT_EQ(DataTables::getTable(9), nullptr);
    }
    // A finished check does not run again.
    DeviceCheckOwner owner;
    owner.done = true;
    const int reads = device.modelReads();
    runDeviceCheck(owner);
    EXPECT_EQ(device.modelReads(), reads);
}

TEST_F(StartupCheckTest, DeviceCheckWithTheDefaultThresholdAndNoPatterns) {
    TempDir dir;
    std::string table = readFile(languageFixture() + "/data/table09.csv");
    for (const char* row : {"MinimumMemoryMiB", "DeviceModelPatterns", "RendererPatterns"}) {
        table.replace(table.find(row), std::string(row).size(), std::string("Unused") + row);
    }
    writeLanguageDataSet(dir, {{"data/table09.csv", table}});
    useDataSet(dir.path());
    device.setMemoryMiB(1024);
    device.setModelIdentifier("Phone12");
    DeviceCheckOwner owner;
    runDeviceCheck(owner);
    EXPECT_EQ(owner.deviceResult, DeviceCheckOwner::kCapable);
    EXPECT_EQ(owner.memoryResult, DeviceCheckOwner::kLow);
    EXPECT_TRUE(isLowCapabilityDevice());
}

TEST(PatternTest, PatternsMatchTheWholeText) {
    EXPECT_TRUE(matchesWholeText(String("Phone1[0-9]"), String("Phone12")));
    EXPECT_FALSE(matchesWholeText(String("Phone1"), String("Phone12")));
    EXPECT_FALSE(matchesWholeText(String("Tablet("), String("Tablet(")));
    EXPECT_FALSE(matchesWholeText(String(".*"), String(std::string(300, 'a').c_str())));
    EXPECT_TRUE(matchesWholeText(String(""), String("")));
}

} // namespace
} // namespace ql::test
