#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/String.h"
#include "ui/TooltipBubble.h"

// The filled kinds of the tooltip bubble, opened above a target object: a plain bubble around content of
// the caller's, the resource-cost bubble that lists what is missing and what it costs, and the
// text-and-button bubble. Rows are text fields stacked from the top of the content, each as wide as its
// text and centred; the bubble's body wraps them.

namespace ql {

class GameButton;
class TextField;

namespace cost_bubble {
inline constexpr float kRowHeight = 28.0f;
inline constexpr float kMinRowWidth = 80.0f;
inline constexpr float kPadding = 8.0f;
inline constexpr const char kMissingFirstKey[] = "TID_MISSING_RESOURCE_1";
inline constexpr const char kMissingSecondKey[] = "TID_MISSING_RESOURCE_2";
inline constexpr const char kPriceKey[] = "TID_MISSING_PRICE";
inline constexpr const char kAmountKey[] = "TID_RESOURCE_AMOUNT";
inline constexpr const char kTextButtonKey[] = "TID_BUBBLE_TEXT";
inline constexpr const char kButtonKey[] = "TID_BUBBLE_BUTTON";
// The resources of kinds 0 to 3 (data row ids the wallet knows).
inline constexpr int kFirstResource = 1;
inline constexpr int kSecondResource = 2;
} // namespace cost_bubble

// A bubble that keeps a pointer to whatever the caller shows in it.
class PlainBubble : public TooltipBubble {
public:
    PlainBubble(DisplayObject* target, DisplayObject* shown);
    DisplayObject* shown() const { return shown_; }

private:
    DisplayObject* shown_;
};

// Rows of texts inside a bubble above a target object.
class RowBubble : public TooltipBubble {
public:
    explicit RowBubble(DisplayObject* target);
    ~RowBubble() override;
    // A row under the previous ones (the localised key's text, then the value when given).
    TextField* addRow(const String& text);
    int getRowCount() const { return static_cast<int>(rows_.size()); }
    TextField* rowAt(int index) const { return rows_[static_cast<size_t>(index)].get(); }
    // Places an object under the rows (centred) and grows the content.
    void addBelowRows(DisplayObject* object, float width, float height);

protected:
    void fitContent();

    std::vector<std::unique_ptr<TextField>> rows_;
    float width_ = 0.0f;
    float height_ = 0.0f;
};

// What is missing to pay for something and its price. Kind 0: the missing amount of the first resource
// (amount less what the player holds) and its price; 1: the amount alone; 2: as 0 for the second resource;
// 3: both resources (the second amount must be above 0) and the sum of both prices. Other kinds are
// reported and leave the bubble empty.
class ResourceCostBubble : public RowBubble {
public:
    ResourceCostBubble(DisplayObject* target, int kind, int amount, int secondAmount = 0);
    // The rows of needed and held amounts and the total price (a needed amount of 0 or less adds no row).
    void buildRows(int firstNeeded, int firstOwned, int secondNeeded, int secondOwned, int total, int level);
    int getKind() const { return kind_; }
    int getTotalPrice() const { return total_; }

private:
    int kind_;
    int total_ = 0;
};

// A text row, a value row and a game button under them. Mode 1 shows the value as a number; mode 0 an
// empty value row; other modes are reported (and show an empty value row).
class TextButtonBubble : public RowBubble {
public:
    TextButtonBubble(DisplayObject* target, const String& buttonLabel, std::function<void()> onPress, int mode,
                     int value);
    ~TextButtonBubble() override;
    GameButton* button() const { return button_.get(); }

private:
    std::unique_ptr<GameButton> button_;
    std::unique_ptr<TextField> label_;
};

} // namespace ql
