#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/PendingRewardList.h"
#include "core/String.h"
#include "ui/Popup.h"

// The battle result popup as the battle sees it: made once per finished battle from the kept result
// message (type 23456), the battle's map data and, when there is one, the battle's companion message;
// shown at once, forced, over the battle. The battle keeps it through leave, hasLeft and describe.
//
// The client installs a maker at start (the screens' full result popup with its stages, rows and rewards);
// without one this class is made as it stands: it shows the outcome, the arena and the players of the
// result, and its two leave buttons leave the battle (through the battle manager, once). While it is open
// it takes the reward list the server sends (handPendingRewards). Main thread only.

namespace ql {

class FieldRecord;
class Message;
class PopupManager;
struct BattleMapData;

class BattleResultPopup : public Popup, public RewardListTaker {
public:
    static constexpr int kKind = kBattleResultPopupKind;
    static constexpr int32_t kResultMessageType = 23456;
    static constexpr const char* kClipFile = "ui/battle.qc"; // the battle screen's layout file
    static constexpr const char* kExport = "battle_result_popup";
    static constexpr const char* kLeaveButtonNames[2] = {"leave_button_a", "leave_button_b"};
    // Players shown at most (the rest of a large result is left out).
    static constexpr int32_t kMaxShownPlayers = 10;

    BattleResultPopup(const Message& result, const BattleMapData* mapData, const Message* companion);
    ~BattleResultPopup() override;
    BattleResultPopup(const BattleResultPopup&) = delete;
    BattleResultPopup& operator=(const BattleResultPopup&) = delete;

    int getPopupKind() const override { return kKind; }

    // The outcome of the result for the own side: 0 won, 1 lost, 2 neither (the message's outcome; a
    // missing or odd value reads as 2).
    int32_t outcome() const { return outcome_; }
    const String& titleText() const { return title_; }
    const String& arenaText() const { return arena_; }
    const std::vector<String>& playerLines() const { return players_; }
    bool hasCompanion() const { return hasCompanion_; }
    // Leaves the battle (button A with flag 1, B with 0): once; later presses do nothing.
    virtual void leave(bool flag);
    virtual bool hasLeft() const { return hasLeft_; }
    int32_t leaveFlag() const { return leaveFlag_; }
    // An update of the play-again offer (the offer record of the server's 24179) while the popup is open;
    // the plain popup shows no offer.
    static constexpr int32_t kOfferUpdateType = 24179;
    virtual void takeOfferUpdate(const FieldRecord& offer) { (void)offer; }
    // The server's reward list, taken while the popup is open (null before).
    void takeRewardList(std::unique_ptr<FieldRecord> list) override;
    const FieldRecord* rewardList() const { return rewardList_.get(); }

    // One line of what the popup shows (the headless client's report).
    virtual String describe() const;

    // The outcome text key of an outcome value.
    static const char* outcomeKey(int32_t outcome);

    // The holder's pointer to this popup (the battle screen's): set to null when the popup is destroyed,
    // whoever destroys it (the popup manager on a close, a refused show). Null: no holder.
    void setHolderReference(BattleResultPopup** reference) { holderReference_ = reference; }

    // The reward pairing of the result's progress record: for every counter item of its second list, the
    // index of the first item of the first list whose reward slot equals it (findEntryWithSlot), or -1
    // (a missing match is written to the debug log). Empty without a progress record.
    const std::vector<int32_t>& rewardMatches() const { return rewardMatches_; }
    static std::vector<int32_t> pairProgressRewards(const FieldRecord& progress);
    // The same pairing without the log lines. The first list's slots are looked up through a map, so that
    // long lists pair in n log n.
    static std::vector<int32_t> matchProgressRewards(const FieldRecord& progress);

protected:
    // A popup of the kind on another clip (a maker's popup that reads the result itself); nothing is read
    // or shown yet.
    BattleResultPopup(const String& clipFile, const String& exportName);
    // Reads the outcome, players, progress pairing, title and arena of the result (what every result
    // popup shows); true when the message is a result.
    bool readResult(const Message& result, const BattleMapData* mapData, const Message* companion);
    // Marks the battle as left with the flag (1, 0, or -1 for none) and asks the battle manager to leave.
    void markLeft(int32_t flag);
    void countButton() { ++buttonsMade_; }
    void setResultTitle(const String& title) { title_ = title; }

private:
    int32_t outcome_ = 2;
    String title_, arena_;
    std::vector<String> players_;
    bool hasCompanion_ = false;
    bool hasLeft_ = false;
    int32_t leaveFlag_ = -1;
    int32_t buttonsMade_ = 0;
    std::vector<int32_t> rewardMatches_;
    std::unique_ptr<FieldRecord> rewardList_;
    BattleResultPopup** holderReference_ = nullptr;
};

// What the client installs to make the result popup (null: this class). A maker that returns null leaves
// the battle without a popup.
using BattleResultPopupMaker = std::unique_ptr<BattleResultPopup> (*)(const Message& result,
                                                                      const BattleMapData* mapData,
                                                                      const Message* companion);
void setBattleResultPopupMaker(BattleResultPopupMaker maker);
BattleResultPopupMaker battleResultPopupMaker();
// Shows a result popup as the battle does: forced over whatever is open, where it stands (its clip places
// itself on the screen), not centred. False when the popup manager refused it (it is deleted then).
bool showBattleResultPopup(PopupManager& popups, std::unique_ptr<BattleResultPopup> popup);
// The installed maker's popup, else this class.
std::unique_ptr<BattleResultPopup> makeBattleResultPopup(const Message& result, const BattleMapData* mapData,
                                                         const Message* companion);

} // namespace ql
