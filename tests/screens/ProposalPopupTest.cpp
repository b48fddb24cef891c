// The room proposal popup on a running home of kPlayer over the sample data: when it builds its entry
// button, which use its choice makes, and what its buttons close.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "AppFixtures.h"
#include "CurrentHome.h"
#include "LogCapture.h"
#include "app/ClientSession.h"
#include "app/GameInstance.h"
#include "app/GroupState.h"
#include "app/HomeMode.h"
#include "app/HomeUiContext.h"
#include "app/ModeManager.h"
#include "app/TeamRoom.h"
#include "data/DataLoader.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/rows/Table15Data.h"
#include "home/HomeModel.h"
#include "net/MessageManager.h"
#include "screens/home/ProposalPopup.h"
#include "ui/Popup.h"
#include "ui/PopupKinds.h"
#include "ui/PopupManager.h"
#include "ui/Stage.h"

namespace ql::proposal_popup_test {
namespace {

const LongId kPlayer(1, 100000);
const LongId kMate(5, 21);

class ProposalPopupTest : public test::SampleHomeTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SampleHomeTest::SetUp());
        popups = PopupManager::findInstance();
        MessageManager::setGlobal(&manager);
        location = static_cast<const Table15Data*>(DataTables::getTable(15)->rowAt(0));
        mapProposal = DataTables::getTable(40)->findByNameSilent(String("quick_map"));
    }
    void TearDown() override {
        MessageManager::setGlobal(nullptr);
        SampleHomeTest::TearDown();
    }
    // A room of the kind with the player and a mate; the leader is the player or the mate.
    void holdRoom(int32_t kind, bool playerLeads) {
        auto room = std::make_unique<TeamRoom>();
        room->id = LongId(77, 1);
        room->kind = kind;
        TeamRoom::Member own;
        own.id = kPlayer;
        own.isLeader = playerLeads;
        TeamRoom::Member mate;
        mate.id = kMate;
        mate.isLeader = !playerLeads;
        room->members = {own, mate};
        HomeUiContext::getInstance().teamRoom = std::move(room);
    }
    // The model's entry of the id, on the location row when asked.
    ProfileEntry* entry(int32_t id, bool onRow) {
        HomeModel* model = currentHomeModel();
        ProfileEntry* found = model->findProfileEntry(id);
        if (found == nullptr) {
            model->addProfileEntry(std::make_unique<ProfileEntry>(id));
            found = model->findProfileEntry(id);
        }
        found->row = onRow ? location : nullptr;
        return found;
    }
    static bool closed(const Popup& popup) { return popup.isClosing() || popup.isClosed(); }

    MessageManager manager;
    PopupManager* popups = nullptr;
    const Table15Data* location = nullptr;
    const GameData* mapProposal = nullptr;
};

