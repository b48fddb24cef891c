#pragma once

#include "core/LongId.h"
#include "core/String.h"

#include <memory>

#include <cstdint>
#include <vector>

#include "ui/ClipWidget.h"

// The home screen: the root of what the home shows under its popups (the background, the counters the
// flying items land on, the panels). The home screen holder owns it between enter and leave and hands it
// what the home logic's events say. This class is the screen's interface: its operations are virtual and
// the client installs the maker of its real screen at start (setMaker); without one the holder makes this
// class itself, a stand-in whose every operation records what it was told, so that tests without screens
// read it. Main thread only.

namespace ql {

// The counts that buttons of the home screen show on their badges: counter button 3's two counts and
// whether its check holds (its alert label needs it), the web page button's alert, the counts of button 5
// and of the social group and team buttons, and the characters button's count and alert.
struct HomeBadgeCounts {
    int32_t counterThreeFirst = 0;
    int32_t counterThreeSecond = 0;
    bool counterThreeCheck = false;
    int32_t moreEntryAlert = 0;
    int32_t buttonFive = 0;
    int32_t socialGroup = 0;
    int32_t socialTeam = 0;
    int32_t characters = 0;
    int32_t charactersAlert = 0;
    bool operator==(const HomeBadgeCounts&) const = default;
};

class GameData;
class HomeEntry;
class HomeMode;
class HomeScreenHolder;
class ModelPopupWalker;
class ProfileEntry;
class TeamRoom;

// An entry of the home screen's entry list: its id and its highlight flag.
struct HomeScreenEntry {
    int32_t id = 0;
    bool highlight = false;
};

class HomeScreen : public ScalableWidget {
public:
    // Makes the screen a holder shows at enter; null: the stand-in.
    using Maker = std::unique_ptr<HomeScreen> (*)(HomeScreenHolder& holder);
    static void setMaker(Maker maker);
    static Maker maker();
    // The installed maker's screen, else the stand-in.
    static std::unique_ptr<HomeScreen> make(HomeScreenHolder& holder);

    // The screen's entries in list order; findEntry gives the first with the id, or null.
    std::vector<HomeScreenEntry> entries;
    HomeScreenEntry* findEntry(int32_t id) {
        for (HomeScreenEntry& entry : entries) {
            if (entry.id == id) {
                return &entry;
            }
        }
        return nullptr;
    }

    HomeScreen();
    ~HomeScreen() override;

    // The kind of screen the home shows (0: the plain home).
    int32_t kind() const { return kind_; }

    // The selected home entry (the one the play button starts; null: none) and its data row.
    virtual const ProfileEntry* selectedEntry() const { return nullptr; }
    // No entry is selected or the selected one is not entry 12.
    bool selectedEntryIsNotKind12() const;
    // A map entry (20 to 29) is selected.
    bool isMapEntrySelected() const;
    // The home's entry list popup (kind 26) for the selected entry in the mode; false when it did not open
    // (the stand-in has none).
    virtual bool openEntryListAt(int /*mode*/) { return false; }
    // The entry list opened for a claimed track reward, whose cards of the entry kind pulse outside a room
    // (false when it did not open; the stand-in counts the asks).
    virtual bool openEntryListForReward(int32_t pulseKind) {
        ++rewardEntryLists;
        lastRewardPulseKind = pulseKind;
        return false;
    }
    int32_t rewardEntryLists = 0;
    int32_t lastRewardPulseKind = -1;
    // The reward list's entry the screen shows, with the progress it shows (percent). showRewardProgress
    // shows it at once; animateRewardProgress runs the progress from the shown value up to `percent` (the
    // stand-in ends it at once).
    const GameData* rewardRow = nullptr;
    int32_t rewardPercent = 0;
    virtual void showRewardProgress(const GameData* row, int32_t percent) {
        rewardRow = row;
        rewardPercent = percent;
        ++rewardProgressShown;
    }
    virtual void animateRewardProgress(const GameData* row, int32_t percent) {
        rewardRow = row;
        rewardPercent = percent;
        ++rewardAnimations;
    }
    int32_t rewardProgressShown = 0;
    int32_t rewardAnimations = 0;
    // The progress preview shown anew (the stand-in counts).
    virtual void refreshProgressPreview() { ++previewRefreshes; }
    int32_t previewRefreshes = 0;
    // The room view's settings wait for the server after a confirmed settings popup (the stand-in has no
    // room view).
    virtual void markRoomSettingsPending() {}

