/*
 * Checks how a message text is chosen and filled, when the external link is offered, and how the
 * item list owns what it holds. The link tests pass plain functions as the open check, so the
 * answer comes from the test itself; one of them records the URL it is asked about in file
 * globals. The list tests hang one shared_ptr on their items and read its use count, which tells
 * whether an item is still held or has been released.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <vector>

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
    // Keeps the pointer and makes no copy, so the text must outlive the row; the tests pass a
    // literal and named constants.
    const char* name_;
};

bool anyLinkOpens(const ql::String&) {
    return true;
}
bool noLinkOpens(const ql::String&) {
    return false;
}
// Null until recordAskedUrl has run, and from then on a pointer into gAskedUrlText.
const char* gAskedUrl = nullptr;
ql::String gAskedUrlText;
bool recordAskedUrl(const ql::String& url) {
    // The copy comes first: the caller's string may be gone by the time the test looks, so the
    // pointer has to be taken from the global.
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
    // A name changes the key for type 0, while type 1 gives the same key with and without one.
    // Types 7, -1 and 4 fall back to the general key, and for -1 and 4 the name does not turn that
    // into the named key.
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
    // The placeholder stands here twice, so a replacement that stopped after the first hit would
    // leave a <NAME> in the shown text.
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
    // A null row counts as not blocked, and a null check counts as a link that cannot be opened.
    // The blocked rows are paired with a check that says yes, so the row alone causes the refusal.
    const Case cases[] = {
        {&anyLinkOpens, &english, true}, {&anyLinkOpens, nullptr, true},   {&anyLinkOpens, &blockedA, false},
        {&anyLinkOpens, &blockedB, false}, {&noLinkOpens, &english, false}, {nullptr, &english, false},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(ql::isExternalLinkAvailableFor(cases[i].check, cases[i].row), cases[i].offered) << "case " << i;
    }
    // The call has to come before the next line, since it is what sets gAskedUrl.
    ASSERT_TRUE(ql::isExternalLinkAvailableFor(&recordAskedUrl, &english));
    EXPECT_STREQ(gAskedUrl, ql::kExternalLinkUrl);
}

TEST(ModelUtilities, OnlyTheExternalLinkFeatureCanBeSwitchedOff) {
    EXPECT_FALSE(ql::isFeatureAvailable(ql::kExternalLinkFeature, &noLinkOpens));
    EXPECT_TRUE(ql::isFeatureAvailable(0, &noLinkOpens));
    EXPECT_TRUE(ql::isFeatureAvailable(2, &noLinkOpens));
}

namespace {

// An item whose reference is `held` and whose word and values tell it apart.
ql::ListItem itemOf(int32_t word, const std::shared_ptr<int>& held) {
    // Copies the pointer into the item, which adds one to the use count. Word 3 gives the values
    // {3, 30}.
    return ql::ListItem{word, held, {word, word * 10}};
}

std::vector<int32_t> wordsOf(const ql::ItemList& list) {
    std::vector<int32_t> words;
    for (size_t i = 0; i < list.count(); ++i) words.push_back(list.at(i)->word);
    return words;
}

} // namespace

TEST(ItemList, RemovingAnItemDropsItsReferenceAndMovesTheLaterItemsDown) {
    const auto held = std::make_shared<int>(7);
    // Held by pointer so that the list can be destroyed in the middle of the test, while held is
    // still there to be counted.
    auto list = std::make_unique<ql::ItemList>();
    // This address is compared again after three more adds and a removal, so the list must keep
    // its items at fixed places in memory.
    const ql::ListItem* first = &list->add(itemOf(1, held));
    list->add(itemOf(2, held));
    const ql::ListItem* third = &list->add(itemOf(3, held));
    list->add(itemOf(4, held));
    // One for held and one for each of the four items; the temporaries passed to add are gone by
    // now.
    EXPECT_EQ(held.use_count(), 5);

    EXPECT_TRUE(list->removeAt(1));
    EXPECT_EQ(wordsOf(*list), (std::vector<int32_t>{1, 3, 4}));
    EXPECT_EQ(held.use_count(), 4);
    // The items after the removed one are the same objects, only moved down.
    EXPECT_EQ(list->at(0), first);
    EXPECT_EQ(list->at(1), third);
    EXPECT_EQ(list->at(1)->values, (std::vector<int32_t>{3, 30}));

    // Removes by address. After this third must not be read through, and the test does not do so.
    EXPECT_TRUE(list->remove(third));
    EXPECT_EQ(wordsOf(*list), (std::vector<int32_t>{1, 4}));
    EXPECT_EQ(held.use_count(), 3);

    // The list destroyed with items in it releases every reference.
    list.reset();
    EXPECT_EQ(held.use_count(), 1);
}

TEST(ItemList, RemovalsOfNothingLeaveTheListAsItWas) {
    const auto held = std::make_shared<int>(0);
    ql::ItemList list;
    list.add(itemOf(1, held));
    list.add(itemOf(2, held));
    const ql::ListItem stranger = itemOf(2, held); // equal fields, another address
    struct Case {
        const char* what;
        bool removed;
    };
    // The removals run while this table is built, in the order written, since a braced list is
    // evaluated from left to right. The loop below reads the stored answers.
    const Case cases[] = {
        {"index past the end", list.removeAt(2)},
        {"huge index", list.removeAt(static_cast<size_t>(-1))},
        {"null", list.remove(nullptr)},
        {"an item the list does not hold", list.remove(&stranger)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(c.removed);
    }
    EXPECT_EQ(wordsOf(list), (std::vector<int32_t>{1, 2}));
    // Reading one past the end gives null.
    EXPECT_EQ(list.at(2), nullptr);
    // held, the two listed items and stranger make four, so the failed removals released nothing.
    EXPECT_EQ(held.use_count(), 4);
}
