#include "app/StreamCards.h"

#include <gtest/gtest.h>

#include <memory>

#include <map>
#include <typeinfo>

#include "AppFixtures.h"
#include "GroupBannerMessages.h"
#include "CurrentHome.h"
#include "MemoryTexts.h"
#include "TestSupport.h"
#include "TestPopupManager.h"
#include "app/ChatPanels.h"
#include "app/ElapsedSecondsCounter.h"
#include "app/HomeUiContext.h"
#include "app/TeamRoom.h"
#include "core/LocalizedText.h"
#include "data/CsvRow.h"
#include "data/CsvTable.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/ResourceRegistry.h"
#include "data/rows/DataTable09.h"
#include "data/rows/Table15Data.h"
#include "data/rows/Table48Data.h"
#include "files/VirtualFileSystem.h"
#include "home/HomeModel.h"
#include "home/PayloadRecords.h"
#include "net/CatalogueRecords.h"
#include "net/EmbeddedHomeRecord.h"
#include "port/keychain/MemoryKeychain.h"
#include "text/Font.h"
#include "text/GlyphCache.h"
#include "ui/AvatarView.h"
#include "ui/Button.h"
#include "ui/ClipFile.h"
#include "ui/ClipSlot.h"
#include "ui/ClipWidget.h"
#include "ui/MovieClip.h"
#include "ui/PagedPopup.h"
#include "ui/PartsAnimator.h"
#include "ui/PopupManager.h"
#include "ui/TextField.h"
#include "ui/WidgetScreens.h"

