#pragma once

#include <cstdint>
#include <memory>

#include "app/ListenerList.h"
#include "core/String.h"

// What the game logic tells the screens. Every logic object with something to tell the user interface
// (the home logic, the map-editing logic, the client battle state) notifies the LogicListener it holds:
// one virtual event per thing that happened, each doing nothing here, so that a logic object always has a
// usable listener. The mode controllers derive from it and override what they react to. Besides the
// events it carries 32 multicast lists that popups and panels subscribe to (tagged by owner, see
// ListenerList). Main thread only.

namespace ql {

class Command;
class GameData;
class HomeEntry;
struct RewardEntry;
class RewardEntryList;
class Message;

class LogicListener {
public:
    LogicListener() = default;
    virtual ~LogicListener() = default;
    LogicListener(const LogicListener&) = delete;
    LogicListener& operator=(const LogicListener&) = delete;

    // Events, in their fixed order (the number is the event's place). Unnamed parameters belong to
    // events that nothing reacts to.
    virtual void dispose() {} // 1
    virtual void showAmountNotice(int32_t /*amount*/) {} // 2
    virtual void playSoundRow(const GameData* /*row*/) {} // 3
    virtual void spareEvent1(intptr_t, intptr_t) {} // 4
    virtual void spareEvent2() {} // 5
    virtual void spareEvent3() {} // 6
    virtual void spareEvent4() {} // 7
    virtual void spareEvent5() {} // 8
    virtual void spareEvent6(intptr_t, intptr_t, intptr_t, intptr_t) {} // 9
    virtual void showNoticePopup(int32_t /*kind*/, int32_t /*value*/) {} // 10
    virtual void closeTransientPopups(int32_t /*flags*/) {} // 11
    virtual void showMessageText(const String& /*text*/) {} // 12
    virtual void spareEvent7() {} // 13
    virtual void spareEvent8() {} // 14
    virtual void spareEvent9() {} // 15
    virtual void spareEvent10() {} // 16
    virtual void spareEvent11() {} // 17
    virtual void spareEvent12() {} // 18
    virtual void onModelChanged(intptr_t /*value*/ = 0) {} // 19
    virtual void spareEvent13(intptr_t, intptr_t, intptr_t) {} // 20
    virtual void stampTimeA() {} // 21
    virtual void stampTimeB() {} // 22
    virtual void stampTimeC() {} // 23
    virtual void onListUpdated(const void* /*list*/) {} // 24
    virtual void stampTimeD() {} // 25
    virtual void refreshTopPopupA(const void* /*object*/) {} // 26
    virtual void closeTopPopupAndRefresh() {} // 27
    virtual void spareEvent14() {} // 28
    virtual void refreshRowPanel(const GameData* /*row*/) {} // 29
    virtual void openRewardForRow(const GameData* /*row*/) {} // 30
    virtual void spareEvent15(const void*, int32_t = 0) {} // 31
    virtual void openOfferPopup() {} // 32
    virtual void rebuildListPopup(int32_t /*value*/) {} // 33
    virtual void notifyHomeScreenA() {} // 34
    virtual void runOnPopupsA(const void* /*object*/) {} // 35
    virtual void spareEvent16(const void*) {} // 36
    virtual void refreshHomeScreenA() {} // 37
    virtual void onEntryChanged(const GameData* /*row*/, const HomeEntry* /*entry*/) {} // 38
    virtual void onEntryMoved(const GameData* /*row*/, intptr_t /*value*/, int32_t /*index*/) {} // 39
    virtual void openEntryPopup(const GameData* /*row*/, const HomeEntry* /*entry*/) {} // 40
    virtual void refreshEntryPanels(const GameData* /*row*/) {} // 41
    virtual void refreshHomeScreenB(const void* /*object*/, int32_t /*value*/) {} // 42
    virtual void onEntryRemoved(const HomeEntry* /*entry*/) {} // 43
    virtual void showFixedMessage() {} // 44
    virtual void resetTrackPopup() {} // 45
    virtual void requestPlatformData(const GameData* /*item*/) {} // 46: a product row
    virtual void forwardToHomeScreenA(const void* /*object*/) {} // 47
    virtual void stampEntryTime(HomeEntry* /*entry*/) {} // 48
    virtual void refreshPopupCounters(int32_t /*value*/, const void* /*object*/) {} // 49
    virtual void onEntryValueChanged(const GameData* /*row*/, int32_t /*value*/) {} // 50
    virtual void deliverSnapshot(const Message* /*snapshot*/) {} // 51
    virtual void playSoundForPopups(int32_t /*a*/, int32_t /*b*/) {} // 52
    virtual void spareEvent17() {} // 53
    virtual void addFlyingItems(const RewardEntryList* /*source*/) {} // 54: the rewards granted
    virtual void onRewardGranted(const void* /*object*/, int32_t /*amount*/, bool /*animate*/) {} // 55
    virtual void spareEvent18(const void*, const void*) {} // 56
    virtual void spareEvent19() {} // 57
    virtual void runOnPopupsB(int32_t /*value*/) {} // 58
    virtual void forwardToHomeScreenB(int32_t /*a*/, int32_t /*b*/) {} // 59
    virtual void showRowMessage(const GameData* /*row*/, intptr_t /*value*/) {} // 60
    virtual void updateTimerPopupA() {} // 61
    virtual void updateTimerPopupB() {} // 62
    virtual void showLinkedNotice() {} // 63
    virtual void reopenListPopup() {} // 64
    virtual void onIndexChanged(int32_t /*index*/) {} // 65
    virtual void openValuePopup(int32_t /*value*/) {} // 66
    virtual void spareEvent20(const void*, const void*, const void*) {} // 67
    virtual void forwardToListPopup(int32_t /*value*/) {} // 68
    virtual void stampTimeE() {} // 69
    virtual void onRowTypeEvent(const GameData* /*row*/, int32_t /*value*/) {} // 70
    virtual void forwardToHomeScreenC(int32_t /*a*/, int32_t /*b*/) {} // 71
    virtual void openCountPopup(int32_t /*count*/) {} // 72
    virtual void openCountPopupAlt(int32_t /*count*/) {} // 73
    virtual void onConfigValue15Changed() {} // 74
    virtual void onDeliveryEvent() {} // 75
    virtual void forwardToGroupState(int32_t /*a*/, int32_t /*b*/, int32_t /*c*/) {} // 76
    virtual void openEntryDetailPopup(const GameData* /*row*/, const HomeEntry* /*entry*/) {} // 77
    virtual void refreshTopPopupB() {} // 78
    virtual void spareEvent21(const void*) {} // 79
    // The server's deliveries as the player model tells them: a character's score grown (its score and the
    // score total before); a row that joined the progress's excluded-row set; the cached resource row's
    // count (no row and 1 when not said); the score tiers claimed up to a progress value; a text line of
    // the progress record.
    virtual void onScoreAdded(const GameData* /*character*/, int32_t /*oldValue*/, int32_t /*oldTotal*/) {} // 80
    virtual void onRowAnnounced(const GameData* /*row*/) {} // 81
    virtual void onCachedRowCountChanged(const GameData* /*row*/, int32_t /*count*/) {} // 82
    virtual void onScoreTiersClaimed(int32_t /*progress*/) {} // 83
    virtual void onProgressText(const String& /*line*/) {} // 84
    // A delivery unit the home logic applied (a claimed home entry, told after its effect): the home screen
    // starts the flying items it stands for.
    virtual void onDeliveryUnit(const HomeEntry& /*entry*/) {} // 85
    // The player claimed a reward of a track (the ladder kind, the reward, the tier's index): the home
    // follows it up on the track popups and with the popups the reward leads to.
    virtual void onTrackRewardClaimed(int32_t /*a*/, const RewardEntry* /*reward*/, int32_t /*index*/) {} // 86

