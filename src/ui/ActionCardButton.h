#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "core/String.h"
#include "ui/Button.h"

// A card button: the face is a card clip, and two optional action strips sit on it. Each strip's action
// child becomes a small button when actions are enabled, and a second button takes the place of the
// action child's marker child. The card listens to its inner buttons and hands their presses on as the
// strip (1 or 2) and whether the marker button was pressed; as their listener it names itself by its
// button name. Without actions the action children are hidden and no inner button exists.

namespace ql {

class MovieClip;

class ActionCardButton : public ListeningGameButton {
public:
    static constexpr const char kClipFile[] = "builtin/action_card.qc";
    static constexpr const char kCardExport[] = "action_card";
    static constexpr const char kStripExport[] = "action_strip";
    static constexpr const char kStripLabel[] = "single";
    static constexpr const char kStrip2Label[] = "double";
    static constexpr const char kActionChild[] = "action";
    static constexpr const char kMarkerChild[] = "marker";
    static constexpr const char kStrip2HiddenChild[] = "ribbon";
    static constexpr const char kStrip2LabelField[] = "label";
    static constexpr const char kStrip2LabelKey[] = "card.action.second";
    static constexpr const char kTextChild[] = "strip";
    static constexpr const char kTextField[] = "strip_text";
    static constexpr const char kTextToken[] = "<br>";
    static constexpr uint32_t kCardDisabledBits = 16;

    // Which inner button was pressed: strip 1 or 2, and whether it was the marker's replacement.
    using ActionHandler = std::function<void(int strip, bool replacement)>;

    explicit ActionCardButton(bool actionsEnabled);
    ~ActionCardButton() override;
    ActionCardButton(const ActionCardButton&) = delete;
    ActionCardButton& operator=(const ActionCardButton&) = delete;

    bool actionsEnabled() const { return actionsEnabled_; }
    // The kind of card shown (0 until set).
    uint8_t getCardKind() const { return cardKind_; }
    void setCardKind(uint8_t kind) { cardKind_ = kind; }
    MovieClip* cardClip() const { return getOwnerClip(); }
    MovieClip* stripClip() const { return stripClip_.get(); }
    MovieClip* strip2Clip() const { return strip2Clip_.get(); }
    GameButton* stripButton() const { return stripButton_.get(); }
    GameButton* stripReplaceButton() const { return stripReplaceButton_; }
    GameButton* strip2Button() const { return strip2Button_.get(); }
    GameButton* strip2ReplaceButton() const { return strip2ReplaceButton_; }

    void setActionHandler(ActionHandler handler) { onAction_ = std::move(handler); }
    int actionPresses() const { return actionPresses_; }

    // With `show`: the card's strip text field takes markup and the localized key (the key itself when
    // it has no text) with every kTextToken removed. False when not shown or the field is missing.
    bool setStripText(bool show, const String& key);

    void onButtonPressed(Button& button) override;

    // What a card stands for, for the seen states of its shop section: the section kind (0 for a card that
    // belongs to none) and the id it is known by there (-1 without one).
    virtual int32_t getSectionKind() const { return 0; }
    virtual int32_t getId() const { return -1; }

private:
    // Back to no inner parts and no flags.
    void resetFields();
    // The strip's action child becomes `button` (with the frame clip); `replacement` takes the place of
    // the action child's marker child and is set up on it. Returns the replacement.
    GameButton* buildStrip(MovieClip& strip, std::unique_ptr<GameButton>& button);

    uint8_t cardKind_ = 0;
    std::unique_ptr<GameButton> stripButton_;
    GameButton* stripReplaceButton_ = nullptr; // owned by stripButton_'s clip
    std::unique_ptr<GameButton> strip2Button_;
    GameButton* strip2ReplaceButton_ = nullptr; // owned by strip2Button_'s clip
    std::unique_ptr<MovieClip> stripClip_;
    std::unique_ptr<MovieClip> strip2Clip_;
    ActionHandler onAction_;
    bool actionsEnabled_ = false;
    int actionPresses_ = 0;
};

// Registers the built-in clip file of the action card (again: the same file).
void registerActionCardParts();

} // namespace ql
