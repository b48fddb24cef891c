// The battle screen's replay seek panels: built from the layout's three exports for a watched replay, faded
// out after a while without a press, and kept to what can be sought.

#include <algorithm>

#include "battle_view/hud/BattleHud.h"
#include "battle_view/state/BattleScreen.h"
#include "battle_view/state/ClientBattleManager.h"
#include "battle_view/state/ClientBattleState.h"
#include "core/Log.h"
#include "ui/ClipFile.h"
#include "ui/ColorTransform.h"
#include "ui/MovieClip.h"

namespace ql {

namespace {

// A replay is sought to at most this many ticks before its end.
constexpr int32_t kSeekPanelEndMargin = 100;

// The named children of the panels that become their buttons, in tag order from 7001.
constexpr const char* kSeekPanelButtonNames[4] = {"seek_forward_short", "seek_forward_long", "seek_back_short",
                                                  "seek_back_long"};
constexpr const char* kSeekPanelButtonTexts[4] = {"TID_HUD_SEEK_FORWARD_SHORT", "TID_HUD_SEEK_FORWARD_LONG",
                                                  "TID_HUD_SEEK_BACK_SHORT", "TID_HUD_SEEK_BACK_LONG"};

std::unique_ptr<MovieClip> seekPanelExport(const ClipFile* file, const char* name) {
    return file != nullptr && file->hasExport(String(name)) ? file->instantiateExport(String(name)) : nullptr;
}

} // namespace

float BattleScreen::seekPanelAlphaAfter(float idleSeconds) {
    const float delay = ClientBattleManager::kSeekPanelIdleDelay;
    return idleSeconds < delay ? 1.0f : std::max(1.0f - (idleSeconds - delay), 0.0f);
}

float BattleScreen::seekProgressShare(int32_t displayTick, int32_t startTick, int32_t endTick) {
    const int64_t span = int64_t{endTick} - startTick;
    if (span <= 0) {
        return 0.01f;
    }
    const double share = static_cast<double>(int64_t{displayTick} - startTick) / static_cast<double>(span);
    return static_cast<float>(std::clamp(share, 0.01, 1.0));
}

int32_t BattleScreen::seekStartTick(int32_t gameMode) { return gameMode == 12 || gameMode == 13 ? 108 : 182; }

Sprite* BattleScreen::createChildButton(MovieClip& parent, const char* name, int32_t tag) {
    auto* child = dynamic_cast<MovieClip*>(parent.getChildByName(name));
    const int index = child != nullptr ? parent.getChildIndex(child) : -1;
    std::unique_ptr<DisplayObject> taken = child != nullptr ? parent.removeChildInstance(child) : nullptr;
    if (taken == nullptr) {
        // The layouts the screen is made for all have it: a layout without it is not one of them.
        reportError(String::format("battle screen: no child clip \"%s\" for the button %d", name, static_cast<int>(tag)));
        return nullptr;
    }
    const float x = taken->getX(), y = taken->getY();
    taken->setPosition(0.0f, 0.0f);
    Sprite* button = keepAsButton(tag, std::move(taken), x, y);
    parent.addChildAt(button, std::max(index, 0));
    return button;
}

void BattleScreen::buildSeekPanels() {
    const ClientBattleState* state = manager_.state();
    if (state == nullptr || state->viewerKind != 2 || layoutFile_ == nullptr || seekForwardPanel != nullptr) {
        return;
    }
    const float u = usableWidth, v = usableHeight;
    seekForwardPanel = seekPanelExport(layoutFile_, kSeekForwardExport);
    seekBackPanel = seekPanelExport(layoutFile_, kSeekBackExport);
    seekProgressPanel = seekPanelExport(layoutFile_, kSeekProgressExport);
    struct Placed {
        MovieClip* panel;
        float x;
        int32_t firstTag;
    };
    const Placed panels[2] = {{seekForwardPanel.get(), u, kSeekButtons}, {seekBackPanel.get(), 0.0f, kSeekButtons + 2}};
    for (const Placed& placed : panels) {
        if (placed.panel == nullptr) {
            continue;
        }
        placed.panel->setPosition(placed.x, v);
        layer.addChild(placed.panel);
        placed.panel->setInteractive(true);
        placed.panel->setVisible(false);
        // Each named child is wrapped in place into a button of the screen: it stays where it stood in its
        // panel (and fades with it), its tag appended to the tagged parts.
        for (int32_t i = 0; i < 2; ++i) {
            const int32_t tag = placed.firstTag + i;
            if (createChildButton(*placed.panel, kSeekPanelButtonNames[tag - kSeekButtons], tag) != nullptr) {
                if (auto* clip = dynamic_cast<MovieClip*>(taggedParts.back().clip.get())) {
                    clip->setTextFieldText("label", battleHudText(kSeekPanelButtonTexts[tag - kSeekButtons]));
                }
            }
        }
    }
    if (seekProgressPanel != nullptr) {
        seekProgressPanel->setPosition(u * 0.5f, v);
        seekProgressPanel->setInteractive(false);
        layer.addChild(seekProgressPanel.get());
        seekProgressPanel->setVisible(false);
        seekProgressMarker = seekProgressPanel->getChildByName("seek_marker");
        if (seekProgressMarker != nullptr) {
            seekProgressMarker->setVisible(false);
        }
        seekProgressBar = seekProgressPanel->findMovieClip("bar");
        seekProgressFrame = seekProgressPanel->findMovieClip("bar_frame");
    }
}

void BattleScreen::updateSeekPanels(const ClientBattleState& state, float dt) {
    if (state.viewerKind != 2) {
        return;
    }
    if (introDone) {
        seekPanelIdleTime += dt;
    }
    seekPanelAlpha = seekPanelAlphaAfter(seekPanelIdleTime);
    if (nextPlayerButton != nullptr) {
        nextPlayerButton->setAlpha(seekPanelAlpha);
    }
    for (MovieClip* panel : {seekForwardPanel.get(), seekBackPanel.get(), seekProgressPanel.get()}) {
        if (panel != nullptr) {
            panel->setAlpha(seekPanelAlpha);
            panel->setVisible(seekPanelAlpha > 0.0f && introDone);
        }
    }
    if (seekProgressMarker != nullptr) {
        seekProgressMarker->setVisible(false); // showing the panel shows its children: the marker stays hidden
    }
    canSeek = seekRequestPending <= 0.0f && state.battleOutcome == -1;
    canSeekForward = canSeek && state.displayTick < state.replayEndTick - kSeekPanelEndMargin;
    if (seekForwardPanel != nullptr) {
        seekForwardPanel->setDisabledFlag(!canSeekForward);
    }
    if (seekBackPanel != nullptr) {
        seekBackPanel->setDisabledFlag(!canSeek);
    }
    const int32_t start = seekStartTick(state.gameMode);
    seekProgress = seekProgressShare(state.displayTick, start, state.replayEndTick);
    if (seekProgressBar != nullptr && seekProgressFrame != nullptr) {
        // The bar keeps its left end where the frame's is and grows to the right with the played share.
        const bool shown = seekProgressFrame->isVisible();
        seekProgressFrame->setVisible(true);
        const float w = seekProgressFrame->getWidth();
        seekProgressFrame->setVisible(shown);
        seekProgressBar->setScaleX(seekProgress);
        seekProgressBar->setX((1.0f - seekProgress) * w * -0.5f);
    }
    for (ScreenButton& button : taggedParts) {
        if (button.tag >= kSeekButtons && button.tag < kSeekButtons + 4) {
            button.sprite->setVisible(button.tag < kSeekButtons + 2 ? canSeekForward : canSeek);
        }
    }
}

bool BattleScreen::seekButtonCentre(int32_t tag, float& x, float& y) {
    for (ScreenButton& button : taggedParts) {
        if (button.tag != tag || button.sprite == nullptr) {
            continue;
        }
        for (const DisplayObject* up = button.sprite.get(); up != nullptr && up != &layer; up = up->getParent()) {
            if (!up->isVisible()) {
                return false;
            }
        }
        const QuadRect box = button.sprite->getBoundsIn(&layer);
        x = (box.left + box.right) * 0.5f;
        y = (box.top + box.bottom) * 0.5f;
        return true;
    }
    return false;
}

} // namespace ql
