#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "core/LongId.h"
#include "core/String.h"
#include "ui/PagedPopup.h"

// The season ranking page of the paged popup: the board of one season (the latest of the running home's
// season list, or the one before it) in one of two scopes, numbered (the player's own scope) or named (the
// player's group). Changing the season or the scope only asks the server (14403: named, kind 3, no row,
// season); the page changes when the matching answer (24403) arrives: an answer of kind 3 for the selected
// season replaces the list (the scroll position of the old one kept per scope) and sets the scope from the
// answer; an answer of the numbered scope for the latest season also gives the player's own position.

namespace ql {

class CatalogueMessage;
class FieldRecord;
class GameButton;
class HomeSettings;
class RankingPanel;
class ScrollView;

// What a ranking answer (24403) says to a ranking page.
struct RankingAnswer {
    int32_t kind = 0;
    int32_t level = 0;
    LongId group;            // zero for the numbered scope
    int32_t ownPosition = -1;
    int32_t scopeNumber = 0;
    String scopeName;
    bool hasGroup() const { return !group.isZero(); }
    static RankingAnswer read(const FieldRecord& fields);
};

class SeasonRankingPage : public TabPage {
public:
    static constexpr int kPageId = 9;
    static constexpr int32_t kRequestKind = 3;
    static constexpr int32_t kRequestType = 14403;
    static constexpr int32_t kAnswerType = 24403;
    static constexpr int32_t kRangeTableKind = 58;
    // The configuration value of the linked context that holds the numbered scope's number.
    static constexpr int32_t kScopeNumberConfig = 40;
    // The game-wide option that picks the note's text.
    static constexpr const char* kNoteOption = "RankingSeasonNoteAlt";

    SeasonRankingPage();
    ~SeasonRankingPage() override;

    // 3.
    int32_t getRequestKind() const { return kRequestKind; }
    // The second value of the season entry of the selected season x 100,000 (0 without one).
    int64_t getRankingValue() const;
    MovieClip* getPageClip() const { return getClip(); }
    float getSavedScrollNumbered() const { return savedScrollNumbered_; }
    float getSavedScrollNamed() const { return savedScrollNamed_; }
    // True until a list has been built from an answer.
    bool isWaitingForList() const { return !listBuilt_; }

    void onButtonPressed(Button& button) override;
    void fillTitle(TextField* field) override;
    // A 24403 goes to onRanking; the page never takes a message (0).
    int handleMessage(const Message& message) override;
    void onRanking(const RankingAnswer& answer, const FieldRecord& fields);
    // 14403 (named, 3, no row, season).
    void request(bool named);
    void refreshScopeButtons(bool group, int32_t number, const String& name);
    void refreshSeasonButtons();
    void update(float dt) override;

    // The largest season id of the linked context (-1 without seasons or a context).
    static int32_t latestSeason();

    int32_t season() const { return season_; }
    bool isNamed() const { return named_; }
    bool hasReceived() const { return received_; }
    int32_t ownPosition() const { return ownPosition_; }
    const RankingPanel* list() const { return list_.get(); }
    ScrollView* listView() const { return listView_.get(); }
    GameButton* seasonButton() const { return seasonButton_; }
    GameButton* previousSeasonButton() const { return previousSeasonButton_; }
    GameButton* numberedButton() const { return numberedButton_; }
    GameButton* namedButton() const { return namedButton_; }
    GameButton* rangeButton() const { return rangeButton_; }
    // The range table (a popup of kind 58, centred and forced) opened with the season's value and the
    // player's position: its screen installs the opener; without one the range button does nothing.
    using RangeTableOpener = std::function<void(int32_t value, int32_t ownPosition)>;
    static RangeTableOpener& rangeTableOpener();
    // Whether a button shows its selected look.
    static bool showsSelected(const GameButton* button);

private:
    void dropList();

    bool received_ = false;
    int32_t season_ = -1;
    bool named_ = false;
    GameButton* seasonButton_ = nullptr;
    GameButton* previousSeasonButton_ = nullptr;
    GameButton* numberedButton_ = nullptr;
    GameButton* namedButton_ = nullptr;
    GameButton* rangeButton_ = nullptr;
    float savedScrollNamed_ = 0.0f;
    float savedScrollNumbered_ = 0.0f;
    std::unique_ptr<RankingPanel> list_;
    std::unique_ptr<ScrollView> listView_; // in the list placeholder's place; shows the list's rows
    bool listBuilt_ = false;
    int32_t ownPosition_ = -1;
};

// The home screen's create functions.
std::unique_ptr<TabPage> createSeasonRankingPage();
// True when the value is below 3 or above 6.
bool isOutsideRange3To6(int32_t value);

} // namespace ql
