#include <algorithm>

#include "app/SoundManager.h"
#include "battle_view/state/BattleAttackSound.h"
#include "battle_view/state/BattleMode.h"
#include "battle_view/state/BattleScreen.h"
#include "battle_view/state/ClientBattleManager.h"
#include "battle_view/state/ClientBattleObject.h"
#include "battle_view/state/ClientBattleState.h"
#include "data/DataTables.h"
#include "data/rows/CharacterData.h"
#include "data/rows/Table04Data.h"
#include "ui/ClipFile.h"
#include "ui/MovieClip.h"

// The intro's timeline clip: made with the drawn screen, stepped by the intro's time, its one-shot sounds
// and the own character's intro voice.

namespace ql {

namespace {

const Table04Data* introSoundRow(const char* name) {
    return dynamic_cast<const Table04Data*>(DataTables::findInTable4(String(name)));
}

// The names of one side's intro lists, one a line (side A: the lists A1..A3; side B: B1..B6).
String introSideNames(const IntroPanelFill& fill, bool sideA) {
    String names;
    for (const IntroSlot& slot : fill.slots) {
        const bool inA = static_cast<int32_t>(slot.list) <= static_cast<int32_t>(IntroList::kA3);
        if (inA == sideA) {
            names += String(names.isEmpty() ? "" : "\n") + slot.name;
        }
    }
    return names;
}

} // namespace

int32_t BattleScreen::introFrameFor(float introTime, float introSeconds, int32_t frameCount) {
    if (frameCount <= 0) {
        return 0;
    }
    if (!(introSeconds > 0.0f)) {
        return frameCount - 1;
    }
    const float at = std::clamp(introTime, 0.0f, introSeconds) * static_cast<float>(frameCount) / introSeconds;
    return std::clamp(static_cast<int32_t>(at), 0, frameCount - 1);
}

void BattleScreen::buildIntroClip() {
    if (layoutFile_ == nullptr || introClip != nullptr || introDone || !layoutFile_->hasExport(String(kIntroExport))) {
        return;
    }
    introClip = layoutFile_->instantiateExport(String(kIntroExport));
    if (introClip == nullptr) {
        return;
    }
    introClip->setPosition(usableWidth * 0.5f, usableHeight * 0.5f);
    introClip->setTextFieldText("side_a_names", introSideNames(introPanel, true));
    introClip->setTextFieldText("side_b_names", introSideNames(introPanel, false));
    if (MovieClip* sideB = introClip->findMovieClip("side_b")) {
        sideB->setVisible(introPanel.sideBVisible);
    }
    layer.addChild(introClip.get());
    // One icon per active modifier, in a row under the clip.
    if (layoutFile_->hasExport(String(kIntroModifierIconExport))) {
        for (float x : introPanel.modifierIconX) {
            std::unique_ptr<MovieClip> icon = layoutFile_->instantiateExport(String(kIntroModifierIconExport));
            if (icon != nullptr) {
                icon->setPosition(usableWidth * 0.5f + x, usableHeight * 0.5f + kIntroModifierIconY);
                icon->setInteractive(false);
                layer.addChild(icon.get());
                introExtraClips.push_back(std::move(icon));
                ++introModifierIconsMade;
            }
        }
    }
    introClip->gotoAndStop(0);
    introClip->setInteractive(false);
    introFightFrame = introClip->getFrameIndexByLabel(kIntroFightLabel);
    introFrame = 0;
    // The start sound runs under the clip until the fight call.
    introSounds.push_back(String(kIntroStartSound));
    if (SoundEntry* entry = SoundManager::instance().playSoundEntry(introSoundRow(kIntroStartSound), -1, -1, 1.0f,
                                                                     0.0f, 1.0f)) {
        introSoundId = entry->id;
    }
}

bool BattleScreen::updateIntroClip() {
    if (introClip == nullptr || introDone) {
        return false;
    }
    const int32_t frames = introClip->getFrameCount();
    introFrame = introFrameFor(introTime, kIntroSeconds, frames);
    introClip->gotoAndStop(introFrame);
    if (introFrame >= frames - 1) {
        if (manager_.state() == nullptr || manager_.state()->battleType != 8) {
            introExtraClips.clear();
            introClip.reset(); // it leaves the layer as it goes
            introClipGone = true;
        }
        return true;
    }
    if (!introSound1Played && introFrame >= kIntroSwishFirstFrame && introFrame <= kIntroSwishLastFrame) {
        introSound1Played = true;
        introSounds.push_back(String(kIntroSwishSound));
        SoundManager::instance().playSound(introSoundRow(kIntroSwishSound), -1, -1, 1.0f, 0.0f, 1.0f);
    } else if (!introSound2Played && introFightFrame >= 0 && introFrame >= introFightFrame) {
        introSound2Played = true;
        introSounds.push_back(String(kIntroFightSound));
        SoundManager::instance().playSound(introSoundRow(kIntroFightSound), -1, -1, 1.0f, 0.0f, 1.0f);
        const ClientBattleState* state = manager_.state();
        const ClientCharacterObject* own = state != nullptr ? state->getLocalCharacter() : nullptr;
        const auto* character = own != nullptr ? dynamic_cast<const CharacterData*>(own->getData()) : nullptr;
        if (character != nullptr) {
            // The chosen skin's voice when it has one, else the character's own.
            const Table04Data* voice = character->getSound(kIntroVoiceSound, localPlayerSkin(manager_.mode(), character));
            introVoiceScheduled =
                SoundManager::instance().scheduleSound(voice, kIntroVoiceMinMs, kIntroVoiceMaxMs, false, -1, 0);
        }
        if (introSoundId != -1) {
            SoundManager::instance().stopSound(introSoundId);
            introSoundId = -1;
        }
    }
    return false;
}

String BattleScreen::describeIntroClip() const {
    if (introFrame < 0) {
        return String("no intro clip");
    }
    String sounds;
    for (const String& name : introSounds) {
        sounds += String(sounds.isEmpty() ? "" : " ") + name;
    }
    return String::format("stepped to frame %d, fight at frame %d, sounds %s, intro voice %s, %d modifier icon(s), %s",
                          static_cast<int>(introFrame), static_cast<int>(introFightFrame), sounds.c_str(),
                          introVoiceScheduled ? "scheduled" : "not scheduled", static_cast<int>(introModifierIconsMade),
                          introClipGone ? "the clip gone after its last frame"
                                        : (introClip != nullptr ? "the clip still up" : "no clip"));
}

} // namespace ql
