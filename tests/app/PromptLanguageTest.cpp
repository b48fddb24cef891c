// The account prompt's language before the game's tables exist: the device's; once the game has started,
// the stored choice (or the device's when none is stored) when the start-up language file enables it.
#include <gtest/gtest.h>

#include "CsvTestSupport.h"
#include "LanguageTestSupport.h"
#include "data/LanguageSettingsTexts.h"
#include "app/AccountPromptMode.h"
#include "data/ResourceRegistry.h"
#include "data/StartupChecks.h"

namespace ql::test {
namespace {

class PromptLanguageTest : public LanguageTest {};

TEST_F(PromptLanguageTest, TheDevicesUnlessTheStartedGameHasAStoredOfferedChoice) {
    const struct {
        bool started;
        const char* stored; // null: nothing stored
        const char* device;
        const char* expected;
    } cases[] = {
        {false, "DE", "en", "EN"}, // before the game starts: the device's
        {false, nullptr, "ja", "JP"}, // even when the build does not offer it
        {true, "DE", "en", "DE"},  // stored and offered
        {true, "JP", "de_AT", "DE"}, // stored but not offered: the device's
        {true, nullptr, "de", "DE"},
        {true, nullptr, "ja", "JP"}, // the device's is kept though not offered
        {true, "XX", "", ""},
        {true, nullptr, "", ""},
    };
    for (const auto& c : cases) {
        markGameInstanceStarted(c.started);
        if (c.stored != nullptr) {
            storeLanguageSetting(String(c.stored));
        } else {
            keychain.remove(language_texts::kLanguageSettingKey);
        }
        device.setPreferredLanguage(c.device);
        EXPECT_EQ(str(promptLanguage()), c.expected)
            << c.started << " " << (c.stored != nullptr ? c.stored : "-") << " " << c.device;
    }
    markGameInstanceStarted(false);
}

TEST_F(PromptLanguageTest, ThePromptLoadsItsLanguagesTextsWhenItEnters) {
    markGameInstanceStarted(true);
    storeLanguageSetting(String("DE"));
    ASSERT_FALSE(ResourceRegistry::instance().hasFile("texts/de.csv"));
    AccountPromptMode mode(nullptr);
    mode.enter();
    EXPECT_EQ(str(mode.language()), "DE");
    EXPECT_EQ(str(mode.languageFile()), "texts/de.csv");
    EXPECT_TRUE(ResourceRegistry::instance().hasFile("texts/de.csv"));
    mode.leave();
    markGameInstanceStarted(false);
}

} // namespace
} // namespace ql::test
