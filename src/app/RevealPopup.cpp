#include "app/RevealPopup.h"

#include <algorithm>

#include "app/SoundManager.h"

namespace ql {

RevealPopup::RevealPopup(float revealSeconds, const GameData* soundRow)
    : Popup(kKind), revealTimer(revealSeconds), soundRow_(soundRow) {
    holder.views.push_back(std::make_unique<ModelView>());
}

void RevealPopup::update(float dt) {
    Popup::update(dt);
    ModelView* model = holder.views.empty() ? nullptr : holder.views.front().get();
    if (revealTimer > 0.0f && revealTimer - dt <= 0.0f) {
        animation = kRevealAnimation;
        animationMode = kRevealAnimationMode;
        if (model != nullptr) {
            model->clock.time = 0.0f;
            model->clock.loops = false;
        }
        if (soundRow_ != nullptr && SoundManager::instance().playSound(soundRow_, -1, 0, kSoundVolume, 0.0f, 1.0f)) {
            ++soundsPlayed;
        }
        revealStep = kRevealStep;
        ++revealStarts;
    }
    revealTimer = std::max(revealTimer - dt, 0.0f);
    if (model != nullptr) {
        model->node.setScalarAndInvalidate(revealTimer * kGlowPerSecond);
    }
    holder.update(dt);
}

void registerRevealPopupKind() {
    PopupKindRegistry& registry = PopupKindRegistry::instance();
    if (!registry.isRegistered(RevealPopup::kKind)) {
        registry.registerKind(RevealPopup::kKind, String("reveal"), [](int) -> std::unique_ptr<Popup> {
            return std::make_unique<RevealPopup>(1.0f, nullptr);
        });
    }
}

} // namespace ql
