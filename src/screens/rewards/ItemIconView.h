#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/String.h"
#include "screens/rewards/ModelTurntableButton.h"
#include "ui/Button.h"
#include "ui/DisplayObjectWatch.h"

// The live icon of an item: the item's 3-D model in a square viewport laid into the turntable area of a
// clip the screen already has, and an optional info button. The view listens to its buttons: the info
// button shows the row's hint, a tap on the turntable plays the row's voice and a drag on it turns the
// model. Main thread only.

namespace ql {

class GameData;
class ItemBadge;
class ModelViewportDisplay;
class MovieClip;

namespace item_icon_view {
inline constexpr const char kSinglePart[] = "single_model";
inline constexpr const char kDoublePart[] = "double_model";
inline constexpr const char kStillChild[] = "still";
inline constexpr const char kTurntableArea[] = "turntable";
inline constexpr const char kInfoButton[] = "info_button";
// The character's sounds that are its first and second voice.
inline constexpr int kVoiceSound = 1;
inline constexpr int kSecondVoiceSound = 4;
inline constexpr const char kCompanionArea[] = "companion_area";
// Shown in the two-model arrangement (and hidden in the single one), and the reverse.
inline constexpr const char kDoubleChildren[4][16] = {"double_a", "double_b", "double_c", "double_d"};
inline constexpr const char kSingleChildren[2][16] = {"single_a", "single_b"};
inline constexpr int kViewportKind = 3;
inline constexpr int kStartAnimation = 9;
inline constexpr int kLoopAnimation = 8;
inline constexpr float kHoldBlend = -1.0f;
} // namespace item_icon_view

struct ColorTransform;
class CharacterData;
class Table04Data;
class Table29Data;

// The character an item (table-29) row dresses: its partner's character, else the character whose own item
// it is; null without either.
const CharacterData* skinCharacterOf(const Table29Data* skin);
// The item's voice rows: its character's first and second voice as the item sets them (none missing; empty
// without a character).
std::vector<const Table04Data*> characterVoiceRows(const Table29Data* skin);
// Plays one of the item's voice rows, chosen at random, at the volume; nothing while one of them is still
// playing or when it has none. True when a row was asked to play.
bool playCharacterVoice(const Table29Data* skin, float volume);

class ItemIconView : public IButtonListener {
public:
    // Builds the view on `clip` (not owned; it must outlive the view) and shows the row.
    static std::unique_ptr<ItemIconView> create(const GameData* row, MovieClip* clip, float timeFactor);
    ~ItemIconView() override;
    ItemIconView(const ItemIconView&) = delete;
    ItemIconView& operator=(const ItemIconView&) = delete;

    // Shows another row: the viewport is made anew (also for the same row).
    void setItem(const GameData* row, float timeFactor);
    void update(float dt);
    void setTurntablesTouchable(bool touchable);
    void playAnimation(int id, float timeFactor);
    void setAnimation(int id, int frame, float blend);
    // Gives the models of both viewports the transform's alpha and additive colour (their multiplied
    // colour stays as it is).
    void applyColor(const ColorTransform& colour);
    // Plays the row's character voice at full volume (a turntable press does the same).
    void playVoice();

    const String& listenerText() const override;
    void onButtonPressed(Button& button) override;

    const GameData* row() const { return row_; }
    // The buttons belong to the clip: null once the clip deleted them.
    ModelTurntableButton* turntableA() const;
    ModelTurntableButton* turntableB() const;
    GameButton* infoButton() const { return live(infoButton_); }
    ModelViewportDisplay* mainViewport() const { return main_.get(); }
    ModelViewportDisplay* companionViewport() const { return companion_.get(); }
    ItemBadge* badge() const { return badge_.get(); }
    // How often a turntable press asked for the row's voice, and the info button for its hint.
    int voiceRequests() const { return voiceRequests_; }
    int hintRequests() const { return hintRequests_; }

private:
    ItemIconView() = default;
    static GameButton* live(const DisplayObjectWatch& watch) {
        return static_cast<GameButton*>(const_cast<DisplayObject*>(watch.get()));
    }

    // Held by the clip (in the turntable area's and the info child's places), which may go first or last:
    // watched, and their listener cleared when the view goes.
    DisplayObjectWatch turntableA_;
    DisplayObjectWatch turntableB_;
    const GameData* row_ = nullptr;
    std::unique_ptr<ModelViewportDisplay> main_;
    std::unique_ptr<ModelViewportDisplay> companion_;
    DisplayObjectWatch infoButton_;
    std::unique_ptr<ItemBadge> badge_; // made once on the info button's clip
    const GameData* listedRow_ = nullptr;
    int voiceRequests_ = 0;
    int hintRequests_ = 0;
};

} // namespace ql

namespace ql {
class CharacterData;
class Table29Data;
// The still icon of a screen's featured item: the view on the screen's featured-item child, its turntables
// untouchable, animation 9 held (-1, -1.0) and one update. Null without that child.
inline constexpr const char kFeaturedItemChild[] = "featured_item";
std::unique_ptr<ItemIconView> showFeaturedItemIcon(MovieClip& screen, const GameData* row);
// The model row a row is shown with: an item row (table 29) itself, a character's default look, the look
// of the character an entry of table 23 refers to; null for any other row.
const Table29Data* modelRowOf(const GameData* row);
// The companion a model row shows beside its model: the companion character and the look its view shows
// (the second reference of `linked`'s model row, else the companion's own default look). Both null when
// the model row names no companion or does not show it.
struct CompanionModel {
    const CharacterData* character = nullptr;
    const Table29Data* look = nullptr;
};
CompanionModel companionOf(const Table29Data* modelRow, const GameData* linked);
// The further model two rows carry in every model view of theirs (a rider beside the archer and the
// duelist, kPairedModelRows): the fixed character and the look named by `linked`'s name with
// kPairedLookSuffix, else that character's default look. Both null for any other row.
struct PairedModelRow {
    const char* row;
    const char* character;
};
inline constexpr PairedModelRow kPairedModelRows[] = {{"archer", "mage"}, {"duelist", "knight"}};
inline constexpr const char kPairedLookSuffix[] = "_ranger";
CompanionModel pairedModelOf(const GameData* modelRow, const GameData* linked);
// The character a row's model belongs to (the row itself, or the character an item or entry refers to).
const CharacterData* modelCharacterOf(const GameData* row);
} // namespace ql