    // Multicast lists (the callbacks' argument kinds: D, F, G an object; E, J an object and an int; I an
    // int and an object; H an int).
    ListenerList<> list1;
    ListenerList<int32_t> list2;
    ListenerList<int32_t> list3;
    ListenerList<bool> list4;
    ListenerList<> list5;
    ListenerList<> list6;
    ListenerList<> list7;
    ListenerList<> list8;
    ListenerList<> list9;
    ListenerList<const void*> list10;               // D
    ListenerList<const void*> list11;               // D
    ListenerList<const void*, int32_t> list12;      // E
    ListenerList<const void*, int32_t> list13;      // E
    ListenerList<const void*> list14;               // F
    ListenerList<int32_t> list15;
    ListenerList<const void*> list16;               // G
    ListenerList<> list17;
    ListenerList<> list18;
    ListenerList<int32_t> list19;                   // H
    ListenerList<> list20;
    ListenerList<int32_t, const void*> list21;      // I
    ListenerList<int32_t, const void*> list22;      // I
    ListenerList<const void*, int32_t> list23;      // J
    ListenerList<> list24;
    ListenerList<> list25;
    ListenerList<int32_t, const void*> list26;      // I
    ListenerList<int32_t, const void*> list27;      // I
    ListenerList<> list28;
    ListenerList<const void*, int32_t> list29;      // E
    ListenerList<const void*> list30;               // D
    ListenerList<int32_t, const void*, int32_t> list31; // K: an int, an object and an int
    ListenerList<int32_t, bool> list32;             // L: an amount and a flag (resource gains)

    // Drops every subscription of the owner from all 32 lists.
    void removeOwnerEverywhere(const void* owner);

    // Expires when the listener is destroyed: subscribers that may outlive it check it before they take
    // their entries away.
    std::weak_ptr<const void> lifetime() const { return lifetime_; }

private:
    std::shared_ptr<const void> lifetime_ = std::make_shared<char>(0);
};

// The three listener fields of a logic object: the current listener (never null), the one last set from
// outside (may be null) and the owned default, a bare LogicListener that swallows events while no screen
// is attached. Only the current listener is ever notified.
class LogicListenerSlot {
public:
    LogicListenerSlot();
    ~LogicListenerSlot();
    LogicListenerSlot(const LogicListenerSlot&) = delete;
    LogicListenerSlot& operator=(const LogicListenerSlot&) = delete;

    // Null makes the owned default current again.
    void setListener(LogicListener* listener);
    LogicListener& getListener() const { return *current_; }
    LogicListener* outsideListener() const { return outside_; }
    LogicListener& defaultListener() const { return *default_; }
    bool hasOutsideListener() const { return outside_ != nullptr; }

private:
    LogicListener* current_;
    LogicListener* outside_ = nullptr;
    std::unique_ptr<LogicListener> default_;
};

} // namespace ql
