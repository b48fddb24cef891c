#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/String.h"
#include "screens/cards/Table64Card.h"
#include "ui/Popup.h"

// The popup of the group's levels (kind 135): a horizontal strip with one card per row of data table 64, in
// table order. A card shows its row's icon and name, the number the server sent for the row's key (the
// row's ordinal; nothing when it sent none), whether the group stands at that row (the key equals the
// group's current value) and, by its connectors, whether the group has passed it. The server's lists
// (22196) reach the open popup through the group entry lists (takeServerMessage). Main thread only.

namespace ql {

class FieldRecord;
class ScrollView;

namespace row_values {
inline constexpr const char kExport[] = "row_values_popup";
// The popup clip's parts: a labelled button without a label, the two texts, the strip's part (its cards'
// marker, a second marker, the strip's placeholder) and the close button.
inline constexpr const char kInfoButton[] = "info_btn";
inline constexpr const char kTitleField[] = "title";
inline constexpr const char kSubtitleField[] = "subtitle";
inline constexpr const char kTitleKey[] = "TID_ROW_VALUES_TITLE";
inline constexpr const char kSubtitleKey[] = "TID_ROW_VALUES_SUBTITLE";
inline constexpr const char kStripPart[] = "strip_part";
inline constexpr const char kCardsMarker[] = "cards_marker";
inline constexpr const char kSpareMarker[] = "spare_marker";
inline constexpr const char kStripPlaceholder[] = "strip_area";
inline constexpr const char kCloseButton[] = "close_btn";
inline constexpr const char kCloseKey[] = "TID_ROW_VALUES_CLOSE";
inline constexpr int kScrollerOption = 12;
inline constexpr int kScrollerValue = 15;
} // namespace row_values

class RowValuesPopup final : public Table64CardPopup {
public:
    QL_POPUP_CLASS(RowValuesPopup, Table64CardPopup, "row_values")
    static constexpr int kKind = 135;
    static constexpr int kTable = row_values::kTable;
    static constexpr int32_t kNoValue = row_values::kNoValue;

    RowValuesPopup();
    ~RowValuesPopup() override;

    // The cards again, one per row of table 64: each with the value of the last {key, value} entry of the
    // list whose key is its row's ordinal, kNoValue when none has it (and without a list); laid out from
    // half the strip's width, one card step apart, at the cards' y (layoutTable64Cards).
    void buildCards(const std::vector<FieldRecord>* entries);
    void clearCards();
    // A group list of values per row (22196) rebuilds the cards when it carries its list; true when the
    // message is such a list.
    bool applyList(const Message& message);
    bool takeServerMessage(const Message& message) override { return applyList(message); }

    // The open and close animation, then the strip.
    void update(float dt) override;
    // The home shows no group area under the strip, and a tap outside it does not close it.
    bool homeShowsGroupArea() const override { return false; }
    bool closesOnOutsideTap() const override { return false; }

    const Table64Cards& cards() const { return cards_; }
    ScrollView* strip() const { return strip_; }
    float cardsY() const { return cardsY_; }
    // The values the cards show, in table order.
    std::vector<int32_t> values() const;

private:
    ScrollView* strip_ = nullptr; // the strip part's, in the placeholder's place
    Table64Cards cards_;
    float cardsY_ = 0.0f;
};

// Shows the popup of the group's levels over what is open (forced, centred); false when it was refused.
bool openTable64Popup();

} // namespace ql
