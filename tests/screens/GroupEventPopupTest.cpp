// The group event popup (kind 50): the group results (24333) that open and close it through the popup kind
// registry, its clip and title, and its close button tapped on the stage.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "HomePressFixture.h"
#include "PopupTestSupport.h"
#include "app/GroupEntryLists.h"
#include "net/CatalogueMessage.h"
#include "screens/messages/GroupEventPopup.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/TextField.h"

namespace ql {
namespace {

class GroupEventPopupTest : public test::PopupStage<test::WithScreensKinds<HomePressFixture>> {
protected:
    void SetUp() override {
        PopupStage::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        GroupEntryLists::instance().reset();
        texts = test::memoryTexts({{group_event_popup::kTitleKey, "Tonight's event"}});
    }
    void TearDown() override {
        texts.reset();
        GroupEntryLists::instance().reset();
        PopupStage::TearDown();
    }
    // A 24333 of the code as the connection hands it over (encoded, then decoded from its bytes), given to
    // the group lists.
    void result(int32_t code) {
        auto built = makeCatalogueMessage(group_entries::kGroupResultType);
        built->fields().setNumber("code", code);
        built->encode();
        auto received = makeCatalogueMessage(group_entries::kGroupResultType);
        received->setBody(built->stream().getData(), built->stream().getLength());
        ASSERT_TRUE(received->decode());
        MessagePtr message(received.release());
        EXPECT_EQ(GroupEntryLists::instance().handleMessage(message), 1);
    }
    GroupEventPopup* openPopup() const {
        return queryPopupInterface<GroupEventPopup>(popups->findPopupByType(group_event_popup::kKind));
    }

    std::unique_ptr<test::MemoryTexts> texts;
};

// Code 114 opens the popup once, made by kind from its clip with the localized title and shown over its
// dimming backing (a second 114 while it is open opens no other and shows no notice); code 113 shows its
// notice and closes the popup.
TEST_F(GroupEventPopupTest, GroupResultsOpenAndCloseThePopup) {
    EXPECT_TRUE(PopupKindRegistry::instance().holdsClass<GroupEventPopup>(group_event_popup::kKind));
    result(group_entries::kOpensRequestPopupCode);
    GroupEventPopup* open = openPopup();
    ASSERT_NE(open, nullptr);
    ASSERT_NE(open->backing(), nullptr) << "shown with its dimming backing";
    EXPECT_EQ(open->getChildAt(0), open->backing()) << "behind everything the popup shows";
    EXPECT_EQ(std::string(open->title().c_str()), "Tonight's event");
    ASSERT_NE(open->content(), nullptr);
    TextField* title = open->content()->getClip()->findTextField("title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(std::string(title->getText().c_str()), "Tonight's event");
    const int count = popups->getPopupCount();
    result(group_entries::kOpensRequestPopupCode);
    EXPECT_EQ(popups->getPopupCount(), count);
    EXPECT_EQ(openPopup(), open);
    EXPECT_TRUE(GroupEntryLists::instance().lastResultNotice().isEmpty());

    result(group_entries::kClosesEventPopupCode);
    EXPECT_FALSE(GroupEntryLists::instance().lastResultNotice().isEmpty());
    EXPECT_EQ(popups->findPopupByType(group_event_popup::kKind), nullptr);
    EXPECT_TRUE(test::closingOrGone(*popups, open));
}

// A code 113 with no popup open only shows its notice; the popup's close button, tapped, closes it.
TEST_F(GroupEventPopupTest, TheCloseButtonTappedClosesThePopup) {
    result(group_entries::kClosesEventPopupCode);
    EXPECT_FALSE(GroupEntryLists::instance().lastResultNotice().isEmpty());
    EXPECT_EQ(popups->findPopupByType(group_event_popup::kKind), nullptr);

    result(group_entries::kOpensRequestPopupCode);
    GroupEventPopup* open = openPopup();
    ASSERT_NE(open, nullptr);
    settle();
    ASSERT_NE(open->closeButton(), nullptr);
    tap(*open->closeButton());
    frames(2);
    EXPECT_TRUE(test::closingOrGone(*popups, open));
}

} // namespace
} // namespace ql
