#include "screens/ScreenPopups.h"

#include <memory>
#include <utility>
#include <vector>

#include "app/PendingLinkRequests.h"
#include "app/ScreenPopupMaker.h"
#include "app/TeamDraftPopup.h"
#include "battle_view/theme/ThemeRewardPopup.h"
#include "core/LongId.h"
#include "core/String.h"
#include "home/HomeEntry.h"
#include "screens/HomeWatchPopups.h"
#include "screens/LinkPopup.h"
#include "screens/OfferPopup.h"
#include "screens/RankingPanel.h"
#include "screens/RevealPopup.h"
#include "screens/RowRewardPopup.h"
#include "screens/RowStagePopup.h"
#include "screens/SavedDataPanels.h"
#include "screens/TargetProgressPopup.h"
#include "screens/TextEntryPanels.h"
#include "screens/cards/ItemPoolPopup.h"
#include "screens/messages/MessagePopupKinds.h"
#include "screens/cards/ListPopup30.h"
#include "screens/cards/PlayerActionPopups.h"
#include "screens/cards/PlayerListPopup.h"
#include "screens/cards/RowDetailsPopup.h"
#include "screens/cards/RowValuesPopup.h"
#include "screens/cards/SmallPopups.h"
#include "screens/cards/StripBrowserPopup.h"
#include "screens/cards/Table14PickerPopup.h"
#include "screens/cards/Table1ListPanel.h"
#include "screens/cards/Table64TrackPopup.h"
#include "screens/home/TimedSlotsPopup.h"
#include "screens/rewards/ItemIconView.h"
#include "screens/panels/CompositePanel.h"
#include "screens/messages/GroupJoinPopup.h"
#include "ui/MovieClip.h"
#include "ui/Popup.h"

