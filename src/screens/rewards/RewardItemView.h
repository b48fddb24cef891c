#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/String.h"

// The view of one reward entry (a reward, a delivery unit or a shop item) in a layout code: it makes the
// reward clip of the entry's type for that layout (or fills a clip the caller hands in), writes the texts,
// frames, icons and 3-D models the type calls for, and keeps what it made until it is deleted. Owners add
// the clip to their display list, call update every frame and delete the view with their screen. Main
// thread only.

namespace ql {

class DataClipSlot;
class DisplayObject;
class GameData;
class ItemIconView;
class GearSlotCard;
class ModelViewportDisplay;
class CharacterData;
class MovieClip;
class PanelInputField;
class Table29Data;
struct RewardEntry;

// The children of a reward clip, by role (names are matched ignoring case), and the texts the views write.
namespace reward_item_view {
inline constexpr const char kTitle[] = "title";
inline constexpr const char kTitleAlt[] = "title_alt";
inline constexpr const char kSubtitle[] = "subtitle";
inline constexpr const char kNameText[] = "name";
inline constexpr const char kLinkedName[] = "linked_name";
inline constexpr const char kDescription[] = "description";
inline constexpr const char kCountText[] = "count";
inline constexpr const char kCountBox[] = "count_box";
inline constexpr const char kCountHolder[] = "count_holder";
inline constexpr const char kBackground[] = "bg";
inline constexpr const char kContent[] = "content";
inline constexpr const char kType41Area[] = "type41_area";
inline constexpr const char kIconPlaceholder[] = "icon";
inline constexpr const char kItemIconPlaceholder[] = "item_icon";
inline constexpr const char kRarity[] = "rarity";
inline constexpr const char kRarityLabel[] = "rarity_label";
inline constexpr const char kSecondRarityLabel[] = "rarity_label_b";
inline constexpr const char kRarityText[] = "rarity_text";
inline constexpr const char kSecondRarityText[] = "rarity_text_b";
inline constexpr const char kCaptionText[] = "caption";
inline constexpr const char kBannerText[] = "banner";
inline constexpr const char kFurtherText[] = "further";
inline constexpr const char kPortraitPlaceholder[] = "portrait";
inline constexpr const char kPortraitFrame[] = "portrait_frame";
inline constexpr const char kPortraitSlot[] = "portrait_place";
inline constexpr const char kAmountBox[] = "amount_box";
inline constexpr const char kAmountText[] = "amount";
inline constexpr const char kAmountCaption[] = "amount_caption";
inline constexpr const char kMarker[] = "marker";
inline constexpr const char kTypeMarkerFormat[] = "type_%d";
inline constexpr int kTypeMarkerCount = 100;
inline constexpr const char kShowcase[] = "showcase";
inline constexpr const char kShowcasePlaceholder[] = "showcase_place";
inline constexpr const char kIconViewPlaceholder[] = "icon_view_place";
inline constexpr const char kSlotCardArea[] = "slot_card_area";
inline constexpr const char kSlotCardPlaceholder[] = "slot_card_place";
inline constexpr const char kStatsArea[] = "stats";
inline constexpr const char kStatsAreaAlt[] = "stats_b";
inline constexpr int32_t kStatsKind = 7; // the tier track a type-8 reward's stats panel reads
inline constexpr const char kModelPlaceholder[] = "model_place";
inline constexpr const char kModelArea[] = "model_area";
inline constexpr const char kModelAreaB[] = "model_area_b";
inline constexpr const char kModelAreaC[] = "model_area_c";
inline constexpr const char kModelAreaPlaceholder[] = "model_area_place";
inline constexpr const char kModelHiddenChild[] = "model_shadow";
// How far the view of a model moves aside when its companion stands in the same view.
inline constexpr float kCompanionShift = 50.0f;
inline constexpr const char kFiveIconStrip[] = "icons";
inline constexpr const char kStripPartFormat[] = "icons_%d";
inline constexpr const char kStripSlotFormat[] = "slot_%d";
inline constexpr const char kRootSlotFormat[] = "icon_%d";
inline constexpr const char kRootSlotCopyFormat[] = "icon_%d_b";
inline constexpr const char kOwnedBadge[] = "owned_badge";
inline constexpr const char kOwnedBadgeText[] = "owned_text";
inline constexpr const char kItemHiddenChild[] = "item_back";
inline constexpr const char kItemSecondText[] = "item_info";
inline constexpr const char kSumTexts[3][8] = {"sum_a", "sum_b", "sum_c"};
inline constexpr const char kInputText[] = "input";
inline constexpr const char kTextA[] = "text_a";
inline constexpr const char kTextB[] = "text_b";
inline constexpr const char kBundleFrame[] = "bundle_frame";
inline constexpr const char kNoNameMarker[] = "-";
inline constexpr const char kStagePlaceholderFormat[] = "%s_place";
// Frame labels.
inline constexpr const char kShownLabel[] = "shown";
inline constexpr const char kRarityLabelFormat[] = "rarity_%d"; // rarities 2 to 5 (type 19's second label: 0 to 2)
inline constexpr const char kRarityDefaultLabel[] = "rarity_default";
inline constexpr const char kKindLabelFormat[] = "kind_%d";     // kinds 1 to 5
// Exports of the reward clip file.
inline constexpr const char kTierExportFormat[] = "reward_tier_%d";
inline constexpr const char kPortraitPrefix[] = "portrait_";
inline constexpr const char kPortraitSuffix[] = "_big";
inline constexpr const char kRowPortraitPrefix[] = "portrait_small_";
inline constexpr const char kType29Export[] = "reward_icon_type29";
// Texts (localization keys).
inline constexpr const char kPlainAmountKey[] = "TID_REWARD_AMOUNT";        // <AMOUNT>
inline constexpr const char kTypeTextFormat[] = "TID_REWARD_TYPE_%d";        // layout 27, plain types
inline constexpr const char kTypeTemplateFormat[] = "TID_REWARD_TITLE_%d";  // <NAME>
inline constexpr const char kRarityTemplateKey[] = "TID_REWARD_RARITY";     // <NAME>, <TEXT>
inline constexpr const char kShowcaseTemplateKey[] = "TID_REWARD_SHOWCASE"; // <TEXT>: the rarity's name
inline constexpr const char kFramedItemKey[] = "TID_REWARD_FRAMED_ITEM";
inline constexpr const char kFramedStatusText[] = "status";
inline constexpr const char kRarityNameFormat[] = "TID_RARITY_%d";
inline constexpr const char kRaritySecondFormat[] = "TID_RARITY_%d_INFO";
inline constexpr const char kNewCharacterKey[] = "TID_REWARD_NEW_CHARACTER";
inline constexpr const char kBannerKey[] = "TID_REWARD_BANNER";
inline constexpr const char kFurtherKey[] = "TID_REWARD_FURTHER";
inline constexpr const char kCaptionKey[] = "TID_REWARD_CAPTION";
inline constexpr const char kAmountCaptionKey[] = "TID_REWARD_AMOUNT_CAPTION";
inline constexpr const char kRowSubtitleKey[] = "TID_REWARD_ROW_SUBTITLE";
inline constexpr const char kItemSubtitleKeys[3][32] = {"TID_REWARD_ITEM_READY", "TID_REWARD_ITEM_STOCK",
                                                        "TID_REWARD_ITEM_LOCKED"};
inline constexpr const char kItemSubtitleDefaults[3][16] = {"Ready", "In stock", "New"};
inline constexpr const char kOwnedKey[] = "TID_REWARD_OWNED";
inline constexpr const char kSlotTitleKeys[2][32] = {"TID_REWARD_STAR_ITEM", "TID_REWARD_GEAR"};
inline constexpr const char kStageTextKeys[3][32] = {"TID_REWARD_STAGE_19", "TID_REWARD_STAGE_25",
                                                     "TID_REWARD_STAGE_35"};
inline constexpr const char kProfileTitleKeys[5][32] = {"TID_REWARD_PROFILE_ICON", "TID_REWARD_PLAYER_ICON",
                                                        "TID_REWARD_EVENT_ICON", "TID_REWARD_TEAM_ICON",
                                                        "TID_REWARD_CLUB_ICON"};
inline constexpr const char kProfileKindFormat[] = "TID_PROFILE_KIND_%d";
inline constexpr const char kProfileKindSixFormat[] = "TID_PROFILE_SPECIAL_%d";
inline constexpr const char kType26AltKey[] = "TID_REWARD_NEW_LOOK";
inline constexpr const char kType18Key[] = "TID_REWARD_TYPE_18_TITLE";
inline constexpr const char kType44Key[] = "TID_REWARD_TYPE_44_TITLE";
inline constexpr const char kType29Key[] = "TID_REWARD_TYPE_29_TITLE";
inline constexpr const char kType37Keys[2][32] = {"TID_REWARD_PASS_FULL", "TID_REWARD_PASS"};
inline constexpr const char kType12Keys[2][32] = {"TID_REWARD_POINTS_A", "TID_REWARD_POINTS_B"};
inline constexpr const char kType41Keys[2][32] = {"TID_REWARD_LEVEL_A", "TID_REWARD_LEVEL_B"};
inline constexpr const char kNamePlaceholder[] = "<NAME>";
inline constexpr const char kTextPlaceholder[] = "<TEXT>";
inline constexpr const char kAmountPlaceholder[] = "<AMOUNT>";
// The marker that keeps a type-9 name on several lines.
inline constexpr const char kMultiLineMarker[] = "\n";
// The number format of counted amounts.
inline constexpr const char kCountFormat[] = "x%d";
inline constexpr const char kPointsFormat[] = "+%d";
// The layouts that stand on a stage (their model lies in a placeholder of the clip).
bool isStageLayout(int32_t layout);
} // namespace reward_item_view

class RewardItemView {
public:
    // The view of the entry (not owned; it must outlive the view) in the layout. With a target clip the
    // view fills it and does not own it; otherwise it makes the reward clip of the entry for the layout
    // (an entry without one leaves the view empty: no clip, nothing made).
    static std::unique_ptr<RewardItemView> create(const RewardEntry* entry, int32_t layout, MovieClip* target);
    virtual ~RewardItemView();
    RewardItemView(const RewardItemView&) = delete;
    RewardItemView& operator=(const RewardItemView&) = delete;

