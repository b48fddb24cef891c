// The emote panel of the battle screen: the buttons beside the emote toggle, their grid around it and
// their showing and hiding.

#include <algorithm>
#include <cmath>

#include "battle_view/state/BattleScreen.h"
#include "battle_view/state/ClientBattleManager.h"
#include "battle_view/state/ClientBattleState.h"
#include "ui/ClipFile.h"
#include "ui/MovieClip.h"

namespace ql {

namespace {

constexpr const char* kEmoteToggleExport = "battle_emote_toggle";
constexpr const char* kEmoteButtonExport = "battle_emote_button";
constexpr const char* kEmoteMuteExport = "battle_emote_mute";

const char* emotePanelLabel(bool muted) { return muted ? "muted" : "unmuted"; }

// A clip of the layout's export inside the control (null without the file or the export).
std::unique_ptr<MovieClip> emotePanelClip(const ClipFile* file, const char* name, Sprite* control) {
    if (file == nullptr || !file->hasExport(String(name))) {
        return nullptr;
    }
    std::unique_ptr<MovieClip> clip = file->instantiateExport(String(name));
    if (clip != nullptr) {
        clip->setInteractive(false); // the screen's button test finds the buttons by their place
        clip->gotoAndStop(0);
        if (control != nullptr) {
            control->addChild(clip.get());
        }
    }
    return clip;
}

// The clip's icon child at that frame (kept in its frames).
void emotePanelIconFrame(MovieClip* clip, int32_t frame) {
    MovieClip* icon = clip != nullptr ? clip->findMovieClip("icon") : nullptr;
    if (icon != nullptr && icon->getFrameCount() > 0) {
        icon->gotoAndStop(std::clamp(frame, 0, icon->getFrameCount() - 1));
    }
}

} // namespace

void BattleScreen::buildEmoteControls(bool muted) {
    if (emoteToggleButton == nullptr || !emoteButtons.empty()) {
        return;
    }
    emoteMuteChoice.store(muted ? 1 : 0);
    emoteToggleClip = emotePanelClip(layoutFile_, kEmoteToggleExport, emoteToggleButton.get());
    if (emoteToggleClip != nullptr) {
        emoteToggleClip->gotoAndStopAtLabel(emotePanelLabel(muted));
        emoteToggleIcon = emoteToggleClip->findMovieClip("icon");
        emotePanelIconFrame(emoteToggleClip.get(), kEmoteToggleIconFrames - 1);
    }
    buildEmoteButtons();
    const ClientBattleState* state = manager_.state();
    if (!emoteButtons.empty() && (state == nullptr || state->battleType != 8)) {
        PanelButton button;
        button.tag = kEmoteMuteButton;
        button.sprite = std::make_unique<Sprite>();
        button.sprite->setVisible(false);
        controlsRoot.addChild(button.sprite.get());
        button.clip = emotePanelClip(layoutFile_, kEmoteMuteExport, button.sprite.get());
        if (button.clip != nullptr) {
            button.clip->gotoAndStopAtLabel(emotePanelLabel(muted));
        }
        emoteButtons.push_back(std::move(button));
    }
    // The copy the layout editing shows where the toggle sits: full icon, unmuted.
    editGhostEmoteToggle = emotePanelClip(layoutFile_, kEmoteToggleExport, nullptr);
    if (editGhostEmoteToggle != nullptr) {
        editGhostEmoteToggle->gotoAndStopAtLabel(emotePanelLabel(false));
        emotePanelIconFrame(editGhostEmoteToggle.get(), kEmoteToggleIconFrames - 1);
        editGhostEmoteToggle->setVisible(false);
        controlsRoot.addChild(editGhostEmoteToggle.get());
    }
}

String BattleScreen::describeEmoteClips() const {
    if (emoteToggleClip == nullptr) {
        return String("none drawn");
    }
    int32_t clips = 0;
    String mute("no mute button");
    for (const PanelButton& button : emoteButtons) {
        clips += button.clip != nullptr ? 1 : 0;
        if (button.tag == kEmoteMuteButton && button.clip != nullptr) {
            mute = String::format("mute button at frame %d", button.clip->getCurrentFrame());
        }
    }
    return String::format("toggle at frame %d, icon frame %d of %d, %d button clips, %s, editing copy %s",
                          emoteToggleClip->getCurrentFrame(),
                          emoteToggleIcon != nullptr ? emoteToggleIcon->getCurrentFrame() : -1,
                          emoteToggleIcon != nullptr ? emoteToggleIcon->getFrameCount() : 0, static_cast<int>(clips),
                          mute.c_str(), editGhostEmoteToggle == nullptr ? "none"
                                        : editGhostEmoteToggle->isVisible() ? "shown" : "hidden");
}

void BattleScreen::updateEmoteClips() {
    const bool muted = emoteMuteChoice.load() != 0;
    if (emoteToggleClip != nullptr) {
        emoteToggleClip->gotoAndStopAtLabel(emotePanelLabel(muted));
        emotePanelIconFrame(emoteToggleClip.get(), emoteToggleIconFrame);
    }
    for (PanelButton& button : emoteButtons) {
        if (button.tag == kEmoteMuteButton && button.clip != nullptr) {
            button.clip->gotoAndStopAtLabel(emotePanelLabel(muted));
        }
    }
    if (editGhostEmoteToggle != nullptr && emoteToggleButton != nullptr) {
        editGhostEmoteToggle->setVisible(layoutEditing_);
        editGhostEmoteToggle->setPosition(emoteToggleButton->getX(), emoteToggleButton->getY());
        editGhostEmoteToggle->setScale(emoteToggleButton->getScaleX());
        editGhostEmoteToggle->setAlpha(0.5f);
    }
}

int32_t BattleScreen::defaultEmoteFor(int32_t slot) {
    static const int32_t defaults[5] = {1, 2, 3, 4, 5};
    return slot >= 1 && slot <= 5 ? defaults[slot - 1] : 4;
}

void BattleScreen::buildEmoteButtons() {
    const ClientBattleState* state = manager_.state();
    const int32_t index = state != nullptr ? state->getLocalPlayerIndex() : -1;
    const BattlePlayerEntry* entry = index >= 0 ? state->player(index) : nullptr;
    if (entry == nullptr || emoteToggleButton == nullptr) {
        return;
    }
    const bool building = emoteButtons.empty();
    emoteCharacterId = entry->characterId;
    // Our player entries carry no chosen emotes: every slot shows its default emote.
    for (int32_t k = 1; k <= 5; ++k) {
        const int32_t emote = defaultEmoteFor(k);
        if (building) {
            PanelButton button;
            button.tag = kEmoteMuteButton + k;
            button.emote = emote;
            button.sprite = std::make_unique<Sprite>();
            button.sprite->setVisible(false);
            controlsRoot.addChild(button.sprite.get());
            button.clip = emotePanelClip(layoutFile_, kEmoteButtonExport, button.sprite.get());
            emotePanelIconFrame(button.clip.get(), emote - 1);
            emoteButtons.push_back(std::move(button));
        } else {
            for (PanelButton& button : emoteButtons) {
                if (button.tag == kEmoteMuteButton + k) {
                    button.emote = emote;
                    emotePanelIconFrame(button.clip.get(), emote - 1);
                }
            }
        }
    }
    if (!building) {
        ++emoteRebinds;
    }
}

bool BattleScreen::layoutEmotePanel() {
    if (emoteToggleButton == nullptr) {
        return false;
    }
    const float toggleScale = emoteToggleButton->getScaleX();
    const float w = kEmoteToggleWidth * toggleScale;
    const float h = kEmoteToggleHeight * toggleScale;
    float b = 0.9f * h;
    const float g = 1.1f * w;
    const int32_t rows = (static_cast<int32_t>(emoteButtons.size()) + 4) / 3;
    const float tx = emoteToggleButton->getX();
    const float t = emoteToggleButton->getY();
    const bool downwards = t - b * static_cast<float>(rows) < -b / 2.0f;
    if (downwards) {
        b = -b;
    }
    const float m = tx - g;
    const float columns[3] = {m - g, m, m + g};
    const float buttonScale = kEmoteButtonScale * controlLayout.at(ControlSlot::kEmote).scale;
    for (PanelButton& button : emoteButtons) {
        float x = tx, y = t - 3.0f * b;
        if (button.tag >= kFirstEmoteButton && button.tag < kFirstEmoteButton + 5) {
            const int32_t i = button.tag - kFirstEmoteButton;
            x = columns[i % 3];
            y = i < 3 ? t - b : t;
        } else if (button.tag >= kFirstPinButton && button.tag < kFirstPinButton + 5) {
            const int32_t i = button.tag - kFirstPinButton;
            x = columns[i % 3];
            y = i < 3 ? t - 2.0f * b : t - 3.0f * b;
        }
        button.sprite->setAlpha(1.0f);
        button.sprite->setScale(buttonScale);
        button.sprite->setPosition(x, y);
    }
    return downwards;
}

void BattleScreen::showEmotePanel(bool open) {
    open = open && emoteToggleButton != nullptr;
    const bool muted = emoteMuteChoice.load() != 0;
    for (PanelButton& button : emoteButtons) {
        const bool emote = button.tag >= kFirstEmoteButton && button.tag < kFirstEmoteButton + 5;
        button.enabled = !(emote && muted);
        button.sprite->setVisible(open);
    }
    emotePanelOpen = open;
}

int32_t BattleScreen::buttonAt(float x, float y) const {
    if (const int32_t tag = editPanelButtonAt(x, y)) {
        return tag; // the editing panel lies over the controls
    }
    if (gadgetButton != nullptr && gadgetButton->isVisible()) {
        const float dx = x - gadgetButton->getX(), dy = y - gadgetButton->getY();
        if (std::sqrt(dx * dx + dy * dy) <= gadgetTouchRadius()) {
            return kGadgetButton;
        }
    }
    auto inside = [x, y](const DisplayObject& o, float width, float height) {
        const float s = o.getScaleX();
        return std::fabs(x - o.getX()) <= width * s * 0.5f && std::fabs(y - o.getY()) <= height * s * 0.5f;
    };
    if (emotePanelOpen) {
        for (const PanelButton& button : emoteButtons) {
            if (button.enabled && button.sprite->isVisible() &&
                inside(*button.sprite, kEmoteToggleWidth, kEmoteToggleHeight)) {
                return button.tag;
            }
        }
    }
    if (emoteToggleButton != nullptr && emoteToggleButton->isVisible() &&
        inside(*emoteToggleButton, kEmoteToggleWidth, kEmoteToggleHeight)) {
        return kEmoteToggleButton;
    }
    // The bottom buttons answer inside the box their clip draws.
    for (const ScreenButton& button : taggedParts) {
        // A button inside a panel (the seek buttons) answers only while its panel shows, in the screen's space.
        const Sprite* panel = button.sprite->getParent();
        const bool inPanel = panel != nullptr && panel != &layer;
        if (button.sprite->isVisible() && (!inPanel || panel->isVisible())) {
            const QuadRect box = inPanel ? button.sprite->getBoundsIn(&layer) : button.sprite->getBounds();
            if (x >= box.left && x <= box.right && y >= box.top && y <= box.bottom) {
                return button.tag;
            }
        }
    }
    return 0;
}

} // namespace ql
