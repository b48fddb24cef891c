#include "battle_view/state/BattleAttackSound.h"

#include <algorithm>

#include "app/SoundManager.h"
#include "battle/Battle.h"
#include "battle/BattlePlayer.h"
#include "battle_view/state/BattleMode.h"
#include "battle_view/state/ClientBattleObject.h"
#include "battle_view/state/ClientBattleState.h"
#include "data/rows/CharacterData.h"
#include "data/rows/Table04Data.h"
#include "data/rows/Table20Data.h"
#include "data/rows/Table23Data.h"
#include "data/rows/Table29Data.h"

namespace ql {

namespace {

constexpr int kAttackSoundRow = 6; // the character's sound rows are numbered 1 to 7
constexpr int32_t kLongestScaledRange = 2500;
// The gadget that lengthens its owner's attacks (kind 23 in its mode 2) also delays their voice.
constexpr int32_t kAttackVoiceGadgetKind = 23;
constexpr int32_t kAttackVoiceGadgetMode = 2;
// A data row's length is held to a minute, so the wait stays in the int range of the sound queue.
constexpr int32_t kLongestAttackVoiceBase = 60000;

} // namespace

AttackSoundCue attackSoundCue(const CharacterData* character, const Table29Data* skin) {
    AttackSoundCue cue;
    if (character == nullptr) {
        return cue;
    }
    cue.row = character->getSound(kAttackSoundRow, skin);
    if (cue.row == nullptr) {
        return cue;
    }
    const Table20Data* super = character->getTable20Row2().get();
    const AttackSoundCue window = attackSoundDelayWindow(super != nullptr ? super->getInt4() : 0);
    cue.minMs = window.minMs;
    cue.maxMs = window.maxMs;
    return cue;
}

AttackSoundCue attackSoundDelayWindow(int32_t r) {
    AttackSoundCue window;
    if (r <= kLongestScaledRange) {
        // A negative column is read as no reach rather than a wait before zero.
        const int32_t reach = std::max(r, 0);
        window.minMs = reach + 150;
        window.maxMs = reach + 300;
    } else {
        window.minMs = 600;
        window.maxMs = 650;
    }
    return window;
}

const Table29Data* localPlayerSkin(const BattleMode& mode, const CharacterData* character) {
    // The local player entry's chosen skin, else its current character entry's.
    if (const ClientBattleState* state = mode.battleState.get()) {
        if (const BattlePlayerEntry* own = state->player(state->localPlayerIndex)) {
            for (const GameData* skin : {own->chosenSkin, own->currentCharacterSkin()}) {
                if (const auto* row = dynamic_cast<const Table29Data*>(skin)) return row;
            }
        }
    }
    if (const Battle* battle = mode.deviceBattle(); battle != nullptr && mode.battleState != nullptr) {
        const BattlePlayer* own = battle->getPlayer(mode.battleState->localPlayerIndex);
        if (const Loadout* loadout = own != nullptr ? own->currentLoadoutEntry() : nullptr) {
            if (const Table29Data* skin = loadout->skinRow()) {
                return skin;
            }
        }
    }
    return character != nullptr ? character->getDefaultAppearance() : nullptr;
}

bool playAttackSound(const BattleMode& mode) {
    const ClientBattleState* state = mode.battleState.get();
    if (state == nullptr || state->isBattleOver() || mode.isFinished()) {
        return false;
    }
    const ClientCharacterObject* own = state->getLocalCharacter();
    const auto* character = own != nullptr ? dynamic_cast<const CharacterData*>(own->getData()) : nullptr;
    if (character == nullptr) {
        return false;
    }
    const AttackSoundCue cue = attackSoundCue(character, localPlayerSkin(mode, character));
    return SoundManager::instance().scheduleSound(cue.row, cue.minMs, cue.maxMs, false, -1, 0);
}

int32_t attackVoiceDelayBase(const Table20Data* attack, const Gadget* gadget) {
    const int32_t own = attack != nullptr ? attack->getAttackLength() : 0;
    int32_t t = own != 0 ? own : 1;
    if (gadget != nullptr && gadget->active && gadget->kind == kAttackVoiceGadgetKind &&
        gadget->modeValue == kAttackVoiceGadgetMode && gadget->attackLength > 0) {
        t = gadget->attackLength;
    }
    // A negative length is read as none: the voice never waits less than the fixed part of its window.
    return std::clamp(t, 0, kLongestAttackVoiceBase);
}

AttackSoundCue attackVoiceCue(const CharacterData* character, const Table29Data* skin, const Gadget* gadget) {
    AttackSoundCue cue;
    if (character == nullptr) {
        return cue;
    }
    cue.row = character->getAttackVoice(skin);
    if (cue.row == nullptr) {
        return cue;
    }
    const int32_t t = attackVoiceDelayBase(character->getTable20Row1().get(), gadget);
    cue.minMs = t + 150;
    cue.maxMs = t + 300;
    return cue;
}

std::optional<Gadget> localPlayerGadget(const BattleMode& mode) {
    const ClientBattleState* state = mode.battleState.get();
    if (state == nullptr) {
        return std::nullopt;
    }
    if (const Battle* battle = mode.deviceBattle()) {
        const BattlePlayer* own = battle->getPlayer(state->localPlayerIndex);
        if (own == nullptr || own->gadget == nullptr) {
            return std::nullopt;
        }
        return *own->gadget;
    }
    // Online the snapshots carry only the gadget's running state: the rest comes from the gadget row of
    // the local player's character, as a battle on the device gives it.
    const BattlePlayerEntry* entry = state->player(state->localPlayerIndex);
    const ClientCharacterObject* character = state->getLocalCharacter();
    const auto* row = entry != nullptr ? dynamic_cast<const Table23Data*>(entry->gadgetRow) : nullptr;
    if (row == nullptr && character != nullptr) {
        row = findCharacterGadgetRow(character->getData());
    }
    if (row == nullptr) {
        return std::nullopt;
    }
    Gadget gadget;
    gadget.kind = gadgetKindOfType(row->getGadgetType().view());
    if (gadget.kind == 0) {
        return std::nullopt;
    }
    gadget.modeValue = row->getGadgetMode();
    gadget.active = entry != nullptr && entry->gadgetActive;
    gadget.attackLength = std::max(row->getGadgetAttackLength(), 0);
    return gadget;
}

} // namespace ql
