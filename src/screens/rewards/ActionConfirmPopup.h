#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/String.h"
#include "ui/Popup.h"
#include "ui/TransientPopup.h"

// The confirm popup (kind 49): the home asks the player to confirm a purchase or a choice among a few
// options. It owns no logic: its export, buttons, texts, option views and what the confirm does all come
// from the ConfirmAction it is given (and owns). Layout codes: 1 the capacity card, 2 an offer card, 3 the
// reward and offer flows (a detail text), 5, 6 (one or two options with info buttons), 7 (a main option
// and the others in slots), 8 (an extra clip), 9 (content the action fills; its export named by the
// action's row); any other code takes the default export.

namespace ql {

class ConfirmAction;
class GameButton;
class RowActionBubble;
class HeldName;
class MovieClip;
class TextField;

namespace confirm_popup {
inline constexpr const char kClipFile[] = "ui/confirm_popup.qc";
inline constexpr const char kDefaultExport[] = "confirm_popup";
inline constexpr const char kCapacityExport[] = "confirm_capacity";      // layout 1
inline constexpr const char kOfferCardExport[] = "confirm_offer_card";   // layout 2
inline constexpr const char kPlainExport[] = "confirm_plain";            // layout 5
inline constexpr const char kChoiceExport[] = "confirm_choice";          // layout 7
inline constexpr const char kExtraExport[] = "confirm_extra";            // layout 8
inline constexpr const char kPairExport[] = "confirm_pair";              // layout 6, two options
inline constexpr const char kSingleExport[] = "confirm_single";          // layout 6, one option
inline constexpr const char kBundleExportFormat[] = "confirm_bundle_%s";          // layout 9
inline constexpr const char kBundleAltExportFormat[] = "confirm_bundle_alt_%s";   // layout 9, alternate
// Children of the popup clip.
inline constexpr const char kConfirmButton[] = "confirm_btn";
inline constexpr const char kFirstOption[] = "option_a";
inline constexpr const char kSecondOption[] = "option_b";
inline constexpr const char kFirstInfo[] = "info_a";
inline constexpr const char kSecondInfo[] = "info_b";
inline constexpr const char kOptionArea[] = "option_area";   // hidden by the layouts without option buttons
inline constexpr const char kContentButton[] = "content_btn"; // layout 9's labelled button
inline constexpr const char kTitle[] = "title";
inline constexpr const char kConfirmArea[] = "confirm_area";
inline constexpr const char kCaption[] = "caption";           // in the confirm button
inline constexpr const char kExtraClip[] = "extra_clip";      // layout 8
inline constexpr const char kDetailText[] = "detail_text";    // layout 3
inline constexpr const char kTimer[] = "timer";
inline constexpr const char kSlotFormat[] = "slot_%d";
inline constexpr const char kSlotFrame[] = "frame";           // in a slot: the view's place
inline constexpr const char kSlotPlaceholder[] = "placeholder";
inline constexpr const char kSlotLabel[] = "label";
// Texts.
inline constexpr const char kTitleKey[] = "TID_CONFIRM_TITLE";
inline constexpr const char kAltTitleKey[] = "TID_CONFIRM_TITLE_FREE";
inline constexpr const char kOptionLabelKey[] = "TID_CONFIRM_OPTION";
inline constexpr const char kCaptionKey[] = "TID_CONFIRM_BUTTON";
inline constexpr const char kBubbleKey[] = "TID_CONFIRM_ASK_AGAIN";
// Button ids.
inline constexpr int kConfirmId = -1;
inline constexpr int kFirstOptionId = -3;
inline constexpr int kSecondOptionId = -4;
inline constexpr int kFirstInfoId = -5;
inline constexpr int kSecondInfoId = -6;
// The info bubbles: alignment (below the button, centred on it) and styles.
inline constexpr int kInfoAlign = 33;
inline constexpr int kFirstInfoStyle = 1033;
inline constexpr int kSecondInfoStyle = 1034;
inline constexpr int kInfoFlags = 2;
// Slots the popup hides at first, and the slots layout 7 looks for.
inline constexpr int kHiddenSlots = 3;
inline constexpr int kChoiceSlots = 5;
inline constexpr float kRefreshSeconds = 1.0f;
// What an option bubble's press tells the action (ConfirmAction::onOptionDetail).
inline constexpr const char kOptionDetailText[] = "option_detail";
} // namespace confirm_popup

// The bubble that asks for the confirm again: a text and the confirm's price button above the pressed
// button; its button runs the step. Its amount limits are kept for the step (0 and 99999 by the popup).
class ConfirmStepBubble : public TransientPopup {
public:
    static constexpr int kBubbleId = 49;
    ConfirmStepBubble(Button& anchor, std::function<void()> step, int low, int high);
    ~ConfirmStepBubble() override;
    GameButton* button() const { return button_; }
    int low() const { return low_; }
    int high() const { return high_; }
    void runStep();

private:
    class Listener;
    std::unique_ptr<Listener> listener_;
    std::unique_ptr<MovieClip> clip_;
    GameButton* button_ = nullptr;
    std::function<void()> step_;
    int low_ = 0;
    int high_ = 0;
};

class ActionConfirmPopup final : public Popup {
public:
    QL_POPUP_CLASS(ActionConfirmPopup, Popup, "ActionConfirmPopup")
    static constexpr int kKind = 49;

    // Takes the action (null: the base action).
    ActionConfirmPopup(int layout, int optionCount, std::unique_ptr<ConfirmAction> action);
    ~ActionConfirmPopup() override;

    // The export the popup shows for the layout, option count and action.
    static String getClipExport(int layout, int optionCount, const ConfirmAction& action);

    int layout() const { return layout_; }
    int optionCount() const { return optionCount_; }
    ConfirmAction& action() const { return *action_; }
    Button* confirmButton() const { return confirmButton_; }
    const std::vector<Button*>& optionSlots() const { return slots_; }
    // One bubble per option button of id -3 and -4, on that button; its tag is the button's id.
    const std::vector<std::unique_ptr<RowActionBubble>>& optionBubbles() const { return bubbles_; }
    float refreshCountdown() const { return refreshCountdown_; }
    TextField* timerField() const;

    // The home screen keeps its counter badges under the popup as the action says; its side panel stays
    // hidden (the base answer).
    bool homeShowsBadges() const override;
    bool homeShowsMenu() const override { return false; }

    void onActionButton(Button* button, int id) override;
    bool onTouchEnd(const TouchEvent& event) override;
    void update(float dt) override;

    // The confirm step: the action's execute, closing the popup when it is done.
    void runConfirmStep();

private:
    void addOptionSlot(int option, int slot, int id);
    // The option button of the id, with its bubble (nothing without the button).
    void addOptionButton(const char* name, int id);
    // A press on a bubble's option: the home's row view of the option's entry.
    void openOptionDetail(const RowActionBubble& bubble, const Button& pressed);
    void buildChoiceSlots();
    MovieClip* slotClip(int slot) const;

    std::unique_ptr<ConfirmAction> action_;
    std::vector<Button*> slots_;
    std::vector<std::unique_ptr<RowActionBubble>> bubbles_;
    int layout_ = 0;
    int optionCount_ = 0;
    float refreshCountdown_ = 0.0f;
    Button* confirmButton_ = nullptr;
    std::unique_ptr<HeldName> file_; // the clip file, held while the popup shows it
    std::shared_ptr<int> alive_ = std::make_shared<int>(0); // what the confirmation bubble checks
};

// Registers kind 49 (the base action, layout 1, one option).
void registerActionConfirmPopupKind();

} // namespace ql
