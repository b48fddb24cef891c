#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/String.h"
#include "ui/Button.h"
#include "ui/Popup.h"

// A card of the group's levels: one row of data table 64 as a game button over the card clip. It shows the
// row's icon and name, a number for the row (nothing when there is none), whether the group stands at that
// row (the key equals the group's current value) and, by its connectors, whether the group has passed it.
// The level strip popup (kind 135) and the level track popup (kind 120) both lay their cards out with
// layoutTable64Cards. Main thread only.

namespace ql {

class FieldRecord;
class MovieClip;
class Popup;
class ScrollView;
class Table64Data;

namespace row_values {
inline constexpr const char kClipFile[] = "ui/main.qc";
inline constexpr const char kCardExport[] = "row_values_card";
// The name the card answers as a listener of its parts.
inline constexpr const char kCardListenerName[] = "table64_card";
// The card clip's parts: four connectors, the marker (labels kNormalLabel / kCurrentLabel) with its two
// texts, its icon and the value text centred on its reference, and the step child (the card's width).
inline constexpr const char kConnectors[4][16] = {"connector_1", "connector_2", "connector_3", "connector_4"};
inline constexpr const char kMarker[] = "marker";
inline constexpr const char kNormalLabel[] = "normal";
inline constexpr const char kCurrentLabel[] = "current";
inline constexpr const char kMarkerText[] = "marker_text";
inline constexpr const char kMarkerName[] = "marker_name";
inline constexpr const char kCurrentKey[] = "TID_ROW_VALUES_CURRENT";
inline constexpr const char kMarkerIcon[] = "icon";
inline constexpr const char kValueText[] = "value_text";
inline constexpr const char kValueReference[] = "value_ref";
inline constexpr const char kStep[] = "step";
inline constexpr int kTable = 64;
inline constexpr int32_t kNoValue = -1;
} // namespace row_values

// The level badge of table 64 on `clip`: the row whose key (its Ordinal) is `key`; the clip stops at the
// frame of the row's label (Text1; frame 0 when missing) and shows only when the row and the label exist.
// When the row names a text child (Text2), that child gets the row's localized text. True when it shows.
bool showTable64Badge(MovieClip& clip, int32_t key);

class Table64Card final : public GameButton, public IButtonListener {
public:
    // The card of `row` for `owner` (the popup laying it out) with a value (negative: none); its connectors
    // show when `showConnector` (every card but the last). The group's current value comes from the group
    // state (0 without a group record).
    Table64Card(Popup& owner, const Table64Data& row, int32_t value, bool showConnector);
    static std::unique_ptr<Table64Card> create(Popup& owner, const Table64Data& row, int32_t value, bool showConnector) {
        return std::make_unique<Table64Card>(owner, row, value, showConnector);
    }
    ~Table64Card() override;

    // The value as decimal text in the marker's value text, centred on its reference; empty when negative.
    void setValue(int32_t value);

    // As the listener of its parts the card names itself and takes no presses.
    const String& listenerText() const override;
    void onButtonPressed(Button&) override {}

    const Table64Data& row() const { return *row_; }
    Popup& owner() const { return *owner_; }
    float markerX() const { return markerX_; }
    float markerY() const { return markerY_; }
    bool isCurrent() const { return current_; }
    bool isPassed() const { return passed_; }
    // The x distance from the marker to the step child: the distance between cards.
    float step() const { return step_; }
    int32_t value() const { return value_; }

private:
    const Table64Data* row_;
    Popup* owner_;
    float markerX_ = 0.0f;
    float markerY_ = 0.0f;
    bool current_ = false;
    bool passed_ = false;
    float step_ = 0.0f;
    int32_t value_ = row_values::kNoValue;
};

using Table64Cards = std::vector<std::unique_ptr<Table64Card>>;

// What the popups of table-64 cards (the level strip, kind 135, and the level track, kind 120) do alike: their
// close button closes them, as the back button does; a touch refreshes the top popup first.
class Table64CardPopup : public Popup {
public:
    using Popup::Popup;

    void onButtonPressed(Button& button) override;
    bool onTouchBegin(const TouchEvent& event) override;
    void onBackButton(Button&) override { close(); }
};

// Deletes the cards from the last to the first and empties the view's content (a null view: only the cards).
void clearTable64Cards(Table64Cards& cards, ScrollView* view);

// The cards again, one per row of table 64 in table order, owned by `owner`: each with the value of the last
// {key, value} entry of `entries` whose key is its row's key, kNoValue when none has it (and without a
// list). They go into the view's content from half its width on, one card step apart, at `y`; the view's
// content rectangle then reaches from 0 (or the content's left) to the last card's place (or the content's
// right).
void layoutTable64Cards(Popup& owner, ScrollView* view, float y, const std::vector<FieldRecord>* entries, Table64Cards& cards);

} // namespace ql
