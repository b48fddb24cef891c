#pragma once

#include <memory>
#include <vector>

#include "core/String.h"
#include "ui/Popup.h"

// The table-14 picker popup (kind 71): a list of cards, one per enabled row of data table 14, under a
// header card naming the row picked so far. Pressing a card picks its row's name, the header clears the
// pick; either closes the popup. The pick is process-wide (selectedTable14Name). Main thread only.

namespace ql {

class GameButton;
class GameData;
class ListLayout;
class Table14Data;

namespace table14_popup {
inline constexpr const char kClipFile[] = "ui/main.qc";
inline constexpr const char kExport[] = "table14_picker_popup";
inline constexpr const char kHeaderExport[] = "table14_picker_header";
inline constexpr const char kBackground[] = "list_bg";
inline constexpr const char kLabelField[] = "label";
inline constexpr const char kLabelKey[] = "TID_TABLE14_PICKER_LABEL";
inline constexpr const char kCloseButton[] = "close_btn";
inline constexpr const char kCloseKey[] = "TID_TABLE14_PICKER_CLOSE";
// The header's text: the format with its placeholder replaced by the picked name.
inline constexpr const char kHeaderText[] = "label";
inline constexpr const char kHeaderKey[] = "TID_TABLE14_PICKER_HEADER";
inline constexpr const char kHeaderPlaceholder[] = "<NAME>";
inline constexpr int kColumns = 3;
inline constexpr float kSpacing = 8.0f;
inline constexpr float kMargin = 20.0f;
} // namespace table14_popup

// The row name picked last (empty: none).
String& selectedTable14Name();

class Table14PickerPopup final : public Popup {
public:
    QL_POPUP_CLASS(Table14PickerPopup, Popup, "table14_picker")
    static constexpr int kKind = 71;

    Table14PickerPopup();
    ~Table14PickerPopup() override;

    // The list again: the header when a name is picked, then a card per enabled row of table 14, in table
    // order, made for the cards' context (the enabled row the pick names; null, the default context,
    // without one); all laid out in three columns from the popup's width (getWidth) down, 8 apart, with
    // the margin after the last row.
    void buildCardList();

    // The header clears the pick, a card picks its row (a card without a row picks nothing); both close the
    // popup. The close button and the dialog buttons go to the popup's own handling; any other closes it.
    void onButtonPressed(Button& button) override;
    // Only the list moves (no open or close bounce).
    void update(float dt) override;

    GameButton* header() const { return header_.get(); }
    ListLayout* list() const { return list_.get(); }
    const std::vector<std::unique_ptr<GameButton>>& cards() const { return cards_; }
    // The row of a card (null for any other button).
    const GameData* rowOf(const Button& card) const;
    // The context a card was made for (null: the default one, and for any other button).
    const Table14Data* contextOf(const Button& card) const;

private:
    // A card for (context, row): its face shows the row's name; this popup hears its presses.
    std::unique_ptr<GameButton> makeCard(const Table14Data* context, const Table14Data& row);

    std::unique_ptr<GameButton> header_;
    std::unique_ptr<ListLayout> list_;
    std::vector<std::unique_ptr<GameButton>> cards_;
    std::vector<const GameData*> rows_; // the row of each card, in the same order
    std::vector<const Table14Data*> contexts_; // the context of each card, in the same order
};

} // namespace ql