namespace ql {
namespace stream_cards_test {

constexpr char kClipFile[] = "ui/main.qc";
const LongId kBo(7, 2);

FieldRecord entry(int32_t type, int32_t idLow, int64_t age = 0, const char* text = "hi") {
    std::optional<FieldRecord> made = createStreamEntry(type);
    EXPECT_TRUE(made.has_value());
    FieldRecord& base = made->record("base");
    base.setId("firstId", LongId(1, idLow));
    base.setId("secondId", kBo);
    base.setNumber("value2", age);
    base.setText("text", String("Bo"));
    if (type == 2) {
        made->setText("text2", String(text));
    }
    return std::move(*made);
}

int32_t quickRow(const char* name) {
    const GameData* row = DataTables::getTable(40)->findByNameSilent(String(name));
    EXPECT_NE(row, nullptr) << name;
    return row != nullptr ? row->getGlobalId() : 0;
}

FieldRecord quick(const char* rowName, int32_t idLow = 5) {
    FieldRecord made = entry(8, idLow);
    made.setNumber("row", quickRow(rowName));
    return made;
}

String fieldText(const StreamCard& card, const char* name) {
    const auto* field = card.clip() != nullptr ? dynamic_cast<const TextField*>(card.clip()->getChildByName(name)) : nullptr;
    return field != nullptr ? field->getText() : String("<no field>");
}

// The texts the cards look up, in one language.
const std::map<std::string, String>& cardTexts() {
    static const std::map<std::string, String> texts{
        {"TID_TIME_UNIT_DAY", String("d")},        {"TID_TIME_UNIT_HOUR", String("h")},
        {"TID_TIME_UNIT_MINUTE", String("min")},   {"TID_TIME_UNIT_SECOND", String("s")},
        {"TID_TIME_ONE_VALUE", String("<A>")},     {"TID_TIME_TWO_VALUES", String("<A>+<B>")},
        {"TID_STREAM_AGE", String("<TIME> ago")},  {"greetings", String("Hello all")},
        {"ready?", String("Ready?")},              {"TID_STREAM_EVENT_3", String("<SENDER> promoted <TARGET>")},
        {"TID_STREAM_JOIN_ACCEPTED", String("accepted by <NAME>")},
        {"TID_STREAM_INVITE_1", String("come in")}, {"TID_STREAM_INVITE_IN_ROOM", String("in a room")},
        {"TID_STREAM_JOIN_NOT_ALLOWED", String("not allowed")}, {"TID_STREAM_REWARD_ITEM_0", String("a map")},
        {"TID_STREAM_REWARD_ITEM_5", String("a pass")},         {"TID_MAP_MEADOW_CACHED", String("Meadow")},
        {"TID_STREAM_REWARD_MARKER", String("new!")},           {"TID_ROLE_ELDER", String("Elder")},
        {"TID_STREAM_SENDER_SELF", String("Me")}};
    return texts;
}

class StreamCardsTest : public test::AppSampleContentTest {
protected:
    void SetUp() override {
        registerClipFileKind();
        VirtualFileSystem::instance()->setPrimary(test::sourcePath("content"));
        ASSERT_TRUE(ResourceRegistry::instance().hasFile(kClipFile) || loadResourceFileNow(kClipFile));
        createElapsedSecondsCounter();
        texts = std::make_unique<test::MemoryTexts>();
        texts->texts = cardTexts();
    }
    void TearDown() override {
        texts.reset();
        HomeUiContext::deleteInstance();
        PopupManager::destroyInstance();
        destroyElapsedSecondsCounter();
        unloadResource(kClipFile);
    }
    std::unique_ptr<test::MemoryTexts> texts;
};

// Each entry type (and each kind of a quick message's row) gets its card class with its own export and
// texts; unlisted types and kinds, and a quick message without its row, get none.
TEST_F(StreamCardsTest, TheEntryTypePicksTheCardClassAndItsExport) {
    FieldRecord notice = entry(4, 2);
    notice.setNumber("value3", 1);
    FieldRecord plainNotice = entry(4, 2);
    plainNotice.setNumber("value3", 2);
    FieldRecord invite = entry(77, 3);
    invite.setNumber("value3", 1);
    FieldRecord request = entry(3, 4);
    request.setNumber("value3", 1);
    FieldRecord rowless = entry(8, 6);
    const struct {
        const char* what;
        FieldRecord record;
        bool roomList;
        const std::type_info* cardClass; // null: no card
        const char* exportName;
    } cases[] = {
        {"chat text", entry(2, 1), false, &typeid(ChatTextCard), "stream_chat_other"},
        {"chat text in the room", entry(2, 1), true, &typeid(ChatTextCard), "stream_room_chat_other"},
        {"row text", entry(6, 1), false, &typeid(ChatTextCard), "stream_chat_other"},
        {"join request", std::move(request), false, &typeid(JoinRequestCard), "stream_join_request"},
        {"notice with its own layout", std::move(notice), false, &typeid(EventNoticeCard), "stream_notice_marked"},
        {"plain notice", std::move(plainNotice), false, &typeid(EventNoticeCard), "stream_notice"},
        {"kind 0", quick("quick_greet"), false, &typeid(ChatTextCard), "stream_chat_other"},
        {"kind 5", quick("quick_cheer"), false, &typeid(ChatTextCard), "stream_chat_other"},
        {"kind 6", quick("quick_wave"), true, &typeid(ChatTextCard), "stream_room_chat_other"},
        {"kind 1", quick("notice_a"), false, &typeid(CharacterEventCard), "stream_character_other"},
        {"kind 2", quick("notice_b"), false, &typeid(RewardEventCard), "stream_reward_other"},
        {"kind 4", quick("quick_map"), false, &typeid(RewardEventCard), "stream_reward_other"},
        {"kind 3", quick("quick_hello"), false, &typeid(AnimatedEventCard), "stream_animated_other"},
        {"kind 8", quick("quick_item"), false, &typeid(AnimatedEventCard), "stream_animated_other"},
        {"kind 7", quick("quick_ask"), false, &typeid(ConfirmEventCard), "stream_confirm_other"},
        {"invitation", std::move(invite), false, &typeid(InviteCard), "stream_invite"},
        {"kind 9", quick("quick_unlisted"), false, nullptr, ""},
        {"quick message without its row", std::move(rowless), false, nullptr, ""},
        {"type 5", entry(5, 7), false, nullptr, ""},
    };
    for (const auto& c : cases) {
        std::unique_ptr<StreamCard> card = createStreamCard(c.record, c.roomList);
        if (c.cardClass == nullptr) {
            EXPECT_EQ(card, nullptr) << c.what;
            continue;
        }
        ASSERT_NE(card, nullptr) << c.what;
        EXPECT_EQ(typeid(*card), *c.cardClass) << c.what;
        card->setEntry(c.record);
        EXPECT_EQ(card->exportName(), c.exportName) << c.what;
        EXPECT_NE(card->clip(), nullptr) << c.what << ": the sample clip file has the export";
        EXPECT_EQ(card->getAlpha(), 0.0f) << c.what << ": a new card starts hidden";
    }
}

// What each card shows: the chat text with its merged texts, a row's text, the notice's code text with the
// target's and sender's names, the handled request's result, the invitation's numbered text.
TEST_F(StreamCardsTest, EachCardShowsItsEntrysTexts) {
    ChatTextCard chat(false);
    chat.setEntry(entry(2, 1, 0, "hello"));
    chat.mergeEntry(entry(2, 2, 0, "again"));
    EXPECT_EQ(chat.text(), "hello\nagain");
    EXPECT_EQ(chat.getQuotedText(), "hello\nagain");
    EXPECT_EQ(chat.getEntryCount(), 2);
    EXPECT_EQ(fieldText(chat, "text"), "hello\nagain");

    ChatTextCard quickText(false);
    quickText.setEntry(quick("quick_greet"));
    EXPECT_EQ(quickText.text(), "Hello all");

    FieldRecord notice = entry(4, 3);
    notice.setNumber("value3", 3);
    EventNoticeCard noticeCard;
    noticeCard.setEntry(notice);
    EXPECT_EQ(noticeCard.text(), "Bo promoted <TARGET>") << "the sender's name; no target name: its token stays";
    EXPECT_EQ(fieldText(noticeCard, "notice"), noticeCard.text());

    FieldRecord accepted = entry(3, 4);
    accepted.setNumber("value3", 2);
    accepted.setText("text3", String("Cleo"));
    JoinRequestCard handled;
    handled.setEntry(accepted);
    EXPECT_EQ(handled.exportName(), "stream_join_accepted");
    EXPECT_EQ(handled.resultText(), "accepted by Cleo");
    EXPECT_EQ(fieldText(handled, "result"), handled.resultText());
    EXPECT_EQ(handled.acceptButton(), nullptr) << "a handled request has no buttons";

    FieldRecord invite = entry(77, 5);
    invite.setNumber("value3", 1);
    InviteCard inviteCard;
    inviteCard.setEntry(invite);
    EXPECT_EQ(inviteCard.text(), "come in");
    EXPECT_EQ(fieldText(inviteCard, "invite"), "come in");
    EXPECT_EQ(inviteCard.senderText(), "Bo") << "every entry type names its sender";
    EXPECT_EQ(fieldText(inviteCard, "sender"), "Bo");
    EXPECT_NE(inviteCard.joinButton(), nullptr);
}

// The age text: nothing under a minute, then the two largest units of the whole minutes.
TEST_F(StreamCardsTest, TheAgeTextShowsTheTwoLargestUnits) {
    const struct {
        int64_t seconds;
        bool withSeconds;
        const char* text;
    } cases[] = {
        {59, true, ""},         {60, false, "1min"},        {61, true, "1min+1s"},    {61, false, "1min"},
        {3600, false, "1h"},    {3700, false, "1h+1min"},   {86400, false, "1d"},     {90000, false, "1d+1h"},
        {90061, true, "1d+1h"}, {-5, true, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatElapsedTime(c.seconds, c.withSeconds), c.text) << c.seconds;
    }
    for (const int64_t age : {59, 60}) {
        ChatTextCard card(false);
        card.setEntry(entry(2, 1, age));
        card.update(0.0f);
        EXPECT_EQ(card.timeText(), age < 60 ? "" : "1min ago") << age;
    }
}

// The card fades and scales in over 0.5 s; a withdrawn entry's card goes back to alpha 0 once the
// appear value is 0.1 or below, while its scale keeps shrinking to 0.
TEST_F(StreamCardsTest, CardsFadeInAndAWithdrawnOneFadesOut) {
    ChatTextCard card(false);
    card.setEntry(entry(2, 1));
    card.update(0.25f);
    EXPECT_FLOAT_EQ(card.appearValue(), 0.5f);
    EXPECT_EQ(card.getAlpha(), 1.0f);
    EXPECT_FLOAT_EQ(card.getScaleX(), 0.75f);
    card.update(0.5f);
    EXPECT_FLOAT_EQ(card.getScaleX(), 1.0f);
    card.markRemoved();
    card.update(0.44f);
    EXPECT_EQ(card.getAlpha(), 1.0f) << "v is 0.12";
    card.update(0.02f);
    EXPECT_NEAR(card.appearValue(), 0.08f, 1e-5f);
    EXPECT_EQ(card.getAlpha(), 0.0f);
    EXPECT_GT(card.getScaleX(), 0.0f);
    card.update(0.1f);
    EXPECT_FLOAT_EQ(card.getScaleX(), 0.0f);
    EXPECT_EQ(card.getAlpha(), 0.0f);
}

// The join button asks once per cooldown; with a room held it only says so.
TEST_F(StreamCardsTest, TheJoinButtonAsksOncePerCooldown) {
    test::testPopupManager();
    FieldRecord invite = entry(77, 5);
    invite.setId("otherId", LongId(3, 4));
    InviteCard card;
    card.setEntry(invite);
    ASSERT_NE(card.joinButton(), nullptr);
    HomeUiContext& context = HomeUiContext::getInstance();
    context.sentTypes.clear();
    card.onButtonPressed(*card.joinButton());
    card.onButtonPressed(card);
    EXPECT_EQ(context.sentTypes, std::vector<int32_t>{14358});
    EXPECT_EQ(context.joinCooldown, stream_cards::kJoinCooldown);
    context.update(0.5f);
    card.onButtonPressed(card);
    EXPECT_EQ(context.sentTypes.size(), 1u) << "half the cooldown left";
    context.update(0.5f);
    card.onButtonPressed(card);
    EXPECT_EQ(context.sentTypes, (std::vector<int32_t>{14358, 14358})) << "the cooldown ran out";
    EXPECT_EQ(std::string(context.lastSentFields.c_str()), "Message14358{idHigh=3, idLow=4, source=2}") << "the inviting room's halves and the source 2";
    context.sentTypes.clear();
    context.joinCooldown = 0.0f;
    context.teamRoom = std::make_unique<TeamRoom>();
    card.onButtonPressed(card);
    EXPECT_TRUE(context.sentTypes.empty()) << "a room is held";
    EXPECT_NE(PopupManager::findInstance()->findFloatingTextSlot(String("in a room")), nullptr);
}

// A join request's answer needs the permission to handle requests: without it a floating text says so and
// nothing goes out; the answer buttons show only while the request is pending.
TEST_F(StreamCardsTest, AJoinRequestIsAnsweredOnlyWithThePermission) {
    test::testPopupManager();
    FieldRecord pending = entry(3, 4);
    pending.setNumber("value3", 1);
    pending.setText("text2", String("let me in"));
    JoinRequestCard card;
    card.setEntry(pending);
    ASSERT_NE(card.acceptButton(), nullptr);
    ASSERT_NE(card.declineButton(), nullptr);
    ASSERT_NE(card.profileButton(), nullptr);
    EXPECT_EQ(fieldText(card, "message"), "let me in");
    card.update(0.1f);
    EXPECT_TRUE(card.buttonsShown());
    EXPECT_FALSE(card.buttonsEnabled());
    card.onButtonPressed(*card.acceptButton());
    EXPECT_NE(PopupManager::findInstance()->findFloatingTextSlot(String("not allowed")),
              nullptr);
    FieldRecord declined = pending;
    declined.setNumber("value3", 3);
    card.setEntry(declined);
    EXPECT_EQ(card.exportName(), "stream_join_declined");
    EXPECT_EQ(card.acceptButton(), nullptr);
    card.update(0.1f);
    EXPECT_FALSE(card.buttonsShown());
}

// The question's buttons: shown only for another sender while configuration value 17 is on; outside the
// home mode the other sender's plain layout comes and no button is made.
TEST_F(StreamCardsTest, TheQuestionHasNoButtonsOutsideTheHome) {
    ConfirmEventCard card;
    card.setEntry(quick("quick_ask"));
    EXPECT_EQ(card.exportName(), "stream_confirm_other");
    EXPECT_EQ(card.answerButton(0), nullptr);
    EXPECT_FALSE(card.answersShown());
    EXPECT_EQ(card.text(), "Ready?");
}

// An animated message's row names its clip: the clip takes the placeholder's place and plays; a row
// without a clip leaves the placeholder.
TEST_F(StreamCardsTest, AnAnimatedMessagePlaysTheClipItsRowNames) {
    AnimatedEventCard card;
    card.setEntry(quick("quick_hello"));
    ASSERT_NE(card.animation(), nullptr);
    EXPECT_NE(card.animation()->getPlayState(), MovieClip::kStopped);
    EXPECT_EQ(card.clip()->getChildByName("animation_place"), card.animation()) << "in the placeholder's slot";
    AnimatedEventCard plain;
    plain.setEntry(quick("quick_item"));
    EXPECT_EQ(plain.animation(), nullptr);
    EXPECT_NE(plain.clip()->getChildByName("animation_place"), nullptr) << "the placeholder stays";
}

// The sender's badge: a sender the room lists with a badge row gets the row's clip by the placeholder,
// which hides; the same row again keeps the slot; a sender without a badge row shows the placeholder.
TEST_F(StreamCardsTest, TheSendersBadgeShowsTheRoomMembersBadgeRow) {
    const GameData* badge = DataTables::getTable(28)->findByNameSilent(String("order_archer"));
    ASSERT_NE(badge, nullptr);
    HomeUiContext& context = HomeUiContext::getInstance();
    context.teamRoom = std::make_unique<TeamRoom>();
    TeamRoom::Member member;
    member.id = kBo;
    member.badgeRow = badge;
    context.teamRoom->members.push_back(member);
    auto placeholder = [](const StreamCard& card) {
        auto* frame = dynamic_cast<MovieClip*>(card.clip()->getChildByName(StreamCard::kBadgeFrame));
        return frame != nullptr ? frame->getChildByName(StreamCard::kBadgePlace) : nullptr;
    };

    ChatTextCard card(true);
    card.setEntry(entry(2, 1));
    ASSERT_NE(placeholder(card), nullptr);
    EXPECT_EQ(card.badgeRow(), badge);
    ASSERT_NE(card.badgeSlot(), nullptr);
    EXPECT_NE(card.badgeSlot()->getClip(), nullptr) << "the row's clip";
    EXPECT_FALSE(placeholder(card)->isVisible());
    const DataClipSlot* shown = card.badgeSlot();
    card.setEntry(entry(2, 1));
    EXPECT_EQ(card.badgeSlot(), shown) << "the row last shown is not rebuilt";

    context.teamRoom->members.front().badgeRow = nullptr;
    card.setEntry(entry(2, 1));
    EXPECT_EQ(card.badgeSlot(), nullptr);
    EXPECT_TRUE(placeholder(card)->isVisible()) << "no badge row: the placeholder shows";

    context.teamRoom->members.clear();
    ChatTextCard unlisted(true);
    unlisted.setEntry(entry(2, 2));
    EXPECT_EQ(unlisted.badgeSlot(), nullptr) << "a sender neither the room nor the group lists";
    EXPECT_TRUE(placeholder(unlisted)->isVisible());
}

// A press on a card its panel holds opens the panel's member action view for the card's sender, entry,
// sender's name and quoted text; a card no panel holds opens nothing.
TEST_F(StreamCardsTest, APressedCardOpensItsPanelsMemberActions) {
    std::vector<MemberActionRequest> opened;
    const ChatPanelBase* openedOn = nullptr;
    setMemberActionOpener([&](ChatPanelBase& panel, const MemberActionRequest& request) {
        openedOn = &panel;
        opened.push_back(request);
    });
    auto& room = static_cast<ChatPanelBase&>(createLazyPanelB());
    room.chatList().addEntry(entry(2, 9, 0, "quote me"));
    ASSERT_EQ(room.chatList().cards().size(), 1u);
    StreamCard& card = *room.chatList().cards().front();
    card.onButtonPressed(card);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(openedOn, &room);
    EXPECT_EQ(opened[0].sender, kBo);
    EXPECT_EQ(opened[0].entryId, LongId(1, 9));
    EXPECT_EQ(opened[0].quotedText, "quote me");

    ChatTextCard loose(false);
    loose.setEntry(entry(2, 10));
    loose.onButtonPressed(loose);
    EXPECT_EQ(opened.size(), 1u) << "no panel holds the card";
    setMemberActionOpener(nullptr);
    destroyLazyPanelB();
}

// A pending join request's profile button shows the sender's avatar (the row A of the entry's name
// record) in its placeholder; a press opens the sender's profile page in mode 2 on a paged popup. Handled,
// the request drops the avatar with the buttons.
TEST_F(StreamCardsTest, TheJoinRequestsProfileButtonShowsTheAvatarAndOpensTheProfile) {
    test::testPopupManager();
    const GameData* avatar = DataTables::getTable(28)->findByNameSilent(String("order_knight"));
    ASSERT_NE(avatar, nullptr);
    FieldRecord pending = entry(3, 4);
    pending.setNumber("value3", 1);
    NamedRowRefs* refs = namedRowRefs(pending.at("names").records.front());
    ASSERT_NE(refs, nullptr);
    refs->rowA = avatar->getGlobalId();
    std::vector<std::pair<LongId, int32_t>> asked;
    StreamCardViews views;
    views.profilePage = [&asked](const LongId& player, int32_t mode) {
        asked.emplace_back(player, mode);
        return std::make_unique<TabPage>(3);
    };
    setStreamCardViews(std::move(views));

    JoinRequestCard card;
    card.setEntry(pending);
    ASSERT_NE(card.profileButton(), nullptr);
    ASSERT_NE(card.avatar(), nullptr);
    EXPECT_EQ(card.avatar()->row(), avatar);
    ASSERT_NE(card.avatar()->slot(), nullptr);
    EXPECT_NE(card.avatar()->slot()->getClip(), nullptr);
    MovieClip* face = card.profileButton()->clip();
    ASSERT_NE(face, nullptr);
    EXPECT_FALSE(face->getChildByName(AvatarView::kPlace)->isVisible());
    EXPECT_FALSE(face->getChildByName(AvatarView::kSample)->isVisible());

    card.onButtonPressed(*card.profileButton());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].first, kBo);
    EXPECT_EQ(asked[0].second, stream_cards::kProfilePageMode);
    EXPECT_NE(findPagedPopup(), nullptr) << "the page went on a paged popup";
    card.onButtonPressed(card);
    EXPECT_EQ(asked.size(), 1u) << "a press on the card itself opens no profile";

