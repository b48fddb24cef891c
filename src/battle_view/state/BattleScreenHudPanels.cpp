/*
 * Copies values already worked out in hud into the named child clips of the battle screen, and
 * reads the clips back for a one-line description. drawTeamPanels goes over both sides and then
 * calls drawScoreMessage, so one call refreshes everything. Children are looked up by name on each
 * call and skipped when absent, so a layout may lack parts. Three members carry over between
 * frames, scoreBarFrame, messagePanelStarts and messageFontSized; they keep a playing clip from
 * being restarted and a font size from being restored again and again.
 */
#include <algorithm>

#include "battle_view/hud/BattleHud.h"
#include "battle_view/state/BattleScreen.h"
#include "battle_view/state/ClientBattleState.h"
#include "battle_view/state/GameModeSets.h"
#include "ui/ColorTransform.h"
#include "ui/MovieClip.h"
#include "ui/PriceText.h"
#include "ui/TextField.h"

// The team panels and the score message panel of the drawn battle screen, written once a frame from the
// HUD's panels and centre message: each panel's lead marker, value box (inside its state clip in the
// modes that have one, next to the flag marker), score bar and their pulse; the message panel's message,
// title and side line.

namespace ql {

namespace {

// The game modes whose value box sits inside the state clip.
bool panelHasStateClip(int32_t mode) {
    switch (mode) {
    case 3: case 5: case 15: case 16: case 22: case 23: return true;
    default: return false;
    }
}

// The pulse's additive grey on all three channels, the multipliers at 255.
void setAdditiveGrey(DisplayObject& object, int32_t grey) {
    // Starts from the object's present transform, so the parts not set here, such as a multiplier
    // for alpha, stay as they were.
    ColorTransform colour = object.getColorTransform();
    colour.multiplyRed = colour.multiplyGreen = colour.multiplyBlue = 255;
    // Clamped before the cast, since 300 would otherwise wrap to 44 and turn a bright pulse dark.
    const auto c = static_cast<uint8_t>(std::clamp(grey, 0, 255));
    colour.addRed = colour.addGreen = colour.addBlue = c;
    object.setColorTransform(colour);
}

// Sets the multipliers and leaves the additive part alone, the reverse of the pulse above.
void setTint(DisplayObject& object, const int32_t (&rgb)[3]) {
    ColorTransform colour = object.getColorTransform();
    colour.multiplyRed = static_cast<uint8_t>(std::clamp(rgb[0], 0, 255));
    colour.multiplyGreen = static_cast<uint8_t>(std::clamp(rgb[1], 0, 255));
    colour.multiplyBlue = static_cast<uint8_t>(std::clamp(rgb[2], 0, 255));
    object.setColorTransform(colour);
}

// An empty clip gives 0, which keeps the upper bound of the callers' clamps from falling below 0.
int32_t lastFrameOf(const MovieClip& clip) { return std::max(clip.getFrameCount() - 1, 0); }

// The value box a panel shows in the mode: the state clip's in the modes that have one, else its own.
MovieClip* shownValueBox(const MovieClip& panel, int32_t mode) {
    MovieClip* stateBox = panel.findMovieClip("state_box");
    // A panel that lacks the state clip falls back to its own box even in a state mode. If the
    // state clip is there but has no value box, the result is null.
    if (panelHasStateClip(mode) && stateBox != nullptr) {
        return stateBox->findMovieClip("value_box");
    }
    return panel.findMovieClip("value_box");
}

// The text a clip's "text" field shows (empty without the clip or the field).
String childText(const MovieClip* clip) {
    const TextField* field = clip != nullptr ? clip->findTextField("text") : nullptr;
    return field != nullptr ? field->getText() : String();
}

} // namespace

// Expects hud to be up to date for this frame. The two sides are independent: a missing panel is
// passed over and the other is still drawn.
void BattleScreen::drawTeamPanels(const ClientBattleState& state) {
    const int32_t mode = state.gameMode;
    const bool stateModes = panelHasStateClip(mode);
    for (int32_t side = 0; side < 2; ++side) {
        MovieClip* panel = teamPanelClips[side];
        if (panel == nullptr) {
            continue;
        }
        const TeamScorePanel& shown = hud.panels[side];
        if (MovieClip* lead = panel->findMovieClip("lead_marker")) {
            lead->setVisible(shown.leadMarker);
        }
        MovieClip* stateBox = panel->findMovieClip("state_box");
        MovieClip* ownBox = panel->findMovieClip("value_box");
        if (stateBox != nullptr) {
            stateBox->setVisible(stateModes);
            if (stateModes) {
                stateBox->gotoAndStop(std::clamp(shown.stateFrame, 0, lastFrameOf(*stateBox)));
                if (MovieClip* flag = stateBox->findMovieClip("flag_marker")) {
                    flag->setVisible(shown.flagMarker);
                }
            }
        }
        if (ownBox != nullptr) {
            // The panel's own box gives way only when a state clip really replaces it. This must
            // agree with shownValueBox, or the values would be written into a hidden box.
            ownBox->setVisible(!stateModes || stateBox == nullptr);
        }
        if (MovieClip* box = shownValueBox(*panel, mode)) {
            if (TextField* value = box->findTextField("value_text")) {
                // State modes and solo survival take the prepared text; the other modes format the
                // plain number.
                if (stateModes || isSoloSurvivalMode(mode)) {
                    value->setTextIfChanged(shown.valueText);
                } else {
                    setNumber(*value, shown.value, false);
                }
            }
            // Mode 18 moves the box vertically, while modes 6 and 9 set its x from the side
            // margin, and only when the left side bar exists. In other modes the box stays where
            // the layout put it.
            if (mode == 18) {
                box->setY(shown.valueBoxY);
            } else if ((mode == 6 || mode == 9) && leftSideBar != nullptr) {
                box->setX(sideMargin() + 22.0f);
            }
            box->setScale(shown.valueScale);
            setAdditiveGrey(*box, shown.additive);
        }
        // The score bar plays forward to a higher frame and stops at once at a lower one.
        if (MovieClip* bar = panel->findMovieClip("score_bar")) {
            const int32_t frame = std::clamp(shown.scoreBarFrame, 0, lastFrameOf(*bar));
            // Compares with the frame last asked for, not with the clip's present frame, because
            // the bar may still be on its way. Going from 10 to 40, the next updates ask for 40
            // again and leave the play running; without this test it would be started anew each
            // frame.
            if (frame != scoreBarFrame[side]) {
                // The direction is judged from where the clip is now. If the target drops from 40
                // to 20 while the bar has only reached 15, it still plays forward, from 15 to 20.
                if (frame > bar->getCurrentFrame()) {
                    bar->playRangeOnce(bar->getCurrentFrame(), frame);
                } else {
                    bar->gotoAndStop(frame);
                }
                scoreBarFrame[side] = frame;
            }
            setAdditiveGrey(*bar, shown.additive);
        }
    }
    drawScoreMessage();
}

void BattleScreen::drawScoreMessage() {
    // The team panels write the message panel; a screen without them keeps it hidden.
    MovieClip* panel = scoreMessagePanel;
    // One team panel is enough to go on; only with both missing is the message panel left
    // untouched.
    if (panel == nullptr || (teamPanelClips[0] == nullptr && teamPanelClips[1] == nullptr)) {
        return;
    }
    panel->setVisible(hud.centreVisible);
    if (!hud.centreVisible) {
        return;
    }
    const int32_t last = lastFrameOf(*panel);
    if (hud.centreCountdown) {
        // messagePanelRestarts works as a counter: the panel replays when it differs from the
        // value last seen, so the play is started once per countdown and then left to run.
        if (hud.messagePanelRestarts != messagePanelStarts) {
            messagePanelStarts = hud.messagePanelRestarts;
            panel->gotoFrame(0);
            panel->playRangeOnce(0, last); // a new countdown plays the panel once from its first frame
        }
    } else if (panel->getCurrentFrame() != last || panel->getPlayState() != MovieClip::kStopped) {
        panel->gotoAndStop(last);
    }
    if (MovieClip* message = panel->findMovieClip("message")) {
        message->setScale(hud.centreScale);
        if (TextField* text = message->findTextField("text")) {
            text->setMarkup(hud.centreMarkup);
            // A positive size is a fixed one, so auto fit is switched off before it is set. Zero
            // or less means the field's own size; messageFontSized makes the way back happen once,
            // after a fixed size was really used.
            if (hud.centreFontSize > 0) {
                text->setAutoFit(false);
                text->setFontSize(hud.centreFontSize);
                messageFontSized = true;
            } else if (messageFontSized) {
                // Back to the field's initial size.
                text->restoreFontSize();
                text->setAutoFit(true);
                messageFontSized = false;
            }
            text->setTextIfChanged(hud.centreMessage);
            text->setBackground(argbColourOf(hud.centreColour));
        }
    }
    // The title and the side line show during the final countdown, tinted in the leading side's colour.
    for (const char* name : {"title", "side"}) {
        MovieClip* clip = panel->findMovieClip(name);
        if (clip == nullptr) {
            continue;
        }
        // The first letter tells the two names apart, so another name added to the list needs its
        // own case here.
        const String& line = name[0] == 't' ? hud.centreTitle : hud.centreSideText;
        clip->setVisible(!line.isEmpty());
        if (TextField* text = clip->findTextField("text")) {
            text->setTextIfChanged(line);
        }
        // The tint is written even while the line is empty and the clip hidden, so the colour is
        // already right when it appears.
        setTint(*clip, hud.centreSideTint);
    }
}

// Collects the title and side fields with the texts they can show: one title, and two side lines,
// one for each value of the flag. The message field is only set to markup and auto fit and is not
// in the result. No panel gives an empty list.
std::vector<BattleScreen::WarmField> BattleScreen::scoreMessageWarmFields() {
    std::vector<WarmField> fields;
    MovieClip* panel = scoreMessagePanel;
    if (panel == nullptr) {
        return fields;
    }
    if (MovieClip* message = panel->findMovieClip("message")) {
        if (TextField* text = message->findTextField("text")) {
            text->setMarkup(true);
            text->setAutoFit(true);
        }
    }
    const struct {
        const char* clip;
        std::vector<String> texts;
    } warmed[] = {{"title", {finalCountdownTitleText()}},
                  {"side", {finalCountdownSideText(true), finalCountdownSideText(false)}}};
    for (const auto& w : warmed) {
        MovieClip* clip = panel->findMovieClip(w.clip);
        TextField* text = clip != nullptr ? clip->findTextField("text") : nullptr;
        if (text != nullptr) {
            // The field pointers are borrowed from the panel's clips, so the list must not be used
            // after the panel is gone.
            fields.push_back({text, w.texts});
        }
    }
    return fields;
}

String BattleScreen::describeTeamPanels() const {
    const ClientBattleState* state = manager_.state();
    // Without a state the mode counts as 0, which has no state clip, so the panel's own value box
    // is read.
    const int32_t mode = state != nullptr ? state->gameMode : 0;
    String line("team panels:");
    for (int32_t side = 0; side < 2; ++side) {
        const MovieClip* panel = teamPanelClips[side];
        line += side == 0 ? " left" : ", right";
        if (panel == nullptr) {
            line += " none";
            continue;
        }
        // Uses the same choice of box as the drawing, so the line reports the value that was
        // written, not the one in the hidden box.
        const MovieClip* box = shownValueBox(*panel, mode);
        const TextField* value = box != nullptr ? box->findTextField("value_text") : nullptr;
        const MovieClip* lead = panel->findMovieClip("lead_marker");
        const MovieClip* bar = panel->findMovieClip("score_bar");
        const MovieClip* stateBox = panel->findMovieClip("state_box");
        line += String::format(" \"%s\"", value != nullptr ? value->getText().c_str() : "");
        line += lead != nullptr && lead->isVisible() ? " lead marker on" : " lead marker off";
        if (stateBox != nullptr && stateBox->isVisible()) {
            line += String::format(", state frame %d", stateBox->getCurrentFrame());
        }
        if (bar != nullptr) {
            line += String::format(", score bar frame %d", bar->getCurrentFrame());
        }
    }
    const MovieClip* panel = scoreMessagePanel;
    if (panel == nullptr) {
        return line + "; no score message panel";
    }
    const MovieClip* message = panel->findMovieClip("message");
    const TextField* text = message != nullptr ? message->findTextField("text") : nullptr;
    line += String::format("; centre \"%s\" %s", childText(message).c_str(), panel->isVisible() ? "shown" : "hidden");
    if (text != nullptr) {
        // The background is held as red, green, blue, alpha from 0 to 1 but printed with alpha
        // first. Adding 0.5 rounds to the nearest byte: 0.5 gives 127.5, then 128, printed as 80.
        const std::array<float, 4>& back = text->getBackground();
        line += String::format(" at scale %.2f on #%02X%02X%02X%02X, markup %s", message->getMatrix().a,
                               static_cast<int>(back[3] * 255.0f + 0.5f), static_cast<int>(back[0] * 255.0f + 0.5f),
                               static_cast<int>(back[1] * 255.0f + 0.5f), static_cast<int>(back[2] * 255.0f + 0.5f),
                               text->isMarkup() ? "on" : "off");
    }
    const MovieClip* title = panel->findMovieClip("title");
    if (title != nullptr && title->isVisible()) {
        line += String::format(", title \"%s\", side \"%s\"", childText(title).c_str(),
                               childText(panel->findMovieClip("side")).c_str());
    }
    return line;
}

} // namespace ql