    // One frame: on the first, the item's second text; every frame the models follow their area outside
    // stage layouts and are updated; layout 28 moves to the next variant each time its showcase has played
    // to its end.
    void update(float dt);

    int32_t layout() const { return layout_; }
    const RewardEntry* entry() const { return entry_; }
    MovieClip* clip() const { return clip_; }
    bool ownsClip() const { return ownsClip_; }
    // The clip handed over to a caller that shows it on its own (the view keeps deleting it).
    DataClipSlot* iconSlot() const { return iconSlot_.get(); }
    const std::vector<std::unique_ptr<MovieClip>>& extraClips() const { return extraClips_; }
    GearSlotCard* slotCard() const { return slotCard_.get(); }
    ModelViewportDisplay* modelViewport() const { return model_.get(); }
    ModelViewportDisplay* companionViewport() const { return companion_.get(); }
    ItemIconView* iconView() const { return iconView_.get(); }
    ItemIconView* secondIconView() const { return secondIconView_.get(); }
    const std::vector<const GameData*>& variantRows() const { return variantRows_; }
    int variantIndex() const { return variantIndex_; }
    MovieClip* modelArea() const { return modelArea_; }
    bool firstUpdateDone() const { return firstUpdateDone_; }
    // Type 43: the entry field made over the input text.
    PanelInputField* inputField() const { return input_.get(); }