    FieldRecord accepted = pending;
    accepted.setNumber("value3", 2);
    card.setEntry(accepted);
    EXPECT_EQ(card.avatar(), nullptr);
    setStreamCardViews({});
}

// A character message's state clip shows the character's entry state; without the player's entry (state
// 0) a press opens no character popup.
TEST_F(StreamCardsTest, ACharacterMessageWithoutThePlayersEntryOpensNoPopup) {
    test::testPopupManager();
    int made = 0;
    StreamCardViews views;
    views.characterPopup = [&made](const GameData&) {
        ++made;
        return std::unique_ptr<Popup>();
    };
    setStreamCardViews(std::move(views));
    const DataTable* characters = DataTables::getTable(16);
    ASSERT_TRUE(characters != nullptr && characters->rowCount() > 0);
    FieldRecord message = quick("notice_a");
    message.setNumber("value4", DataTables::getRow(16, 0)->getGlobalId());
    CharacterEventCard card;
    card.setEntry(message);
    ASSERT_NE(card.characterRow(), nullptr);
    EXPECT_EQ(card.shownState(), 0);
    card.onButtonPressed(card);
    EXPECT_EQ(made, 0);
    setStreamCardViews({});
}

// What a reward message shows in its item's place, by reward kind: a location row's item (its mode's
// title, the row's text as the count, the marker only for kind 9 of a kind-2 message), a profile entry's
// item for kinds 12 and 13, and the kinds that wait for their profile entry (14 the event's tickets at
// state 0, 18 the entry's points with the stored count when the entry has none).
TEST_F(StreamCardsTest, ARewardMessageShowsTheItemOfItsRewardKind) {
    HomeModel model;
    setCurrentHomeModel(&model);
    auto profile = [&model](int32_t id, int32_t kind, const char* title, const char* detail) {
        auto made = std::make_unique<ProfileEntry>(id);
        made->storedKind = kind;
        made->title = String(title);
        made->detail = String(detail);
        model.addProfileEntry(std::move(made));
    };
    profile(12, 5, "Season pass", "");
    const GameData* location = DataTables::getTable(15)->findByNameSilent(String("cached_089"));
    ASSERT_NE(location, nullptr);
    auto reward = [&](const char* rowName, int32_t kind, int32_t value) {
        FieldRecord made = quick(rowName);
        made.setNumber("value3", kind);
        made.setNumber("value4", value);
        return made;
    };
    const struct {
        const char* what;
        FieldRecord record;
        int32_t pending;
        const char* title;
        const char* count;
        int marker; // -1: no marker part
    } cases[] = {
        {"a location's item", reward("notice_b", 3, location->getGlobalId()), -1, "a map", "Meadow", 0},
        {"kind 9 of a kind-2 message", reward("notice_b", 9, location->getGlobalId()), -1, "a map", "Meadow", 1},
        {"kind 9 of a kind-4 message", reward("quick_map", 9, location->getGlobalId()), -1, "a map", "Meadow", 0},
        {"a profile entry's item", reward("notice_b", 12, 0), -1, "a pass", "Season pass", 0},
        {"a kind without its row or entry", reward("notice_b", 14, 0), 14, "", "", -1},
        {"a kind without a reward", reward("notice_b", 3, 0), -1, "", "", -1},
    };
    for (const auto& c : cases) {
        RewardEventCard card;
        card.setEntry(c.record);
        EXPECT_EQ(card.pendingKind(), c.pending) << c.what;
        EXPECT_EQ(card.itemTitle(), c.title) << c.what;
        EXPECT_EQ(card.itemCount(), c.count) << c.what;
        EXPECT_EQ(card.item() != nullptr, c.marker >= 0) << c.what;
        if (card.item() != nullptr) {
            EXPECT_EQ(card.clip()->getChildByName(RewardEventCard::kItemPlace), card.item()) << c.what;
            const DisplayObject* marker = card.item()->getChildByName("marker");
            ASSERT_NE(marker, nullptr) << c.what;
            EXPECT_EQ(marker->isVisible(), c.marker == 1) << c.what;
        }
    }

    RewardEventCard waiting;
    waiting.setEntry(reward("notice_b", 14, 0));
    waiting.update(0.1f);
    EXPECT_EQ(waiting.pendingKind(), 14) << "still no profile entry 14";
    profile(14, 2, "", "");
    waiting.update(0.1f);
    EXPECT_EQ(waiting.pendingKind(), -1) << "the retry found its entry";
    ASSERT_NE(waiting.item(), nullptr);
    EXPECT_EQ(waiting.item()->findMovieClip("state")->getCurrentFrame(), 0);

    profile(18, 2, "Cup points", "");
    RewardEventCard points;
    points.setEntry(reward("notice_b", 18, 0));
    points.update(0.1f);
    ASSERT_NE(points.item(), nullptr);
    EXPECT_EQ(points.itemTitle(), "Cup points");
    EXPECT_EQ(points.itemCount(), "+1") << "the entry has no second text: the stored one";
    EXPECT_FALSE(points.item()->getChildByName("state")->isVisible());
    setCurrentHomeModel(nullptr);
}