    // Enter's build: the layout, the badge layer and the panels.
    virtual void layout() { ++layouts; }
    // Every layout part of the screen shown or hidden: the solo panel hides them while it shows.
    virtual void setLayoutPartsVisible(bool /*visible*/) {}
    virtual void refreshBadgeLayer() { ++badgeRefreshes; }
    // The panels go on, the home bar above them (its index is where it returns after a lift).
    virtual void buildPanels() {
        addChild(&homeBar_);
        homeBarIndex_ = homeBar_.getIndexInParent();
        ++panelBuilds;
    }
    // The home bar: the part of the screen a panel that lifts it raises above the popups while it is open
    // (moveHomeBar); otherwise a child of its place at its saved index.
    virtual DisplayObject& homeBar() { return homeBar_; }
    int32_t homeBarIndex() const { return homeBarIndex_; }
    // Lifts the bar into the popup manager's layer 2, or puts it back at its index in its place; false
    // when it could not be moved.
    virtual bool liftHomeBar(bool lift);
    // The layer a screen draws above everything else it shows (not owned; null: none).
    void setTopLayer(Sprite* layer) { topLayer_ = layer; }
    Sprite* topLayer() const { return topLayer_; }
    // Where the items flying to the home's counters are drawn: the top layer when the screen has one, else
    // its clip (a screen without a clip, the stand-in, draws them itself).
    Sprite* itemLayer();
    // A full refresh: layout, panels and badges again.
    virtual void refreshAll() {
        layout();
        refreshPanels();
        refreshBadgeLayer();
        ++fullRefreshes;
    }
    virtual void refreshPanels() { ++panelRefreshes; }
    // The player's group changed (the group data came): what the screen shows of the group is shown anew.
    virtual void refreshGroupPanel() { ++groupPanelRefreshes; }
    int32_t groupPanelRefreshes = 0;
    // The selected entry and, after it, the characters on the home (the team's places and invite slots)
    // shown anew.
    virtual void refreshSelectedEntryAndTeam() { ++teamRefreshes; }
    int32_t teamRefreshes = 0;
    // The home mode's refresh with reason 0 first closes what a touch on the home closes (the panel set,
    // the room view's overlays, the side menu); nothing in the stand-in.
    virtual void closeOverlays() { ++overlayCloses; }
    int32_t overlayCloses = 0;
    // The room view while the player is in a room: enterRoom builds it for the room (the room's message log
    // holds `messages` entries), onRoomUpdated shows a new state of the same room on it (building it when
    // there is none), leaveRoom takes it away (the solo state). The stand-in keeps what it was told in
    // roomView; the real screen keeps it too, beside its view.
    struct RoomViewRecord {
        bool shown = false;
        LongId roomId;
        int32_t kind = 0;
        int32_t members = 0;
        int32_t invites = 0;
        int32_t messages = 0;
        int32_t shows = 0;    // a new state shown on the view
        int32_t rebuilds = 0; // the view built anew
        int32_t resets = 0;   // the view taken away
    };
    RoomViewRecord roomView;
    virtual void enterRoom(const TeamRoom& room, int32_t messages);
    virtual void onRoomUpdated(const TeamRoom& room);
    virtual void leaveRoom();
    virtual bool hasRoomView() const { return roomView.shown; }
    // The first room-or-solo refresh of a screen the holder has just entered: leaveRoom unless a room view
    // is shown.
    void leaveRoomUnlessInRoom() {
        if (!hasRoomView()) {
            leaveRoom();
        }
    }
    // The widgets that follow the selected entry, refreshed without their transition animation.
    virtual void refreshEntryWidgets() { ++entryWidgetRefreshes; }
    int32_t entryWidgetRefreshes = 0;
    // A battle start the screen is asked for: the home entry (null: none), the location row, the start mode
    // (3: a battle simulated on the device; 4 and 7: a direct request; 6: the random pick; others: a server
    // match), the first character (null: the screen's first selected one), the other characters and
    // whether one of the screen's panels asked for it. The stand-in keeps the last one it was told.
    struct BattleStartRequest {
        const ProfileEntry* entry = nullptr;
        const GameData* row = nullptr;
        int32_t startMode = 1;
        const GameData* firstCharacter = nullptr;
        std::vector<const GameData*> otherCharacters;
        bool fromPanel = false; // also the first int a device battle keeps (1)
        int32_t localValueA = 0; // the two ints a device battle keeps
        int32_t localValueB = 0;
        const GameData* extraRow = nullptr; // the second row of a direct request and of the random pick
    };
    virtual void startBattle(const BattleStartRequest& request) {
        lastBattleStart = request;
        ++battleStarts;
    }
    BattleStartRequest lastBattleStart;
    int32_t battleStarts = 0;
    // The first-visit check when the game was not opened from a notification.
    virtual void runFirstVisitCheck() { ++firstVisitChecks; }
    // Per frame (seconds of the screen's clock); hasOpenSubPanel then says whether a sub-panel of the
    // screen is open (the holder then lets the screen fade).
    void update(float screenDt) override {
        ++updates;
        showNextModelPopup();
        stepHighlight(screenDt);
    }
    // The home whose pending model entries the screen's update shows, one walk a frame (null: none).
    void setModelPopupHome(HomeMode* home) { modelPopupHome_ = home; }
    // The walk over the home's pending model entries that opens their popups (made at the first); the
    // number of commands and popups it gave, 0 without a home.
    int showNextModelPopup();
    // The walk over the pending model entries (null before its first frame).
    const ModelPopupWalker* modelPopups() const { return modelPopups_.get(); }
    virtual bool hasOpenSubPanel() const { return subPanelOpen; }
    // Where a flying item of a kind lands on the screen, for the kinds that do not land on the side bar
    // (null: none; the stand-in lands them on itself).
    virtual DisplayObject* flyingTargetFor(int /*kind*/) { return this; }
    // The side-bar entry of an order index 0 to 6: the clip of its place (null: none). The stand-in makes
    // a bare place per order on first ask, at the screen's top right.
    virtual DisplayObject* findSideEntry(int order) const;
    // One delivery unit applied to the model: its kind, its first and second amounts, the amounts of its
    // items, its data row and its record's two ints. The screen starts the flying items it stands for.
    struct DeliveryUnit {
        int32_t kind = -1;
        int32_t amounts[2] = {0, 0};
        std::vector<int32_t> itemAmounts;
        const GameData* row = nullptr;
        int32_t record[2] = {0, 0};
    };
    // The unit of a claimed home entry: its type; its first two varint fields (0 where the field is of
    // another kind); the amounts of its sub-items (the second int of each); its row (a row field, else for
    // type 90 the row its second varint names); its optional reward as {type, value}.
    static DeliveryUnit deliveryUnitOf(const HomeEntry& entry);
    virtual void onDeliveryUnit(const DeliveryUnit& unit) { lastDeliveryKind = unit.kind; }
    int32_t lastDeliveryKind = -1;
    bool subPanelOpen = false;
    int32_t updates = 0;

