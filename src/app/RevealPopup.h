#pragma once

#include <memory>

#include "scene3d/ModelHolder.h"
#include "ui/Popup.h"

// The reveal popup (kind 152): a model behind a curtain of light. Its timer runs down; in the frame it
// reaches 0 the model plays its reveal animation and its sound, and the popup starts its reveal step. The
// model's glow (its node's scalar) is the time left x 1500. The model holder runs every frame after that.

namespace ql {

class GameData;

class RevealPopup : public Popup {
public:
    static constexpr int kKind = 152;
    static constexpr int kRevealAnimation = 19;
    static constexpr int kRevealAnimationMode = 3;
    static constexpr float kSoundVolume = 1.3f;
    static constexpr float kRevealStep = 0.8f;
    static constexpr float kGlowPerSecond = 1500.0f;

    // `soundRow` (may be null) is the model's sound row; the holder gets one model view.
    RevealPopup(float revealSeconds, const GameData* soundRow);
    void update(float dt) override;
    bool acceptsItemKind(int) const override { return false; }

    ModelHolder holder;
    float revealTimer = 0.0f;
    // What the reveal started: the animation asked of the first model (-1 before) with its mode, the
    // sounds played and the reveal step.
    int animation = -1;
    int animationMode = 0;
    int revealStarts = 0;
    int soundsPlayed = 0;
    float revealStep = 0.0f;

private:
    const GameData* soundRow_ = nullptr;
};

// Kind 152 in the popup kind registry (a 1 s reveal without a sound row); again: nothing.
void registerRevealPopupKind();

} // namespace ql