// A reward item's count field takes its style number from the first text of its item type's row (one range
// over the whole count); a text that is no number leaves the field's style as it was.
TEST_F(StreamCardsTest, ARewardItemsCountTakesTheStyleNumberOfItsTypesRow) {
    const auto* location = static_cast<const Table15Data*>(DataTables::getTable(15)->findByNameSilent(String("cached_089")));
    ASSERT_NE(location, nullptr);
    const Table48Data* type = findTable48ByGameMode(location->getReferencedTable48Int());
    ASSERT_NE(type, nullptr);
    CsvRow* cells = type->getCsvRow();
    ASSERT_NE(cells, nullptr);
    const int column = cells->getColumnIndex("Text1");
    ASSERT_GE(column, 0);
    const String kept = cells->getTable()->getString(column, cells->getFirstLine());
    const struct {
        const char* text;
        bool styled;
        int32_t style;
    } cases[] = {{"7", true, 7}, {"0", true, 0}, {"-2", true, -2}, {"", false, 0}, {"bold", false, 0}, {"3x", false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        cells->getTable()->setString(String(c.text), column, cells->getFirstLine());
        FieldRecord message = quick("notice_b");
        message.setNumber("value3", 3);
        message.setNumber("value4", location->getGlobalId());
        RewardEventCard card;
        card.setEntry(message);
        ASSERT_NE(card.item(), nullptr);
        const TextField* count = card.item()->findTextField("count");
        ASSERT_NE(count, nullptr);
        ASSERT_FALSE(count->getText().isEmpty());
        if (!c.styled) {
            EXPECT_TRUE(count->styleRanges().empty());
        } else {
            ASSERT_EQ(count->styleRanges().size(), 1u);
            EXPECT_EQ(count->styleRanges()[0].style, c.style);
            EXPECT_EQ(count->styleRanges()[0].start, 0);
            EXPECT_EQ(count->styleRanges()[0].end, count->getText().length());
        }
    }
    cells->getTable()->setString(kept, column, cells->getFirstLine());
}

// A reward message's item popup opens (forced) on a press only while the home UI context's entry flag is
// set and the entry names an item.
TEST_F(StreamCardsTest, ARewardMessagesItemPopupNeedsThePlayersEntryFlag) {
    test::testPopupManager();
    int asked = 0;
    StreamCardViews views;
    views.itemPopup = [&asked](const FieldRecord&) {
        ++asked;
        return std::unique_ptr<Popup>();
    };
    setStreamCardViews(std::move(views));
    const GameData* location = DataTables::getTable(15)->findByNameSilent(String("cached_089"));
    ASSERT_NE(location, nullptr);
    FieldRecord named = quick("notice_b");
    named.setNumber("value3", 3);
    named.setNumber("value4", location->getGlobalId());
    RewardEventCard card;
    card.setEntry(named);
    HomeUiContext& context = HomeUiContext::getInstance();
    card.onButtonPressed(card);
    EXPECT_EQ(asked, 0) << "the flag is clear";
    context.playerEntryFlag = true;
    card.onButtonPressed(card);
    EXPECT_EQ(asked, 1);
    FieldRecord unnamed = named;
    unnamed.setNumber("value4", 0);
    RewardEventCard nothing;
    nothing.setEntry(unnamed);
    nothing.onButtonPressed(nothing);
    EXPECT_EQ(asked, 1) << "the entry names no item";
    setStreamCardViews({});
}

// An animated message whose value names a table-52 row shows that row's clip in the placeholder's place
// (the placeholder goes) and plays its parts in mode 2.
TEST_F(StreamCardsTest, AnAnimatedMessageOfATable52RowPlaysTheRowClipsParts) {
    const GameData* row = DataTables::getTable(52)->findByNameSilent(String("category_archer"));
    ASSERT_NE(row, nullptr);
    FieldRecord message = quick("quick_item");
    message.setNumber("value4", row->getGlobalId());
    AnimatedEventCard card;
    card.setEntry(message);
    ASSERT_NE(card.rowClip(), nullptr);
    EXPECT_EQ(card.animation(), nullptr) << "not the table-40 row's clip";
    EXPECT_EQ(card.rowClip()->row(), row);
    EXPECT_EQ(card.rowClip()->getParent(), card.clip()->getClip()) << "in the card's clip";
    const DisplayObject* placeholder = card.clip()->getChildByName("animation_place");
    EXPECT_TRUE(placeholder == nullptr || placeholder == card.rowClip()) << "the placeholder is gone";
    ASSERT_NE(card.rowClip()->parts(), nullptr);
    EXPECT_EQ(card.rowClip()->parts()->mode(), 2);
    card.update(0.1f);
}

// A chat text goes through the chat bubble: a long text wraps within three quarters of the clip's width
// and the bubble grows by it, another's sender field moving right; a shorter text later starts again from
// the designed layout; a text of pictographs only clears the mergeable flag.
TEST_F(StreamCardsTest, AChatTextIsLaidOutInItsBubble) {
    const char* sans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (FILE* f = std::fopen(sans, "rb")) {
        std::fclose(f);
    } else {
        GTEST_SKIP() << "DejaVu Sans is not installed";
    }
    const bool ownCache = GlyphCache::get() == nullptr && GlyphCache::create(512, 512) != nullptr;
    std::unique_ptr<Font> font(Font::createFromFile(String(sans), 14));
    ASSERT_NE(font, nullptr);
    ChatTextCard card(false);
    card.setEntry(entry(2, 1, 0, "hi"));
    ASSERT_NE(card.clip(), nullptr);
    auto* field = dynamic_cast<TextField*>(card.clip()->getChildByName("text"));
    ASSERT_NE(field, nullptr);
    field->setFont(font.get());
    card.setEntry(entry(2, 1, 0, "hi"));
    DisplayObject* bubble = card.clip()->getChildByName("bubble");
    DisplayObject* sender = card.clip()->getChildByName("sender");
    ASSERT_TRUE(field != nullptr && bubble != nullptr && sender != nullptr);
    const float designedWidth = card.clip()->getWidth();
    const float bubbleWidth = bubble->getBounds().right - bubble->getBounds().left;
    const float senderX = sender->getX();
    EXPECT_TRUE(card.mergeable());

    std::string longText;
    for (int i = 0; i < 40; ++i) {
        longText += "word ";
    }
    card.setEntry(entry(2, 1, 0, longText.c_str()));
    ASSERT_GT(field->measureTextWidth(), 0.0f) << "the sample clip's fields measure their text";
    EXPECT_FLOAT_EQ(field->getBoxWidth(), 0.75f * designedWidth) << "wrapped at three quarters of the clip";
    EXPECT_TRUE(field->isMultiline());
    const float grownWidth = bubble->getBounds().right - bubble->getBounds().left;
    EXPECT_GT(grownWidth, bubbleWidth);
    EXPECT_FLOAT_EQ(sender->getX() - senderX, grownWidth - bubbleWidth) << "another's side fields move right by the growth";
    EXPECT_GT(bubble->getBounds().bottom - bubble->getBounds().top, 48.0f) << "the bubble grows with the lines";

    card.setEntry(entry(2, 1, 0, "hi"));
    EXPECT_FLOAT_EQ(sender->getX(), senderX) << "the designed layout again";
    EXPECT_FLOAT_EQ(bubble->getBounds().right - bubble->getBounds().left, bubbleWidth);

    ChatTextCard smile(false);
    smile.setEntry(entry(2, 2, 0, "\xF0\x9F\x98\x84"));
    EXPECT_FALSE(smile.mergeable()) << "pictographs only";
    field->setFont(nullptr);
    font.reset();
    if (ownCache) {
        GlyphCache::destroy();
    }
}

// While the running home holds the player's entry for the character, its state clip shows frame 1 and a
// press opens the character popup of the row (forced, centred, with its backing).
TEST_F(StreamCardsTest, ACharacterMessageOfAHeldCharacterOpensItsPopup) {
    MemoryKeychain keychain;
    setKeychain(&keychain);
    ClientSession session{ConnectionSettings{}, ClientVersion{}};
    std::unique_ptr<ModeManager> modes;
    HomeMode& home = test::enterCurrentHome(session, modes, LongId(1, 100000));
    test::testPopupManager();
    const GameData* character = DataTables::getRow(16, 0);
    ASSERT_NE(character, nullptr);
    ASSERT_NE(home.context(), nullptr);
    auto held = std::make_unique<HomeModelItem>();
    held->row = character;
    home.context()->getModel()->events.push_back(std::move(held));
    std::vector<const GameData*> opened;
    StreamCardViews views;
    views.characterPopup = [&opened](const GameData& row) {
        opened.push_back(&row);
        return std::make_unique<Popup>(64);
    };
    setStreamCardViews(std::move(views));

    FieldRecord message = quick("notice_a");
    message.setNumber("value4", character->getGlobalId());
    CharacterEventCard card;
    card.setEntry(message);
    EXPECT_EQ(card.shownState(), 1);
    card.onButtonPressed(card);
    EXPECT_EQ(opened, std::vector<const GameData*>{character});
    EXPECT_NE(PopupManager::findInstance()->findPopupByType(64), nullptr);

    setStreamCardViews({});
    PopupManager::findInstance()->closeAll();
    modes.reset();
    setModeManager(nullptr);
    ModeManager::setModeFactory(ModeKind::kHome, nullptr);
    setKeychain(nullptr);
}

// The base's fields in their order: the sender's name (text), role (value1, a row of table 25) and age
// (value2, seconds); each differs from the others here, for a chat card and for a notice.
TEST_F(StreamCardsTest, TheBaseGivesTheSendersNameRoleAndTheAge) {
    const struct {
        const char* what;
        int32_t type;
        int64_t role;
        int64_t age;
        const char* roleText;
        const char* timeText;
    } cases[] = {
        {"chat text of an elder, an hour old", 2, 1, 3700, "Elder", "1h+1min ago"},
        {"notice of an elder, a day old", 4, 1, 90000, "Elder", "1d+1h ago"},
        {"no role, two minutes old", 2, 0, 130, "", "2min ago"},
        {"a role no row has, under a minute", 4, 7, 30, "", ""},
    };
    for (const auto& c : cases) {
        FieldRecord made = entry(c.type, 1, c.age);
        made.record("base").setNumber("value1", c.role);
        made.record("base").setText("text", String("Cleo"));
        std::unique_ptr<StreamCard> card = createStreamCard(made, false);
        ASSERT_NE(card, nullptr) << c.what;
        card->setEntry(made);
        card->update(0.0f);
        EXPECT_EQ(card->senderText(), "Cleo") << c.what;
        EXPECT_EQ(card->roleText(), c.roleText) << c.what;
        EXPECT_EQ(fieldText(*card, "role"), c.roleText) << c.what;
        EXPECT_EQ(card->timeText(), c.timeText) << c.what;
        EXPECT_EQ(card->getCurrentAge(), c.age) << c.what;
    }
}

// The own player's entries name their sender by the own-player text, whatever name they carry, and take
// the own layout; another sender's by the name.
TEST_F(StreamCardsTest, TheOwnPlayersEntriesNameTheSenderByTheOwnText) {
    MemoryKeychain keychain;
    setKeychain(&keychain);
    ClientSession session{ConnectionSettings{}, ClientVersion{}};
    std::unique_ptr<ModeManager> modes;
    test::enterCurrentHome(session, modes, LongId(1, 100000));
    const struct {
        const char* what;
        int32_t type;
        LongId sender;
        const char* senderText;
        const char* exportName;
    } cases[] = {
        {"own chat text", 2, LongId(1, 100000), "Me", "stream_chat_own"},
        {"own notice", 4, LongId(1, 100000), "Me", "stream_notice"},
        {"another's chat text", 2, kBo, "Cleo", "stream_chat_other"},
    };
    for (const auto& c : cases) {
        FieldRecord made = entry(c.type, 1);
        made.record("base").setId("secondId", c.sender);
        made.record("base").setText("text", String("Cleo"));
        std::unique_ptr<StreamCard> card = createStreamCard(made, false);
        ASSERT_NE(card, nullptr) << c.what;
        card->setEntry(made);
        EXPECT_EQ(card->senderText(), c.senderText) << c.what;
        EXPECT_EQ(fieldText(*card, "sender"), c.senderText) << c.what;
        EXPECT_EQ(card->exportName(), c.exportName) << c.what;
    }
    modes.reset();
    setModeManager(nullptr);
    ModeManager::setModeFactory(ModeKind::kHome, nullptr);
    setKeychain(nullptr);
}

// A withdrawn entry's flag is the entry's own: the same entry again without it brings the card back.
TEST_F(StreamCardsTest, AWithdrawnCardComesBackWithItsEntryWithoutTheFlag) {
    ChatTextCard card(false);
    card.setEntry(entry(2, 1));
    card.update(0.5f);
    card.markRemoved();
    EXPECT_TRUE(card.isRemoved());
    EXPECT_NE(card.entry().at("base").records.front().number("flag1"), 0) << "the entry carries the flag";
    card.update(0.5f);
    EXPECT_EQ(card.getAlpha(), 0.0f);
    card.setEntry(entry(2, 1));
    EXPECT_FALSE(card.isRemoved());
    card.update(0.25f);
    EXPECT_EQ(card.getAlpha(), 1.0f);
    EXPECT_FLOAT_EQ(card.appearValue(), 0.5f);
    FieldRecord withdrawn = entry(2, 1);
    withdrawn.record("base").setNumber("flag1", 1);
    card.setEntry(withdrawn);
    EXPECT_TRUE(card.isRemoved()) << "an entry sent withdrawn";
}

// In the running home with configuration value 17 on, another sender's question has two answer buttons:
// the first sends 14778 with the value 0, the second nothing; either hides both.
TEST_F(StreamCardsTest, TheFirstAnswerOfAQuestionSends14778) {
    MemoryKeychain keychain;
    setKeychain(&keychain);
    ClientSession session{ConnectionSettings{}, ClientVersion{}};
    std::unique_ptr<ModeManager> modes;
    HomeMode& home = test::enterCurrentHome(session, modes, LongId(1, 100000));
    auto* settings = const_cast<HomeSettings*>(home.context()->getLinkedContext());
    ASSERT_NE(settings, nullptr);
    settings->configValues.push_back(ConfigValue{stream_cards::kConfirmConfig, 1});
    HomeUiContext& context = HomeUiContext::getInstance();
    for (const int pressed : {0, 1}) {
        ConfirmEventCard card;
        card.setEntry(quick("quick_ask"));
        EXPECT_EQ(card.exportName(), "stream_confirm_answer");
        ASSERT_NE(card.answerButton(0), nullptr);
        ASSERT_NE(card.answerButton(1), nullptr);
        card.update(0.1f);
        EXPECT_TRUE(card.answerButton(0)->isVisible());
        context.sentTypes.clear();
        card.onButtonPressed(*card.answerButton(pressed));
        if (pressed == 0) {
            EXPECT_EQ(context.sentTypes, std::vector<int32_t>{14778});
            EXPECT_EQ(std::string(context.lastSentFields.c_str()), "Message14778{optionB=false}") << "the value 0";
        } else {
            EXPECT_TRUE(context.sentTypes.empty()) << "the second answer sends nothing";
        }
        EXPECT_FALSE(card.answersShown());
        EXPECT_FALSE(card.answerButton(0)->isVisible());
        EXPECT_FALSE(card.answerButton(1)->isVisible());
    }
    settings->configValues.clear();
    ConfirmEventCard off;
    off.setEntry(quick("quick_ask"));
    off.update(0.1f);
    EXPECT_FALSE(off.answersShown()) << "value 17 went off";
    modes.reset();
    setModeManager(nullptr);
    ModeManager::setModeFactory(ModeKind::kHome, nullptr);
    setKeychain(nullptr);
}

// A client connected to the test peer, in the running home, whose group role may answer join requests.
class StreamCardsPeerTest : public StreamCardsTest, protected test::PeerSession {
protected:
    void SetUp() override {
        StreamCardsTest::SetUp();
        openPeerSession();
        test::enterCurrentHome(session, modes, LongId(1, 100000));
        test::testPopupManager();
        const GameData* role = DataTables::getRow(25, 0);
        ASSERT_NE(role, nullptr);
        test::deliverGroupMessage(GroupState::getInstance(), group_requests::kOwnGroupType, [role](FieldRecord& f) {
            FieldRecord& own = f.record("ownGroup");
            own.setNumber("row", role->getGlobalId());
            own.record("entry").setId("id", LongId(8, 1));
        });
        ASSERT_TRUE(GroupState::getInstance().mayManage());
    }
    void TearDown() override {
        GroupState::deleteInstance();
        PopupManager::findInstance()->closeAll();
        modes.reset();
        setModeManager(nullptr);
        ModeManager::setModeFactory(ModeKind::kHome, nullptr);
        closePeerSession();
        StreamCardsTest::TearDown();
    }
    std::vector<std::string> requests(size_t count) {
        peer.waitFor([count](const PeerStats& s) { return s.accountRequests.size() >= count; }, 3000);
        return peer.stats().accountRequests;
    }
    ClientSession session{ConnectionSettings{}, ClientVersion{}};
    std::unique_ptr<ModeManager> modes;
};

// With the permission, at home, accept and decline of a pending request send 14321 with the entry's id and
// the accepted flag; the card keeps its state until the server's entry comes. A handled request has no
// answer buttons left and sends nothing.
TEST_F(StreamCardsPeerTest, APermittedAnswerSends14321WithTheAcceptedFlag) {
    FieldRecord pending = entry(3, 4);
    pending.setNumber("value3", 1);
    JoinRequestCard card;
    card.setEntry(pending);
    card.update(0.1f);
    EXPECT_TRUE(card.buttonsShown());
    EXPECT_TRUE(card.buttonsEnabled());
    ASSERT_NE(card.acceptButton(), nullptr);
    card.onButtonPressed(*card.acceptButton());
    card.onButtonPressed(*card.declineButton());
    EXPECT_EQ(card.state(), 1) << "the server's entry changes the state";
    const std::vector<std::string> expected = {"14321 1-4 accept 1", "14321 1-4 accept 0"};
    EXPECT_EQ(requests(2), expected);

    FieldRecord accepted = pending;
    accepted.setNumber("value3", 2);
    card.setEntry(accepted);
    EXPECT_EQ(card.acceptButton(), nullptr);
    card.onButtonPressed(card);
    EXPECT_FALSE(card.answer(true)) << "a request in state 2 is not answered";
    card.update(0.1f);
    EXPECT_FALSE(card.buttonsShown());
    peer.waitFor([](const PeerStats& s) { return s.accountRequests.size() > 2; }, 300);
    EXPECT_EQ(peer.stats().accountRequests, expected) << "nothing more went out";
}

} // namespace stream_cards_test
} // namespace ql
