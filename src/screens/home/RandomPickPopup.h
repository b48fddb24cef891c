#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app/BattleStart.h"
#include "app/StartChecks.h" // modeCapacity
#include "screens/ScreenNames.h"
#include "ui/Popup.h"

// The random pick (popup kind 143): a reel that shows the eligible locations (table-15 rows not excluded
// and marked for the pick) one card after another, lands on one after a random delay, shows how many
// players the server has found for it, and asks the server for a matched battle on the landed row
// (14118). The home screen is hidden while it is open; its close button shows the home again. The home's
// play handler opens it with two rows of its own. Main thread only.

namespace ql {

class GameButton;
class DisplayObject;
class MovieClip;
class Table15Data;

enum RandomPickRole : int {
    kPickContent,
    kPickClose,
    kPickTitle,
    kPickSpinButton,
    kPickCountText,
    kPickReel,
    kPickReelHidden,
    kPickWindow,
    kPickWindowPlaceholder,
    kPickHighlight,
    kPickPlace1,
    kPickPlace1Placeholder,
    kPickPlace2,
    kPickPlace2Placeholder,
    kPickPlace3,
    kPickPlace3Placeholder,
    kPickRoleCount
};

namespace random_pick {
inline constexpr const char kClipFile[] = "builtin/random_pick.qc";
inline constexpr const char kExport[] = "random_pick";
inline constexpr const char kPlaceFormat[] = "place_%d";
inline constexpr const char kPlaceholderName[] = "placeholder";
inline constexpr const char kCardStateName[] = "state";
inline constexpr const char kTitleKey[] = "random_pick.title";
inline constexpr const char kSpinKey[] = "random_pick.spin";
inline constexpr const char kCountKey[] = "random_pick.players"; // "<FOUND> / <NEEDED>"
inline constexpr const char kFoundToken[] = "<FOUND>";
inline constexpr const char kNeededToken[] = "<NEEDED>";
inline constexpr const char kStepSound[] = "random_pick_step";
inline constexpr const char kLandSound[] = "random_pick_land";
inline constexpr int32_t kStatusType = 20405;
} // namespace random_pick

const ScreenLayoutNames& randomPickNames();
const char* randomPickName(int role);

// A matchmaking status (20405): its state, the players found and needed, two more ints and a flag.
struct PickStatus {
    int32_t state = 0;
    int32_t found = 0;
    int32_t needed = 0;
    int32_t valueA = 0;
    int32_t valueB = 0;
    bool flag = false;
};

// The reel's shuffle: for i from the count down to 2, j = next(i) of the state, entries i - 1 and j swap.
void shufflePickRows(std::vector<const Table15Data*>& rows, int32_t& randomState);

class RandomPickPopup final : public Popup {
public:
    static constexpr int kKind = 143;
    // The card of a row (null: the row shows no card). The default makes the row's own clip.
    using CardFactory = std::function<std::unique_ptr<MovieClip>(const Table15Data& row)>;

    RandomPickPopup(const GameData* rowA, const GameData* rowB, const CardFactory& makeCard = CardFactory(),
                    int32_t (*randomMs)(int32_t) = nullptr);
    ~RandomPickPopup() override;

    // Closes every other popup, shows a new one and hides the home screen. Null when it was not shown.
    static RandomPickPopup* open(const GameData* rowA, const GameData* rowB);

    void update(float dt) override;
    void onButtonPressed(Button& button) override;
    bool closesOnOutsideTap() const override { return false; }
    bool keepsHomeElementsVisible() const override { return true; }

    // Raises the status state (never lowers it); true when it changed.
    bool setStatusState(int32_t state);
    // Takes a status record: the first one raises the state to 1.
    void applyStatus(const PickStatus& status);
    // The server's progress notice, taken as a status record.
    void onMatchProgress(const int32_t values[5], bool flag) override;

    const std::vector<const Table15Data*>& candidates() const { return candidates_; }
    const Table15Data* shownRow() const { return shownRow_; }
    MovieClip* shownCard() const { return shownCard_; }
    int32_t index() const { return index_; }
    bool landed() const { return landed_; }
    bool landingArmed() const { return request_.secondDelayArmed(); }
    int32_t claimsSent() const { return request_.sent(); }
    int32_t statusState() const { return statusState_; }
    int32_t playersFound() const { return playersFound_; }
    int32_t playersNeeded() const { return playersNeeded_; }
    bool waiting() const { return waiting_; }
    float revealTime() const { return revealTime_; }
    GameButton* spinButton() const { return spinButton_; }
    const String& countText() const { return countText_; }
    int32_t steps() const { return steps_; }

private:
    void showRow(const Table15Data* row, bool landing);
    void refreshSpinButton();
    void step();
    bool cardStopped() const;

    CardFactory makeCard_;
    GameButton* spinButton_ = nullptr;
    MovieClip* reel_ = nullptr;
    MovieClip* window_ = nullptr;
    std::vector<MovieClip*> cards_; // one per candidate with a card: in their places (the reel owns them)
    std::vector<std::unique_ptr<MovieClip>> unplacedCards_; // the cards the reel has no place for
    std::vector<const Table15Data*> candidates_;
    MovieClip* shownCard_ = nullptr;     // the shown row's card, in the window (null: none shown)
    DisplayObject* windowSlot_ = nullptr; // what the window shows in the card's place (the window owns it)
    std::unique_ptr<MovieClip> looseCard_;
    const Table15Data* shownRow_ = nullptr;
    bool waiting_ = false;
    float statusTimer_ = 0.0f;
    float revealTime_ = 0.0f;
    int32_t playersFound_ = 0;
    int32_t playersNeeded_ = 0;
    int32_t statusState_ = 0;
    int32_t index_ = 0;
    bool landed_ = false;
    AutomaticBattleRequest request_;
    float elapsed_ = 0.0f;
    float sinceStep_ = 0.0f;
    int32_t steps_ = 0;
    String countText_;
};

// Registers kind 143 (made by the home's play handler with its two rows).
void registerRandomPickPopupKind();

} // namespace ql