namespace ql {

namespace {

template <class T, class Make>
void addScreenKind(int kind, const char* name, Make make) {
    PopupKindRegistry::instance().registerKind<T>(kind, String(name),
                                                  [make](int) -> std::unique_ptr<Popup> { return make(); });
}

// The loadout popup's views: an item icon view on each of the clip's view children that exists.
class LoadoutIconView final : public LoadoutView {
public:
    explicit LoadoutIconView(std::unique_ptr<ItemIconView> view) : view_(std::move(view)) {}
    void update(float dt) override { view_->update(dt); }

private:
    std::unique_ptr<ItemIconView> view_;
};

std::unique_ptr<LoadoutView> loadoutIconOn(MovieClip& clip, const char* child, const GameData* row) {
    MovieClip* place = clip.findMovieClip(child);
    if (place == nullptr) {
        return nullptr;
    }
    return std::make_unique<LoadoutIconView>(ItemIconView::create(row, place, 1.0f));
}

} // namespace

void installLoadoutViews() {
    LoadoutViewMaker maker;
    maker.icon = [](MovieClip& clip, const GameData* character) {
        return loadoutIconOn(clip, kLoadoutIconChild, character);
    };
    maker.card = [](MovieClip& clip, int slot, const GameData* gear) {
        return loadoutIconOn(clip, kLoadoutCardChildren[slot == 0 ? 0 : 1], gear);
    };
    setLoadoutViewMaker(std::move(maker));
}

void registerScreensLibraryKinds() {
    // Each made empty: the opener fills it in (or the popup shows its placeholders).
    addScreenKind<ConfirmWordPanel>(ConfirmWordPanel::kKind, "confirm_word",
                                    [] { return std::make_unique<ConfirmWordPanel>(0, String(), String()); });
    addScreenKind<EntryNamePopup>(EntryNamePopup::kKind, "entry_name", [] { return std::make_unique<EntryNamePopup>(); });
    addScreenKind<PlayerTextPanel>(PlayerTextPanel::kKind, "player_text",
                                   [] { return std::make_unique<PlayerTextPanel>(LongId(), String()); });
    addScreenKind<WatchPopup>(WatchPopup::kKind, "watch", [] { return std::make_unique<WatchPopup>(nullptr); });
    addScreenKind<TwoTabRowPopup>(TwoTabRowPopup::kKind, "two_tab_row",
                                  [] { return std::make_unique<TwoTabRowPopup>(nullptr, 0); });
    registerSlotPanelKind();
    // The strip browser without content (its openers make it with their content builders).
    addScreenKind<StripBrowserPopup>(StripBrowserPopup::kKind, "strip_browser", [] { return std::make_unique<StripBrowserPopup>(); });
    addScreenKind<RowValuesPopup>(RowValuesPopup::kKind, "row_values", [] { return std::make_unique<RowValuesPopup>(); });
    addScreenKind<Table14PickerPopup>(Table14PickerPopup::kKind, "table14_picker",
                                      [] { return std::make_unique<Table14PickerPopup>(); });
    addScreenKind<ListPopup30>(ListPopup30::kKind, "list_30", [] { return std::make_unique<ListPopup30>(); });
    addScreenKind<PlayerListPopup>(PlayerListPopup::kKind, "player_list", [] { return std::make_unique<PlayerListPopup>(); });
    addScreenKind<ItemStripPopup>(ItemStripPopup::kKind, "item_strip", [] { return std::make_unique<ItemStripPopup>(); });
    // Of a shared kind: made by name.
    addScreenKind<RowRewardPopup>(RowRewardPopup::kKind, "row_reward", [] { return std::make_unique<RowRewardPopup>(nullptr); });
    addScreenKind<Table1ListPanel>(Table1ListPanel::kKind, "table1_list", [] { return std::make_unique<Table1ListPanel>(); });
    registerRevealPopupKind();
    registerRowStagePopupKind();
    registerTargetProgressPopupKind();
    // Made by their openers from what they show: the connection mode panel (the game's connection texts) and
    // the link popup (a link entry).
    PopupKindRegistry& registry = PopupKindRegistry::instance();
    registry.registerOpenedKind<ConnectionModePanel>(ConnectionModePanel::kKind, String("connection_mode"));
    registry.registerOpenedKind<LinkPopup>(LinkPopup::kKind, String("link"));
    // The notice popup (a notice record) and the confirmation about a listed player (the base kind, by name).
    registry.registerOpenedKind<NoticePopup>(NoticePopup::kKind, String("notice"));
    registry.registerOpenedKind<EntryConfirmPopup>(Popup::kDefaultKind, String("entry_confirm"));
    // The row details popup (a data row) and the player action popup (a player, the base kind, by name).
    registry.registerOpenedKind<RowDetailsPopup>(RowDetailsPopup::kKind, String("row_details"));
    registry.registerOpenedKind<PlayerActionPopup>(Popup::kDefaultKind, String("player_action"));
    // The battle result popup: made by the battle screen from the kept result (installBattleResultPanel).
    registry.registerOpenedKind<CompositePanel>(CompositePanel::kKind, String("battle_result"));
    // The popup that shows a group before it is joined (made for a group id by its openers).
    registerGroupJoinPopupKind();
    // The group's level track (its cards are table 64's own).
    addScreenKind<Table64TrackPopup>(Table64TrackPopup::kKind, "table64_track", [] { return std::make_unique<Table64TrackPopup>(); });
    // The message-driven popups (screens/messages).
    registerMessagePopupKinds();
}

void installScreenPopups() {
    // A link's item-pool screen (screen 12) is the item-pool popup with the offers the link collected.
    PendingLinkRequests::instance().itemPoolScreenOpener = [](const GameData* pool,
                                                              const std::vector<RewardBundle*>& offers,
                                                              const GameData* item) {
        return ItemPoolPopup::rebuild(pool, std::vector<const RewardBundle*>(offers.begin(), offers.end()), item,
                                      false, nullptr) != nullptr;
    };
    // A row of the language list opens its detail dialog.
    Table1ListPanel::setRowDetailMaker(Table1ListPanel::rowDetailDialog);
    ScreenPopupMaker maker;
    maker.registerKinds = registerScreensLibraryKinds;
    maker.entryPopup = [](int kind, const HomeEntry& entry, HomeMode* home) -> std::unique_ptr<Popup> {
        if (kind == LinkPopup::kKind && entry.getType() == LinkPopup::kEntryType) {
            return std::make_unique<LinkPopup>(entry, home);
        }
        // Kind 61 is shared: the theme's reward and start notices are the theme reward popup's, the other
        // entries of the kind the model entry popup's.
        if (kind == theme_reward::kKind) {
            return createThemeRewardEntryPopup(entry);
        }
        return nullptr;
    };
    maker.offerPopup = [](std::vector<const GameData*> offers, int selected, HomeMode* home) -> std::unique_ptr<Popup> {
        return std::make_unique<OfferPopup>(std::move(offers), selected, home);
    };
    maker.rowStagePopup = [](const RowStageValues& values, int extra, HomeMode* home) -> std::unique_ptr<Popup> {
        return std::make_unique<RowStagePopup>(values, home, extra);
    };
    maker.targetProgressPopup = [](const TargetProgressValues& values, HomeMode* home) -> std::unique_ptr<Popup> {
        return std::make_unique<TargetProgressPopup>(values.mode, values.row, values.progress, values.price, values.pool,
                                                     home);
    };
    // The progress track popup is the timed reward popup (kind 128); the opener's value becomes the flag its
    // step items are made with.
    maker.progressTrackPopup = [](int value, HomeMode* home) -> std::unique_ptr<Popup> {
        return std::make_unique<TimedSlotsPopup>(home, value);
    };
    maker.rankingList = [](FieldRecord& fields) { rankingPanel().build(fields, localRankingContext()); };
    installScreenPopupMaker(std::move(maker));
    installLoadoutViews();
}

} // namespace ql
