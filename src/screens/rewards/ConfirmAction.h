#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "core/String.h"

// What the confirm popup (ActionConfirmPopup, kind 49) shows and does: every part of it comes from one
// ConfirmAction the opener hands over. The base class is itself a complete action: it buys one more step
// of the player's capacity for the configured price (configuration value 10006) with home command 509.
// Subclasses (the upgrade, unlock and bundle confirmations) override what they show and do.

namespace ql {

class ActionConfirmPopup;
class Button;
class DisplayObject;
class GameData;
class MovieClip;
class Popup;
class RewardEntryList;
class TextField;

// The row an action gives for the confirm popup's layout-9 export name: an id list with export names and
// the id the row yields, or an export suffix, and a value that picks between the two suffix formats.
struct ConfirmExportRow {
    std::vector<std::pair<int32_t, String>> exportIds;
    int32_t id = 0;
    String exportSuffix;
    int32_t value = 0;
};

class ConfirmAction {
public:
    // The configuration value of the capacity step's price.
    static constexpr int32_t kCapacityPriceValue = 10006;
    // The capacity check's answers.
    static constexpr int kBuyable = 0;
    static constexpr int kNoModel = 1;
    static constexpr int kNotEnough = 2;
    // The shop popup a lacking currency opens, and the home model value that keeps it closed.
    static constexpr int kShopPopupKind = 6;
    static constexpr int32_t kShopClosedValue = 5;
    // Texts and the sound of a bought capacity step (table 4).
    static constexpr const char kNotEnoughKey[] = "TID_CONFIRM_NOT_ENOUGH";
    static constexpr const char kShopClosedKey[] = "TID_CONFIRM_SHOP_CLOSED";
    // The notice the home shows in place of the shop while its configuration value 6 is 1.
    static constexpr const char kConfigNoticeKey[] = "TID_CONFIG_NOTICE";
    static constexpr const char kRefusalKeyFormat[] = "TID_CONFIRM_REFUSED_%d";
    static constexpr const char kBoughtSound[] = "capacity_bought";

    ConfirmAction();
    virtual ~ConfirmAction();
    ConfirmAction(const ConfirmAction&) = delete;
    ConfirmAction& operator=(const ConfirmAction&) = delete;

    // The view shown in option slot `slot` for option `option` (button id `id`); the base makes an empty
    // card button per call and keeps it. Null: the slot shows no view.
    virtual DisplayObject* createOptionView(int option, int slot, int id);
    // Writes the price into the confirm button's clip, a price tag (setAmountText; null: nothing).
    virtual void decorateConfirmButton(MovieClip* buttonClip);
    // The confirm: true when it is done and the popup closes.
    virtual bool execute();
    virtual void update(float /*dt*/) {}
    virtual bool usesAlternateTitle() const { return false; }
    virtual bool isSlotToggle(const Button& /*pressed*/) const { return false; }
    virtual void writeOptionLabel(TextField& /*field*/, int /*option*/) {}
    virtual bool showsHomeCounters() const { return true; }
    virtual void writeDetailText(TextField& /*field*/) {}
    // Popup flags: bit 0 set, no close button.
    static constexpr int kNoCloseButton = 1;
    virtual int getPopupFlags() const { return 0; }
    virtual void fillOption(int /*option*/, MovieClip& /*popupClip*/) {}
    virtual void onButton(int /*id*/) {}
    virtual void prepareConfirmArea(MovieClip* /*area*/) {}
    // True when it wrote the title (the popup then writes none).
    virtual bool writeTitle(TextField& /*field*/) { return false; }
    virtual int getRemainingSeconds() const { return 0; }
    // -1: none.
    virtual int getSelectedIndex(int /*fallback*/) const { return -1; }
    virtual String getInfoText(int /*index*/) const { return String(); }
    virtual void attach(ActionConfirmPopup& /*popup*/) {}
    // The home's offer list was replaced: true when the popup should close.
    virtual bool onOffersReplaced() { return true; }
    virtual void onOptionDetail(const String& /*text*/) {}
    virtual bool showsTimer() const { return true; }
    virtual bool showsConfirmButton() const { return true; }
    virtual bool refreshesEverySecond() const { return false; }
    virtual bool showsExtraClip() const { return false; }
    virtual bool usesAlternateExport(int32_t /*value*/) const { return true; }
    virtual void fillExtraClip(MovieClip& /*clip*/, MovieClip& /*popupClip*/) {}
    virtual void fillContent(MovieClip& /*popupClip*/) {}
    // The row of the layout-9 export name for `optionCount` options; false when there is none.
    virtual bool getOptionData(int /*optionCount*/, ConfirmExportRow& /*row*/) const { return false; }
    // The reward entries of the option a bubble's option button stands for (null: none).
    virtual const RewardEntryList* getOptionData(const Button& /*optionButton*/) const { return nullptr; }
    virtual int getDetailValue() const { return 1; }
    virtual bool confirmsWithBubble(const Button& /*pressed*/) const { return true; }

    // The views the base made, in the order of the calls.
    const std::vector<std::unique_ptr<DisplayObject>>& optionViews() const { return optionViews_; }

    // The capacity check of the running home: kBuyable, kNotEnough (the player's premium balance is below
    // the price) or kNoModel (no home, or none it can check).
    static int checkCapacityPurchase();

private:
    std::vector<std::unique_ptr<DisplayObject>> optionViews_;
};

// The open shop popup (kind 6), else a new one shown; null when the home model keeps the shop closed (a
// floating text says so), when the home shows its notice instead (configuration value 6 at 1: the notice
// as a floating text), or when no shop can be made.
Popup* openShopPopup();

} // namespace ql
