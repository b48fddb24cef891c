// The popup that shows a group before the player joins it, from the sample clips: what the group's details
// make it show, the details it lets go, the group state handing it the details, and its buttons.

#include "screens/messages/GroupJoinPopup.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "GroupMembership.h"
#include "HomePressFixture.h"
#include "LogCapture.h"
#include "MemoryTexts.h"
#include "PopupTestSupport.h"
#include "app/GroupRecords.h"
#include "app/GroupState.h"
#include "net/CatalogueMessage.h"
#include "net/CatalogueRecords.h"
#include "ui/Button.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/PopupParts.h"
#include "ui/TextField.h"

namespace ql {
namespace {

namespace gj = group_join_popup;

std::string textOf(MovieClip* clip, const char* name) {
    TextField* field = clip != nullptr ? clip->findTextField(name) : nullptr;
    return field != nullptr ? std::string(field->getText().c_str()) : std::string("<none>");
}

// A group's details: the group's id, name and member count.
std::unique_ptr<GroupInfoRecord> details(const LongId& id, int32_t memberCount, const char* name = "Alpha") {
    FieldRecord entry(records::kGroupEntry);
    entry.setId("id", id);
    entry.setText("name", String(name));
    entry.setNumber("value2", memberCount);
    auto info = std::make_unique<GroupInfoRecord>();
    info->setGroupRecord(std::move(entry));
    return info;
}

class GroupJoinPopupTest : public test::PopupStage<test::WithScreensKinds<HomePressFixture>> {
protected:
    void SetUp() override {
        PopupStage::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        texts = test::memoryTexts({{gj::kFullTitleKey, "Group full"},
                                   {gj::kFullTextKey, "<NAME> has no free place."},
                                   {gj::kFullButtonKey, "OK"},
                                   {gj::kTitleKey, "Join the group?"},
                                   {gj::kTextKey, "Have a look."},
                                   {gj::kJoinButtonKey, "Join"},
                                   {gj::kCancelButtonKey, "Cancel"}});
    }
    void TearDown() override {
        texts.reset();
        GroupState::deleteInstance();
        PopupStage::TearDown();
    }
    static bool closing(const Popup& popup) { return popup.isClosing() || popup.isClosed(); }
    static bool shown(const DisplayObject* object) { return object != nullptr && object->isVisible(); }