    // The parts the construction is made of (also for the screens that frame an entry).
    void showPortrait();
    void showRowPortrait();
    void showItemPortrait();
    void showFramedIcon();
    void showRowTexts(const GameData* row);
    void showItemTexts(const GameData* item);
    void showTable52Icons(const std::vector<const GameData*>& rows);
    // The clip of the row (its clip file and export) in the place of the parent's placeholder, stopped at
    // the shown label (the last frame without one, or when it is the first), kept among the extra clips;
    // the placeholder is deleted. A second placeholder gets a copy. False when nothing was placed.
    bool placeTable52Clip(const GameData* row, MovieClip* parent, const String& placeholder,
                          const String& secondPlaceholder = String());
    bool placeRowClip(const GameData* row, MovieClip* parent, const String& placeholder);
    void addModelViewport(const GameData* modelRow, const GameData* linkedRow);
    void loadProfileIcon(DataClipSlot& slot, int32_t id);

private:
    RewardItemView(const RewardEntry* entry, int32_t layout, MovieClip* target);
    void build();
    void showTitle();
    void showAmount();
    void showMarkers();
    void showTypeContents();
    void showAmountBox();
    void showRarityTexts();
    void showCharacter();
    void showItem();
    void showSlotItem();
    void showSums();
    void showRowPortraitOf(const GameData* row);
    void showRarityShowcase();
    void showStats();
    void showInputField();
    void cycleShowcase();
    void placeIconSlot(std::unique_ptr<DataClipSlot> slot, MovieClip* parent, const char* placeholder, int fitMode);
    bool placeClip(std::unique_ptr<MovieClip> made, MovieClip* parent, DisplayObject* placeholder);
    std::unique_ptr<ItemIconView> makeIconView(const GameData* row, const char* placeholder);

