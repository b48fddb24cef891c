#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "core/String.h"
#include "ui/CheckButton.h"
#include "ui/Popup.h"

// The player's options popup (kind 129): three check buttons over bits 0, 2 and 3 of the player's option
// flags word. A set bit shows its button unchecked (the option is switched off). A click asks for the bit
// to be inverted (the change arrives through the flags reader, usually once the home command that carries
// it ran); the buttons follow the word at every update. The back key closes the popup.

namespace ql {

// Bit 0 of an option flags word (0 or 1); bit 3 of its lowest byte; the word with bit 0 replaced.
int optionFlagBit0(uint32_t word);
int optionFlagBit3(uint32_t word);
uint32_t setOptionFlagBit0(uint32_t word, int value);

class OptionsPanel : public Popup {
public:
    static constexpr int kKind = 129;
    static constexpr const char kClipFile[] = "builtin/options_panel.qc";
    static constexpr const char kExport[] = "options_panel";
    static constexpr int kOptionCount = 3;
    static constexpr int kOptionBits[kOptionCount] = {0, 2, 3};
    static constexpr const char* kOptionNames[kOptionCount] = {"option_1", "option_2", "option_3"};
    static constexpr const char* kLabelKeys[kOptionCount] = {"options.first", "options.second", "options.third"};
    static constexpr const char kTitleKey[] = "options.title";

    using FlagsReader = std::function<uint32_t()>;
    // Asked to invert the bit; false when the request could not be made.
    using ToggleSender = std::function<bool(int bit)>;

    // The panel is built on its clip from the built-in options file (registered on first use).
    OptionsPanel(FlagsReader readFlags, ToggleSender sendToggle);
    ~OptionsPanel() override;

    void onBackButton(Button&) override { close(); }
    void update(float dt) override;
    void refresh() override;

    CallbackCheckButton* optionButton(int index) const;
    // What a click on option `index` does (keys and controllers use it): the toggle is asked for and the
    // button flips until the next refresh shows the word.
    void clickOption(int index);
    int requestsSent() const { return requests_; }

protected:
    std::unique_ptr<Button> createButtonObject() override;

private:
    void toggle(int index);

    FlagsReader readFlags_;
    ToggleSender sendToggle_;
    CallbackCheckButton* options_[kOptionCount] = {nullptr, nullptr, nullptr};
    int requests_ = 0;
    bool makingOption_ = false;
};

// Registers the built-in clip file of the options popup (again: the same file).
void registerOptionsPanelParts();

} // namespace ql
