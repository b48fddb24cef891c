#include <gtest/gtest.h>

#include <iterator>

#include "../ui/UiTestTexts.h"
#include "data/GameData.h"
#include "models/ModelUtilities.h"

namespace {

// A detached data row that only answers its name.
class NamedRow : public ql::GameData {
public:
    explicit NamedRow(const char* name) : ql::GameData(nullptr), name_(name) {}
    ql::String getNameString() const override { return ql::String(name_); }

private:
    const char* name_;
};

bool anyLinkOpens(const ql::String&) {
    return true;
}
bool noLinkOpens(const ql::String&) {
    return false;
}
const char* gAskedUrl = nullptr;
ql::String gAskedUrlText;
bool recordAskedUrl(const ql::String& url) {
    gAskedUrlText = url;
    gAskedUrl = gAskedUrlText.c_str();
    return true;
}

} // namespace

TEST(ModelUtilities, EveryMessageTypeHasItsKeyAndOtherTypesTheGeneralOne) {
    struct Case {
        int type;
        bool named;
        const char* key;
    };
    const Case cases[] = {
        {0, false, ql::kTypeMessageKey},  {0, true, ql::kTypeMessageNamedKey}, {1, false, ql::kTypeMessage1Key},
        {1, true, ql::kTypeMessage1Key},  {2, false, ql::kTypeMessage2Key},    {3, true, ql::kTypeMessage3Key},
        {7, false, ql::kTypeMessageKey},  {-1, true, ql::kTypeMessageKey},     {4, true, ql::kTypeMessageKey},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(ql::messageKeyForType(c.type, c.named), c.key) << "type " << c.type << " named " << c.named;
    }
}

TEST(ModelUtilities, AMessageNamesItsSenderAndAnEmptySenderTakesTheUnnamedText) {
    ql::test::ScopedTestTexts texts;
    texts.set(ql::kTypeMessageKey, "Something new.");
    texts.set(ql::kTypeMessageNamedKey, "<NAME> has news for <NAME>.");
    texts.set(ql::kTypeMessage1Key, "<NAME> sent a gift.");
    EXPECT_STREQ(ql::messageForType(0, ql::String("Ana")).c_str(), "Ana has news for Ana.");
    EXPECT_STREQ(ql::messageForType(0, ql::String()).c_str(), "Something new.");
    EXPECT_STREQ(ql::messageForType(1, ql::String("Bo")).c_str(), "Bo sent a gift.");
    // A type whose text has no placeholder shows it as it is.
    EXPECT_STREQ(ql::messageForType(9, ql::String("Bo")).c_str(), "Something new.");
}

TEST(ModelUtilities, TheCommunityLinkNeedsAnOpenableLinkAndARowThatIsNotBlocked) {
    const NamedRow english("EN");
    const NamedRow blockedA(ql::kExternalLinkBlockedRowA);
    const NamedRow blockedB(ql::kExternalLinkBlockedRowB);
    struct Case {
        ql::UrlOpenCheck check;
        const ql::GameData* row;
        bool offered;
    };
    const Case cases[] = {
        {&anyLinkOpens, &english, true}, {&anyLinkOpens, nullptr, true},   {&anyLinkOpens, &blockedA, false},
        {&anyLinkOpens, &blockedB, false}, {&noLinkOpens, &english, false}, {nullptr, &english, false},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(ql::isExternalLinkAvailableFor(cases[i].check, cases[i].row), cases[i].offered) << "case " << i;
    }
    ASSERT_TRUE(ql::isExternalLinkAvailableFor(&recordAskedUrl, &english));
    EXPECT_STREQ(gAskedUrl, ql::kExternalLinkUrl);
}

TEST(ModelUtilities, OnlyTheExternalLinkFeatureCanBeSwitchedOff) {
    EXPECT_FALSE(ql::isFeatureAvailable(ql::kExternalLinkFeature, &noLinkOpens));
    EXPECT_TRUE(ql::isFeatureAvailable(0, &noLinkOpens));
    EXPECT_TRUE(ql::isFeatureAvailable(2, &noLinkOpens));
}