    const LongId group{8, 5};
    std::unique_ptr<test::MemoryTexts> texts;
};

// Until the details come nothing is offered; a group of fewer than 30 members offers both buttons and the
// join details, a full one only its first button, moved to the middle, and names the group in its text.
TEST_F(GroupJoinPopupTest, TheDetailsOfItsGroupDecideWhatItOffers) {
    const struct {
        const char* what;
        int32_t members;
        GroupJoinPopup::State state;
        bool second;
        const char* title;
        const char* description;
        const char* firstLabel;
    } cases[] = {
        {"room for one more", 29, GroupJoinPopup::kOpen, true, "Join the group?", "Have a look.", "Join"},
        {"just full", 30, GroupJoinPopup::kFull, false, "Group full", "Alpha has no free place.", "OK"},
        {"over full", 31, GroupJoinPopup::kFull, false, "Group full", "Alpha has no free place.", "OK"},
    };
    for (const auto& c : cases) {
        auto* popup = show<GroupJoinPopup>(group);
        MovieClip* clip = popup->getClip();
        ASSERT_NE(clip, nullptr) << c.what;
        EXPECT_EQ(popup->getPopupKind(), 33);
        ASSERT_NE(popup->firstButton(), nullptr);
        ASSERT_NE(popup->secondButton(), nullptr);
        EXPECT_FALSE(shown(popup->firstButton()) || shown(popup->secondButton()) || shown(clip->getChildByName(gj::kDetails)))
            << c.what << ": nothing before the details";
        const float secondX = popup->secondButton()->getX();

        popup->showGroupInfo(details(group, c.members));
        EXPECT_EQ(popup->state(), c.state) << c.what;
        EXPECT_TRUE(shown(popup->firstButton())) << c.what;
        EXPECT_EQ(shown(popup->secondButton()), c.second) << c.what;
        EXPECT_EQ(shown(clip->getChildByName(gj::kDetails)), c.second) << c.what;
        EXPECT_EQ(textOf(popup->firstButton()->getDisplayClip(), "label"), c.firstLabel) << c.what;
        if (c.second) {
            EXPECT_EQ(textOf(popup->secondButton()->getDisplayClip(), "label"), "Cancel") << c.what;
            EXPECT_EQ(popup->secondButton()->getX(), secondX) << c.what;
        } else {
            EXPECT_EQ(popup->firstButton()->getX(), 0.0f) << c.what;
        }
        EXPECT_EQ(textOf(clip, "title"), c.title) << c.what;
        EXPECT_EQ(textOf(clip, gj::kDescription), c.description) << c.what;
        popups->closePopupOfKind(GroupJoinPopup::kKind);
        popups->update(1.0f);
    }
}

// Details of another group, details without a group, and any details once it holds some are let go.
TEST_F(GroupJoinPopupTest, ItKeepsOnlyTheFirstDetailsOfItsOwnGroup) {
    auto* popup = show<GroupJoinPopup>(group);
    popup->showGroupInfo(details(LongId(8, 6), 3));
    popup->showGroupInfo(std::make_unique<GroupInfoRecord>());
    popup->showGroupInfo(nullptr);
    EXPECT_EQ(popup->record(), nullptr);
    EXPECT_EQ(popup->state(), GroupJoinPopup::kWaiting);
    popup->showGroupInfo(details(group, 3, "Alpha"));
    const GroupInfoRecord* kept = popup->record();
    ASSERT_NE(kept, nullptr);
    popup->showGroupInfo(details(group, 40, "Beta"));
    EXPECT_EQ(popup->record(), kept);
    EXPECT_EQ(popup->state(), GroupJoinPopup::kOpen);
}

// The group state hands another group's details (24301 without the own-group flag) to the open popup.
TEST_F(GroupJoinPopupTest, TheGroupStateHandsItTheDetailsOfAnotherGroup) {
    auto* popup = show<GroupJoinPopup>(group);
    for (const bool own : {true, false}) {
        auto message = makeCatalogueMessage(24301);
        message->fields().setNumber("ownGroup", own ? 1 : 0);
        FieldRecord& entry = message->fields().record("profile").record("entry");
        entry.setId("id", group);
        entry.setNumber("value2", 12);
        MessagePtr taken(message.release());
        EXPECT_EQ(GroupState::getInstance().handleMessage(taken), 1);
        EXPECT_EQ(popup->record() != nullptr, !own) << own;
    }
    EXPECT_EQ(popup->state(), GroupJoinPopup::kOpen);
}

// Every button closes the popup; the first joins the group while it has room (a player in another group is
// asked first), and only then. Tapped on the stage.
TEST_F(GroupJoinPopupTest, TheFirstButtonJoinsAGroupWithRoomAndEveryButtonCloses) {
    test::enterGroup(GroupState::getInstance(), LongId(8, 1));
    const struct {
        int32_t members;
        bool first;
        bool asks;
    } cases[] = {{12, true, true}, {12, false, false}, {30, true, false}};
    for (const auto& c : cases) {
        auto shown = std::make_unique<GroupJoinPopup>(group);
        GroupJoinPopup* popup = shown.get();
        ASSERT_TRUE(popups->showPopup(std::move(shown), true)); // in the middle of the screen
        popup->showGroupInfo(details(group, c.members));
        settle();
        Button* button = c.first ? popup->firstButton() : popup->secondButton();
        ASSERT_NE(button, nullptr);
        tap(*button);
        // A popup that closes at once is deleted by the tap: it is only read while the manager still holds it.
        bool stillOpen = false;
        for (int i = 0; i < popups->getPopupCount(); ++i) {
            stillOpen = stillOpen || (popups->getPopupAt(i) == popup && !closing(*popup));
        }
        EXPECT_FALSE(stillOpen) << c.members << c.first;
        bool asked = false;
        for (int i = 0; i < popups->getPopupCount(); ++i) {
            asked = asked || dynamic_cast<QuestionPopup*>(popups->getPopupAt(i)) != nullptr;
        }
        EXPECT_EQ(asked, c.asks) << c.members << c.first;
        while (popups->getPopupCount() > 0) {
            popups->getPopupAt(0)->close();
            popups->update(1.0f);
        }
    }
}

// Made by name for its openers: the kind is shared with the request panel.
TEST_F(GroupJoinPopupTest, ItIsHeldByNameOnTheSharedKind) {
    const PopupKindRegistry& registry = PopupKindRegistry::instance();
    EXPECT_TRUE(registry.holdsClass<GroupJoinPopup>(GroupJoinPopup::kKind));
    EXPECT_EQ(registry.findKind(String("group_join")), GroupJoinPopup::kKind);
    EXPECT_GE(test::errorsDuring([&] { EXPECT_EQ(registry.create(GroupJoinPopup::kKind), nullptr); }), 1);
}

} // namespace
} // namespace ql
