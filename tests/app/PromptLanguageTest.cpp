// The account prompt's language before the game's tables exist: the stored choice, the device's, or the
// default, each only when the start-up language file enables it.
#include <gtest/gtest.h>

#include "CsvTestSupport.h"
#include "LanguageTestSupport.h"
#include "data/LanguageSettingsTexts.h"
#include "app/AccountPromptMode.h"
#include "data/ResourceRegistry.h"

namespace ql::test {
namespace {

class PromptLanguageTest : public LanguageTest {};

TEST_F(PromptLanguageTest, StoredThenDeviceThenDefault) {
    const struct {
        const char* stored; // null: nothing stored
        const char* device;
        const char* expected;
    } cases[] = {
        {"DE", "en", "DE"},   // stored and enabled
        {"JP", "de_AT", "DE"}, // stored but not enabled: the device's
        {nullptr, "de", "DE"},
        {nullptr, "ja", "EN"}, // the device's is not enabled either: the default
        {"XX", "", "EN"},
    };
    for (const auto& c : cases) {
        if (c.stored != nullptr) {
            storeLanguageSetting(String(c.stored));
        } else {
            keychain.remove(language_texts::kLanguageSettingKey);
        }
        device.setPreferredLanguage(c.device);
        EXPECT_EQ(str(promptLanguage()), c.expected) << (c.stored != nullptr ? c.stored : "-") << " " << c.device;
    }
}

TEST_F(PromptLanguageTest, ThePromptLoadsItsLanguagesTextsWhenItEnters) {
    storeLanguageSetting(String("DE"));
    ASSERT_FALSE(ResourceRegistry::instance().hasFile("texts/de.csv"));
    AccountPromptMode mode(nullptr);
    mode.enter();
    EXPECT_EQ(str(mode.language()), "DE");
    EXPECT_EQ(str(mode.languageFile()), "texts/de.csv");
    EXPECT_TRUE(ResourceRegistry::instance().hasFile("texts/de.csv"));
    mode.leave();
}

} // namespace
} // namespace ql::test