// The popup builds its entry button only in a room the player leads, for a row proposal in a kind-1 room
// (an existing table-15 row) or an entry proposal in a kind-0 room (the entry's row has the GlobalId, or the
// kind needs none); anything else shows a floating text and closes it.
TEST_F(ProposalPopupTest, TheEntryButtonIsBuiltOnlyForAProposalTheLedRoomCanTake) {
    ASSERT_NE(location, nullptr);
    ASSERT_NE(mapProposal, nullptr);
    const int32_t gid = location->getGlobalId();
    const struct {
        const char* what;
        int room; // -1: no room
        bool leads;
        bool byRow;
        int32_t kind;
        bool onRow;
        int32_t globalId;
        bool built;
    } cases[] = {
        {"no room", -1, true, false, 3, true, gid, false},
        {"a room the mate leads", 0, false, false, 3, true, gid, false},
        {"the entry on the proposed row", 0, true, false, 3, true, gid, true},
        {"the entry on another row", 0, true, false, 3, true, gid + 1, false},
        {"a team entry needs no row", 0, true, false, 12, false, 0, true},
        {"an entry the home lacks", 0, true, false, 40, false, gid, false},
        {"a row proposal in a kind-1 room", 1, true, true, 3, false, gid, true},
        {"a row the tables lack", 1, true, true, 3, false, 0x7fffffff, false},
        {"a row proposal in a kind-0 room", 0, true, true, 3, false, gid, false},
        {"an entry proposal in a kind-1 room", 1, true, false, 3, true, gid, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HomeUiContext::getInstance().teamRoom.reset();
        if (c.room >= 0) {
            holdRoom(c.room, c.leads);
        }
        if (c.kind != 40) {
            entry(c.kind, c.onRow);
        }
        popups->updateFloatingTexts(100.0f);
        RoomProposal proposal{c.byRow ? mapProposal : nullptr, c.kind, c.globalId};
        ProposalPopup popup(proposal);
        EXPECT_EQ(popup.entryButton() != nullptr, c.built);
        EXPECT_EQ(closed(popup), !c.built);
        // A refused proposal says so, except where no room led by the player is held (nothing is shown then).
        EXPECT_EQ(popups->liveFloatingTexts(), !c.built && c.room >= 0 && c.leads ? 1 : 0);
        if (c.built) {
            EXPECT_EQ(popup.entryButton()->getParent(), popup.getClip());
            EXPECT_EQ(popup.entryButton()->owner(), &popup);
        }
    }
}

// The choice uses the entry for a row proposal whose row is not of the duo mode, the companion otherwise;
// either way the popup closes after the use.
TEST_F(ProposalPopupTest, AChoiceUsesTheEntryOrTheCompanionAndCloses) {
    ASSERT_NE(location, nullptr);
    ASSERT_NE(mapProposal, nullptr);
    ASSERT_NE(location->getReferencedTable48Int(), 9) << "the sample's first location is not a duo map";
    const int32_t gid = location->getGlobalId();
    {
        holdRoom(1, true);
        ProposalPopup popup(RoomProposal{mapProposal, -1, gid});
        ASSERT_NE(popup.entryButton(), nullptr);
        popup.chooseEntry(popup.entryButton());
        EXPECT_EQ(popup.lastUse(), 1);
        ASSERT_EQ(popup.entryButton()->sentRequests().size(), 1u);
        EXPECT_EQ(std::string(popup.entryButton()->sentRequests()[0].c_str()).rfind("14363 ", 0), 0u) << "the row is asked for";
        EXPECT_TRUE(closed(popup));
    }
    {
        holdRoom(0, true);
        entry(2, true);
        entry(5, false);
        ProposalPopup popup(RoomProposal{nullptr, 2, gid});
        ASSERT_NE(popup.entryButton(), nullptr);
        popup.chooseEntry(popup.entryButton());
        EXPECT_EQ(popup.lastUse(), 2);
        ASSERT_EQ(popup.entryButton()->sentRequests().size(), 1u);
        const std::string sent(popup.entryButton()->sentRequests()[0].c_str());
        EXPECT_EQ(sent.rfind("14362 ", 0), 0u) << sent;
        EXPECT_NE(sent.find("5"), std::string::npos) << "entry 2's companion 5 is picked: " << sent;
        EXPECT_TRUE(closed(popup));
    }
}

// The take button (id 1) closes an open room log popup (kind 66) and presses the entry button; the cancel
// (id 2) and the dialog button close the popup and leave the log open.
TEST_F(ProposalPopupTest, TheTakeButtonClosesTheRoomLogAndTheOthersOnlyThePopup) {
    ASSERT_NE(mapProposal, nullptr);
    holdRoom(1, true);
    for (int id : {1, 2, 0}) {
        SCOPED_TRACE(id);
        popups->closeAll();
        popups->update(0.016f);
        popups->update(0.016f);
        ASSERT_TRUE(popups->showPopup(std::make_unique<Popup>(proposal_popup::kRoomLogKind), false, true));
        Popup* log = popups->findPopupByType(proposal_popup::kRoomLogKind);
        ASSERT_NE(log, nullptr);
        auto made = std::make_unique<ProposalPopup>(RoomProposal{mapProposal, -1, location->getGlobalId()});
        ProposalPopup* popup = made.get();
        ASSERT_NE(popup->entryButton(), nullptr);
        ASSERT_TRUE(popups->showPopup(std::move(made), false, true));
        popup->onActionButton(nullptr, id);
        EXPECT_TRUE(closed(*popup));
        EXPECT_EQ(closed(*log), id == 1);
    }
}

// A built popup holds the entry art file until it goes; one refused before its content holds none.
TEST_F(ProposalPopupTest, ABuiltPopupHoldsTheEntryArtUntilItGoes) {
    const String art(proposal_popup::kResourceFile);
    const int32_t before = ResourceFileSet::instance().count(art);
    {
        ProposalPopup refused(RoomProposal{nullptr, 3, 0});
        EXPECT_TRUE(refused.resourceName().isEmpty()) << "no room: no content";
        EXPECT_EQ(ResourceFileSet::instance().count(art), before);
    }
    holdRoom(1, true);
    {
        ProposalPopup popup(RoomProposal{mapProposal, -1, location->getGlobalId()});
        ASSERT_NE(popup.entryButton(), nullptr);
        EXPECT_EQ(popup.resourceName(), art);
        EXPECT_EQ(ResourceFileSet::instance().count(art), before + 1);
    }
    EXPECT_EQ(ResourceFileSet::instance().count(art), before);
}

// Kind 60 is made by its opener: the registry holds the class and makes none by itself.
TEST_F(ProposalPopupTest, KindSixtyIsMadeByItsOpener) {
    registerProposalPopupKind();
    const PopupKindRegistry& registry = PopupKindRegistry::instance();
    EXPECT_TRUE(registry.holdsClass<ProposalPopup>(ProposalPopup::kKind));
    EXPECT_EQ(test::errorsDuring([&] { EXPECT_EQ(registry.create(ProposalPopup::kKind), nullptr); }), 1);
}

} // namespace
} // namespace ql::proposal_popup_test
