/*
 * Turns an option switch into a home command: the current flags word is read from the home's
 * player, one bit is inverted in a copy, and the copy is queued on the home mode. Nothing here
 * writes the player state itself. The options popup receives the reader and the sender as
 * callbacks, so it works on whichever home runs when they are called.
 */
#include "app/OptionFlagCommands.h"

#include "app/HomeMode.h"
#include "app/ModeManager.h"
#include "home/HomeCommands.h"
#include "home/PlayerState.h"
#include "ui/OptionsPanel.h"

namespace ql {

namespace {

HomeMode* runningHome(HomeMode* home) {
    if (home != nullptr) {
        return home;
    }
    ModeManager* modes = getModeManager();
    // The cast gives null when the current mode is not a HomeMode, which the callers treat as no
    // home.
    return modes != nullptr ? dynamic_cast<HomeMode*>(modes->currentHomeMode()) : nullptr;
}

} // namespace

std::unique_ptr<Command> makeOptionFlagToggle(uint32_t word, int bit) {
    if (bit < 0 || bit > 31) {
        return nullptr;
    }
    // Word 5 with bit 2 gives 1, and with bit 1 gives 7; bit 0 goes through its own accessors
    // instead of the mask.
    const uint32_t copy = bit == 0 ? setOptionFlagBit0(word, optionFlagBit0(word) ^ 1) : word ^ (1u << bit);
    auto command = std::make_unique<SetPlayerExtraCommand>();
    command->setBox(SetPlayerExtraCommand::kExtra, true, static_cast<int32_t>(copy));
    return command;
}

uint32_t currentOptionFlags(const HomeMode* home) {
    const HomeMode* mode = home != nullptr ? home : runningHome(nullptr);
    const PlayerState* player = mode != nullptr ? mode->player() : nullptr;
    return player != nullptr ? static_cast<uint32_t>(player->getExtraValue()) : 0u;
}

bool sendOptionBitToggle(int bit, HomeMode* home) {
    HomeMode* mode = runningHome(home);
    if (mode == nullptr || mode->player() == nullptr) {
        return false;
    }
    std::unique_ptr<Command> command = makeOptionFlagToggle(currentOptionFlags(mode), bit);
    // A bit outside 0 to 31 gives no command, so nothing is queued.
    return command != nullptr && mode->addCommand(std::move(command));
}

bool sendOptionFlagToggle() {
    return sendOptionBitToggle(2);
}

bool toggleOptionBit0() {
    return sendOptionBitToggle(0);
}

void registerOptionsPanelKind() {
    PopupKindRegistry& registry = PopupKindRegistry::instance();
    if (!registry.isRegistered(OptionsPanel::kKind)) {
        registry.registerKind<OptionsPanel>(OptionsPanel::kKind, String("options"), [](int) -> std::unique_ptr<Popup> {
            return std::make_unique<OptionsPanel>([] { return currentOptionFlags(); },
                                                  [](int bit) { return sendOptionBitToggle(bit); });
        });
    }
}

} // namespace ql