    // The two-step highlight animation (a popup over the home draws the eye to the screen): step 1, then
    // step 2, each kHighlightStepSeconds of the screen's frames, then none (0). Starting it again while
    // it runs begins it anew; whoever starts it asks highlightRunning first.
    static constexpr float kHighlightStepSeconds = 0.4f;
    void startHighlightAnimation() {
        highlightStep = 1;
        highlightTime = 0.0f;
        ++highlightStarts;
    }
    bool highlightRunning() const { return highlightStep != 0; }
    int32_t highlightStep = 0;
    float highlightTime = 0.0f; // seconds into the current step
    int32_t highlightStarts = 0;
    // The badge on the characters button: how many of the player's characters are highlighted (the holder
    // sets it every frame from the home logic; 0 shows no badge).
    int32_t characterBadge = 0;
    // The notice badge value the screen drew last (cached); the notice downloads reset it to 0 whenever
    // their counts change, so that the badge is drawn again.
    int32_t cachedBadgeValue = 0;

    // The screen's open actions (kind, with the text naming what asked for it); kind 5 is the one the web
    // panels' right swipe asks for.
    static constexpr int32_t kWebSwipeAction = 5;
    virtual void openAction(int32_t kind, const String& text) {
        lastOpenAction = kind;
        lastOpenText = text;
        ++openActions;
    }
    int32_t lastOpenAction = -1;
    String lastOpenText;
    int32_t openActions = 0;

    // What the events hand over.
    void notifyA() { ++notifications; }
    void forwardA(const void* object) {
        lastObject = object;
        ++forwards;
    }
    void forwardB(int32_t a, int32_t b) { storeValuePair(a, b); }
    void forwardC(int32_t a, int32_t b) { storeValuePair(a, b); }
    // The value a popup-refresh event carries.
    void takeValue(const void* object) { lastObject = object; }
    // An entry's kind the screen brings forward.
    void showEntryKind(int32_t entryKind) { shownEntryKind = entryKind; }
    // A row and its new value (or moved index).
    void setRowValue(const GameData* row, int32_t value) {
        lastRow = row;
        lastRowValue = value;
    }
    // The two ints the home's events hand over, kept by the screen.
    void storeValuePair(int32_t a, int32_t b) {
        storedInts[0] = a;
        storedInts[1] = b;
        ++forwards;
    }

    int32_t layouts = 0;
    int32_t badgeRefreshes = 0;
    int32_t panelBuilds = 0;
    int32_t fullRefreshes = 0;
    int32_t panelRefreshes = 0;
    int32_t firstVisitChecks = 0;
    int32_t notifications = 0;
    int32_t forwards = 0;
    const void* lastObject = nullptr;
    int32_t shownEntryKind = -1;
    const GameData* lastRow = nullptr;
    int32_t lastRowValue = 0;
    int32_t storedInts[2] = {0, 0};

protected:
    void recordRoom(const TeamRoom& room);
    void stepHighlight(float dt) {
        if (highlightStep == 0 || !(dt > 0.0f)) {
            return;
        }
        highlightTime += dt;
        while (highlightStep != 0 && highlightTime >= kHighlightStepSeconds) {
            highlightTime -= kHighlightStepSeconds;
            highlightStep = highlightStep == 1 ? 2 : 0;
        }
        if (highlightStep == 0) {
            highlightTime = 0.0f;
        }
    }

private:
    mutable std::unique_ptr<Sprite> standInSides_[7];
    int32_t kind_ = 0;
    Sprite homeBar_; // leaves whichever parent holds it when the screen goes
    Sprite* topLayer_ = nullptr;
    int32_t homeBarIndex_ = -1;
    HomeMode* modelPopupHome_ = nullptr;
    std::unique_ptr<ModelPopupWalker> modelPopups_;
};

} // namespace ql