    int32_t layout_ = 0;
    const RewardEntry* entry_ = nullptr;
    MovieClip* clip_ = nullptr;
    std::unique_ptr<DataClipSlot> iconSlot_;
    std::vector<std::unique_ptr<MovieClip>> extraClips_;
    std::unique_ptr<GearSlotCard> slotCard_;
    std::unique_ptr<ModelViewportDisplay> model_;
    std::unique_ptr<ModelViewportDisplay> companion_;
    std::unique_ptr<ItemIconView> iconView_;
    std::unique_ptr<ItemIconView> secondIconView_;
    std::unique_ptr<PanelInputField> input_;
    std::vector<const GameData*> variantRows_;
    int variantIndex_ = 0;
    MovieClip* modelArea_ = nullptr;
    float modelShiftX_ = 0.0f; // the main model's move aside for a companion in its view
    bool firstUpdateDone_ = false;
    bool ownsClip_ = false;
    std::unique_ptr<MovieClip> ownedClip_; // the clip when the view made it
    const GameData* typeRow_ = nullptr;      // the table-45 row of the entry's own type
};

// A viewport of `kind` showing the look (with the character's display scales, lit or not) in the place of
// the placeholder: centred where it stands in its parent, just above it, as large as it is drawn on the
// stage (`asDrawn`) or as it stands in its parent; the placeholder is hidden. Null when it has no parent.
std::unique_ptr<ModelViewportDisplay> placeModelViewport(DisplayObject& place, int kind, const Table29Data* look,
                                                         const CharacterData* character, bool lighting, bool asDrawn);
// The placeholder of a model area clip (null without the area or the placeholder).
DisplayObject* modelAreaPlace(MovieClip* area);

// Stops the clip at the label of the rarity (2 to 5), else at the default label.
void showRarityLabel(MovieClip* clip, int32_t rarity);
// Stops the clip at the label of the kind (1 to 5) when it has it; whether it did.
bool showKindLabel(MovieClip* clip, int32_t kind);
// Whether the clip has a frame of that label.
bool clipHasFrameLabel(const MovieClip* clip, const String& label);

} // namespace ql
