/*
 * Picks the mode-dependent clips out of a built battle layout, keeps raw pointers to them in the
 * screen's members and writes the HUD's values through those pointers. buildModePanels comes
 * first, as it sets the pointers and ends by recording rest heights for the slide.
 * shiftModePanelsForSideBars then applies the side bars' margin a single time, and
 * updateModePanels repeats for each new set of HUD values. A null member means the mode or layout
 * lacks that panel, so the code tests for it before use. The describe methods only read this state
 * and turn it into text.
 */
#include <algorithm>
#include <array>
#include <cmath>

#include "battle_view/hud/BattleHud.h"
#include "battle_view/state/BattleScreen.h"
#include "battle_view/state/ClientBattleManager.h"
#include "battle_view/state/ClientBattleState.h"
#include "battle_view/state/GameModeSets.h"
#include "ui/ClipFile.h"
#include "ui/ColorTransform.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"
#include "ui/TextFitter.h"

// The game mode's own panels of the battle layout: the team bars, the score race, the area, survivor and
// objective-health panels, the mode counter and the per-mode text panels. The layout holds every mode's
// candidates; the screen keeps the ones of its mode, places them by the safe area and lets the rest go.
// The HUD computes their values each frame; this writes them into the clips.

namespace ql {

namespace {

// The top byte of the colour is ignored and the fourth component is fixed at 1. So 0xff8888ff
// gives about (0.53, 0.53, 1.0, 1.0), since 0x88 is 136 and 136 / 255 is 0.53.
std::array<float, 4> rgbOf(uint32_t argb) {
    return {static_cast<float>((argb >> 16) & 0xff) / 255.0f, static_cast<float>((argb >> 8) & 0xff) / 255.0f,
            static_cast<float>(argb & 0xff) / 255.0f, 1.0f};
}

// Accepts a null clip, so callers can pass the result of findMovieClip straight in.
void stopAtClamped(MovieClip* clip, int32_t frame) {
    if (clip == nullptr) {
        return;
    }
    // The inner max keeps the upper bound at 0 for a clip without frames, because std::clamp needs
    // its low bound not to exceed its high one. With 10 frames, a request for 12 stops at 9 and
    // one for -3 stops at 0.
    const int32_t wanted = std::clamp(frame, 0, std::max(clip->getFrameCount() - 1, 0));
    // A clip already on the wanted frame is left alone, so calling this for each update costs no
    // repeated seek.
    if (clip->getCurrentFrame() != wanted) {
        clip->gotoAndStop(wanted);
    }
}

// A missing clip or a missing field is ignored, which lets one call serve layouts that lack the
// field.
void setFieldText(MovieClip* clip, const char* name, const String& text) {
    if (clip == nullptr) {
        return;
    }
    if (TextField* field = clip->findTextField(name)) {
        field->setTextIfChanged(text);
    }
}

ColorTransform additiveGrey(float amount) {
    ColorTransform colour;
    // Clamping comes before the cast because a float outside the range of uint8_t has no defined
    // conversion. The cast cuts off the fraction: 0.5 becomes 127, and amounts above 1 stay at
    // 255.
    const uint8_t grey = static_cast<uint8_t>(std::clamp(amount, 0.0f, 1.0f) * 255.0f);
    colour.addRed = colour.addGreen = colour.addBlue = grey;
    return colour;
}

// A bar's two fills: the one of the bar's colour shows, stopped at the value's frame; the other hides. The
// other-colour fill, for callers that colour it.
MovieClip* showColourFill(MovieClip* clip, const TeamBar& bar) {
    // The clip itself must not be null here; both callers test it first. Either fill may be
    // missing, and the returned pointer is then null if it is the other-colour one.
    MovieClip* local = clip->findMovieClip("local_fill");
    MovieClip* other = clip->findMovieClip("other_fill");
    if (local != nullptr) {
        local->setVisible(bar.localColour);
    }
    if (other != nullptr) {
        other->setVisible(!bar.localColour);
    }
    stopAtClamped(bar.localColour ? local : other, bar.fillFrame);
    return other;
}

// One bar: the fill of its colour at the value's frame, the value's text, the pulse's scale and grey, the
// other-colour fill's own grey (game mode 14's next event) and game mode 29's countdown sub-panel.
void showBar(MovieClip* clip, const TeamBar& bar) {
    if (clip == nullptr) {
        return;
    }
    clip->setVisible(bar.shown);
    // A hidden bar keeps its last text, frame and colour; they are written again on the first
    // update that shows it.
    if (!bar.shown) {
        return;
    }
    MovieClip* other = showColourFill(clip, bar);
    if (other != nullptr) {
        // Written even while the other-colour fill is hidden, so its tint already matches when the
        // bar's colour changes.
        other->setColorTransform(additiveGrey(bar.fillAdditive));
    }
    setFieldText(clip, "text", bar.valueText);
    if (MovieClip* sub = clip->findMovieClip("sub_panel")) {
        sub->setVisible(bar.subPanelShown);
        if (bar.subPanelShown) {
            setFieldText(sub, "text", bar.subPanelText);
        }
    }
    // Scale and grey go on the whole bar, so they add to the tint set on the fill inside it.
    clip->setScale(bar.scale);
    clip->setColorTransform(additiveGrey(bar.additive));
}

// The placing display: the rank text in its placing's colour, and its panel popping (the scale) and
// flashing (the additive colour) while the placing is new.
void showRank(MovieClip* panel, TextField* text, const BattleHud& hud) {
    // Panel and text are tested separately, since either can be missing: the text's parent may not
    // be a MovieClip, and the panel may have no text field.
    if (text != nullptr) {
        text->setTextIfChanged(hud.rankText);
        text->setTextColour(rgbOf(hud.rankColour));
    }
    if (panel != nullptr) {
        panel->setScale(hud.rankScale);
        ColorTransform flash;
        flash.setAddRgb(hud.rankAdd[0], hud.rankAdd[1], hud.rankAdd[2]);
        panel->setColorTransform(flash);
    }
}

} // namespace

bool BattleScreen::isTeamPanelMode(int32_t gameMode) {
    switch (gameMode) {
    case 3: case 5: case 15: case 16: case 22: case 23: return true;
    default: return false;
    }
}

// Mode 15 is the one team panel mode without a right panel, so a mode added to isTeamPanelMode
// gets both sides unless it is excluded here too.
bool BattleScreen::isRightTeamPanelMode(int32_t gameMode) {
    return gameMode != 15 && isTeamPanelMode(gameMode);
}

bool BattleScreen::isScoreEventMode(int32_t gameMode) {
    switch (gameMode) {
    case 5: case 16: case 17: case 22: case 23: case 25: case 28: return true;
    default: return false;
    }
}

// buildModePanels gives these four modes the target panel with a starting count. updateModePanels
// refreshes it for 10 and 18 only, so a mode added here keeps its built text unless it is added
// there as well.
bool BattleScreen::isTargetCountMode(int32_t gameMode) {
    return gameMode == 8 || gameMode == 10 || gameMode == 18 || gameMode == 29;
}

bool BattleScreen::isSurvivalMode(int32_t gameMode) { return gameMode == 6; }

bool BattleScreen::hasObjectivePointer(int32_t gameMode) { return pointsAtObjectives(gameMode); }

// objectivePointerExport asks this before its own switch, so a mode listed here gets the shared
// clip even if the switch also names one for it.
bool BattleScreen::usesCommonPointerClip(int32_t gameMode) {
    switch (gameMode) {
    case 7: case 8: case 10: case 14: case 18: return true;
    default: return false;
    }
}

bool BattleScreen::isTrainingBattle() const {
    const ClientBattleState* state = manager_.state();
    return state != nullptr && state->battleType == 8;
}

bool BattleScreen::isEditableTrainingBattle() const {
    const ClientBattleState* state = manager_.state();
    // The order matters: isTrainingBattle is false for a null state, and the short circuit then
    // keeps the state from being dereferenced.
    return isTrainingBattle() && !isSpectating(*state);
}

bool BattleScreen::isGuidedBattleOf(const ClientBattleManager& manager) {
    const ClientBattleState* state = manager.state();
    return state != nullptr && state->battleType == 5;
}

// Takes the pointer by reference and sets it to null in either outcome, so the caller's variable
// can't outlive the clip. Other copies of the pointer are not reset. The result is true only if
// the clip was really removed from its parent; a clip that was merely hidden gives false.
bool BattleScreen::deleteLayoutClip(MovieClip*& clip) {
    if (clip == nullptr) {
        return false;
    }
    MovieClip* parent = dynamic_cast<MovieClip*>(clip->getParent());
    // The returned unique_ptr owns the removed clip and destroys it when this function returns, so
    // the clip must not be touched after this point unless the removal gave null.
    std::unique_ptr<DisplayObject> gone = parent != nullptr ? parent->removeChildInstance(clip) : nullptr;
    if (gone == nullptr) {
        clip->setVisible(false); // not a timeline instance: it stays where it is, hidden
    } else {
        // Counts real removals only, so the total in describeModePanels leaves out clips that were
        // just hidden.
        ++layoutClipsDeleted;
    }
    clip = nullptr;
    return gone != nullptr;
}

// Needs the width and inset values to be set already, as all side placement is derived from them.
// The steps only find, hide, remove and place clips; apart from a few fixed captions and starting
// texts, the contents come later from updateModePanels.
void BattleScreen::buildModePanels(int32_t mode, int32_t battleType) {
    auto find = [this](const char* name) { return findAnchoredClip(String(name)); };
    // Only the local pointer is set to null here. A clip that is also held in a member has to go
    // through deleteLayoutClip with that member instead, as the race panel does below.
    auto drop = [this](const char* name) {
        MovieClip* clip = findAnchoredClip(String(name));
        deleteLayoutClip(clip);
    };
    auto hide = [](MovieClip* clip) {
        if (clip != nullptr) {
            clip->setVisible(false);
        }
    };
    auto moveBy = [](MovieClip* clip, float dx) {
        if (clip != nullptr) {
            clip->setX(clip->getX() + dx);
        }
    };
    // The usable width leaves out both insets, so they are added back. The margin is half of what
    // exceeds 1024 units: a full width of 1280 gives (1280 - 1024) * 0.5 = 128, and 1024 or less
    // gives 0.
    const float fullWidth = usableWidth + leftInsetUnits + rightInsetUnits;
    const float margin = fullWidth > 1024.0f ? (fullWidth - 1024.0f) * 0.5f : 0.0f;

    // The mode counter of the newest snapshot message: hidden until one comes; modes without a score panel
    // take it to the part's centre.
    modeCounterPanel = find("mode_counter_panel");
    // The fitter was made for the text field of an earlier build, so it goes before the field is
    // looked up again. updateModePanels makes a new one when the counter is first shown.
    modeCounterFitter.reset();
    if (modeCounterPanel != nullptr) {
        modeCounterText = modeCounterPanel->findTextField("counter_text");
        modeCounterCaption = modeCounterPanel->findTextField("counter_caption");
        if (modeCounterCaption != nullptr) {
            modeCounterCaption->setText(battleHudText("TID_HUD_MODE_COUNTER"));
        }
        modeCounterPanel->setVisible(false);
        // Mode 18 has a fixed place of its own. Modes with a score panel, and mode 20, keep the
        // place the layout gives them.
        if (mode == 18) {
            modeCounterPanel->setX(250.0f);
        } else if (!isScorePanelMode(mode) && mode != 20) {
            modeCounterPanel->setX(0.0f);
        }
    }

    // The team bars: the bar modes' pair shows one mark per mode; mode 29 its second bar; every other mode
    // the objective pair. The candidates of the other modes are hidden.
    MovieClip* teamLeft = find("team_bar_left");
    MovieClip* teamRight = find("team_bar_right");
    MovieClip* objectiveLeft = find("objective_bar_left");
    MovieClip* objectiveRight = find("objective_bar_right");
    MovieClip* targetRight = find("target_bar_right");
    if (isTeamBarMode(mode)) {
        teamBars[0] = teamLeft;
        teamBars[1] = teamRight;
        for (MovieClip* bar : teamBars) {
            if (bar == nullptr) {
                continue;
            }
            moveBy(bar, -leftInsetUnits);
            // Each bar can hold the marks "mode_17", "mode_21" and "mode_26". In mode 21 the
            // second is shown and the other two hidden; a bar mode outside these three hides them
            // all.
            for (int32_t marked : {17, 21, 26}) {
                if (MovieClip* mark = bar->findMovieClip(String::format("mode_%d", marked).c_str())) {
                    mark->setVisible(marked == mode);
                }
            }
        }
        hide(objectiveLeft), hide(objectiveRight), hide(targetRight);
    } else if (mode == 29) {
        teamBars[0] = objectiveLeft;
        teamBars[1] = targetRight;
        moveBy(teamBars[0], -leftInsetUnits);
        moveBy(teamBars[1], rightInsetUnits);
        // The second bar is this mode's own, yet it starts hidden as well; showBar reveals it once
        // the HUD marks it as shown.
        hide(teamLeft), hide(teamRight), hide(objectiveRight), hide(teamBars[1]);
    } else {
        teamBars[0] = objectiveLeft;
        teamBars[1] = objectiveRight;
        moveBy(teamBars[0], -leftInsetUnits);
        moveBy(teamBars[1], rightInsetUnits);
        hide(teamLeft), hide(teamRight), hide(targetRight);
    }

    // The score race of modes 25, 27 and 28 (the others let every candidate go), the area panel of mode 18,
    // the objective-health bar and the survivor countdown.
    static constexpr struct {
        int32_t mode;
        const char* name;
    } kRacePanels[] = {{25, "race_panel_25"}, {28, "race_panel_28"}, {27, "race_panel_27"}};
    // At most one candidate survives. In mode 27 the panels of 25 and 28 are removed, and in a
    // mode outside the table all three are.
    for (const auto& candidate : kRacePanels) {
        if (candidate.mode == mode) {
            raceScorePanel = find(candidate.name);
        } else {
            drop(candidate.name);
        }
    }
    if (mode == 28) {
        if (MovieClip* text = find("race_text_28")) {
            // The panel is kept for the slide and its field for the score text; updateModePanels
            // later reaches the clip to pop and flash through the field's parent.
            raceTextPanel = text;
            raceScoreText = text->findTextField("text");
        }
    } else {
        hide(find("race_text_28"));
    }
    hide(raceScorePanel); // shown once the race has its values
    areaPanel = find("area_panel");
    // Outside mode 18 this hiding is final as far as the panel updates go, because
    // updateModePanels touches the area panel only in mode 18.
    if (areaPanel != nullptr) {
        areaPanel->setVisible(mode == 18);
    }
    objectiveHealthBar = find("objective_health_bar");
    if (objectiveHealthBar != nullptr) {
        objectiveHealthBar->setX(0.0f);
        // The title is written once here. Later updates change its colour but not its words.
        objectiveHealthBar->setTextFieldText("text", battleHudText("TID_HUD_OBJECTIVE_HEALTH"));
        objectiveHealthBar->setVisible(false);
    }
    survivorCountdownPanel = find("survivor_countdown_panel");
    hide(survivorCountdownPanel);

    // Guided and training battles have no team panels, no reward counter and no race.
    if (battleType == 5 || battleType == 8) {
        hide(scoreMessagePanel);
        for (const char* name : {"left_team_panel", "right_team_panel", "reward_holder"}) {
            drop(name);
        }
        // Only mode 25's race panel is removed. Passing the member itself sets it to null, so
        // updateModePanels and keepSlidingPanelPlaces skip it afterwards.
        if (raceScorePanel != nullptr && mode == 25) {
            deleteLayoutClip(raceScorePanel);
        }
    }

    // The per-mode text panels. One target panel serves the next event, mode 13's counter or the rank.
    MovieClip* target = find("target_panel");
    // The branches exclude one another, so the target panel ends up in at most one of the three
    // members that can hold it. Later code relies on this when it takes the first of them that is
    // not null.
    if (isTargetCountMode(mode) && target != nullptr) {
        modeTextPanels.nextEvent = target;
        // A missing battle state counts as 0. A stage value of 3 gives the caption followed by ":
        // 3".
        const ClientBattleState* state = manager_.state();
        target->setTextFieldText("text", battleHudText("TID_HUD_TARGET_COUNT") + String(": ") +
                                             String::valueOf(state != nullptr ? state->stageValue : 0));
        // With a right inset of 30 and a margin of 128 the panel lands at 30 - 128 = -98.
        target->setX(rightInsetUnits - margin);
    } else if (mode == 13 && target != nullptr) {
        modeTextPanels.mode13Counter = target;
        if (TextField* counter = target->findTextField("text")) {
            counter->setFontSize(18);
            counter->setTextColour(rgbOf(0xff8888ffu));
        }
        if (TextField* caption = target->findTextField("text_2")) {
            caption->setText(battleHudText("TID_HUD_MODE13_CAPTION"));
            caption->setFontSize(18);
        }
    } else if (mode == 11) {
        modeTextPanels.waveCountdown = find("wave_countdown_panel");
        if (MovieClip* wave = modeTextPanels.waveCountdown) {
            wave->setY(10.0f);
            // The label is remembered without its number, so that updateModePanels can tell a
            // changed label from a changed number.
            waveCountdownLabel = battleHudText("TID_HUD_WAVE_NEXT");
            if (TextField* text = wave->findTextField("text")) {
                text->setText(waveCountdownLabel);
                // The label has to be in the field before it is measured. A width of 120 units
                // puts the panel at x = 90.
                wave->setX(0.75f * text->measureTextWidth());
            }
        }
        // Nothing else was given this pointer in mode 11, so the panel can be removed rather than
        // hidden.
        deleteLayoutClip(target);
    } else if ((mode == 14 || mode == 15) && target != nullptr) {
        modeTextPanels.rankPanel = target;
        modeTextPanels.rankText = target->findTextField("text");
        if (modeTextPanels.rankText != nullptr) {
            modeTextPanels.rankText->setFontSize(22);
        }
        if (mode == 14) {
            if (TextField* second = target->findTextField("text_2")) {
                // The side margin joins once the side bars are made (shiftModePanelsForSideBars).
                second->setPosition(second->getX() - fullWidth + 225.0f, second->getY() + 39.0f);
            }
        }
    } else {
        hide(target);
    }
    if (mode != 11) {
        drop("wave_countdown_panel");
    }
    // The two objective counters at the screen's sides (mode 11) and the extra counter panel.
    for (int32_t side = 0; side < 2; ++side) {
        MovieClip* counter = find(side == 0 ? "objective_counter_left" : "objective_counter_right");
        // The pointers are kept in all modes, but only mode 11 places and updates them; elsewhere
        // they stay hidden.
        modeTextPanels.objectiveCounters[side] = counter;
        if (mode == 11) {
            moveBy(counter, side == 0 ? -leftInsetUnits : rightInsetUnits);
        } else {
            hide(counter);
        }
    }
    modeTextPanels.extraCounter = find("extra_counter_panel");
    hide(modeTextPanels.extraCounter);
    // Has to come last: it records heights, so a panel moved or removed after it would slide from
    // a stale place.
    keepSlidingPanelPlaces();
}

// Stores the address of each member rather than the clip it points to. If a member is set to null
// later, applyPanelSlide sees that and skips it. The wave countdown is not listed because
// updateModePanels sets its height directly.
void BattleScreen::keepSlidingPanelPlaces() {
    slidingPanels.clear();
    for (MovieClip* const* clip : {&teamBars[0], &teamBars[1], &objectiveHealthBar, &raceScorePanel, &areaPanel,
                                   &modeTextPanels.nextEvent, &modeTextPanels.mode13Counter, &modeTextPanels.rankPanel,
                                   &raceTextPanel}) {
        // Panels that are null now are not recorded, so one assigned later does not slide until
        // this runs again.
        if (*clip != nullptr) {
            slidingPanels.push_back({clip, (*clip)->getY()});
        }
    }
}

void BattleScreen::applyPanelSlide() {
    for (const SlidingPanel& panel : slidingPanels) {
        if (MovieClip* clip = *panel.clip) {
            // Computed from the rest height and not from the current one, so repeated calls do not
            // add up. A rest height of 40 with a slide of 15 gives 25, however often it is
            // applied.
            clip->setY(panel.restY - panelSlide);
        }
    }
    // Placed with the others from the first placement on (it stands at its built place till then).
    if (nextPlayerButton != nullptr && slidePlacements > 0) {
        nextPlayerButton->setY(nextPlayerButtonY);
    }
}

// A null result means the mode has no pointer clip, and buildObjectivePointerClips then makes
// none.
const char* BattleScreen::objectivePointerExport(int32_t gameMode) {
    if (usesCommonPointerClip(gameMode)) {
        return "battle_pointer";
    }
    switch (gameMode) {
    case 5: return "battle_pointer_5";
    case 9: return "battle_pointer_9";
    case 16: return "battle_pointer_16";
    case 21: return "battle_pointer_21";
    case 22: return "battle_pointer_22";
    case 23: return "battle_pointer_23";
    case 27: return "battle_pointer_27";
    case 28: return "battle_pointer_28";
    case 29: return "battle_pointer_29";
    default: return nullptr;
    }
}

// Without a pointer mode, an export name or a layout file it returns before changing anything, so
// the score message panel is hidden only in modes that reach the clip creation.
void BattleScreen::buildObjectivePointerClips(int32_t mode) {
    const char* name = objectivePointerExport(mode);
    if (!hasObjectivePointer(mode) || name == nullptr || layoutFile_ == nullptr) {
        return;
    }
    if (scoreMessagePanel != nullptr) {
        scoreMessagePanel->setVisible(false);
    }
    auto make = [this](const char* exportName) -> std::unique_ptr<MovieClip> {
        // An export missing from the file leaves the slot null, and updateObjectivePointerClips
        // passes over it.
        if (!layoutFile_->hasExport(String(exportName))) {
            return nullptr;
        }
        std::unique_ptr<MovieClip> clip = layoutFile_->instantiateExport(String(exportName));
        if (clip != nullptr) {
            // The layer gets a raw pointer while the unique_ptr returned below remains with the
            // screen. Full transparency keeps the clip unseen until the first update places it.
            layer.addChild(clip.get());
            clip->setAlpha(0.0f);
        }
        return clip;
    };
    // Only these two modes have a second pointer. It joins the layer before the main one, so
    // swapping the two steps would change the order in which they are added.
    if (mode == 16 || mode == 29) {
        objectivePointerClips[1] = make(mode == 16 ? "battle_pointer_16_second" : "battle_pointer_29_second");
        if (objectivePointerClips[1] != nullptr && mode == 16) {
            objectivePointerClips[1]->gotoAndStop(0);
        }
    }
    objectivePointerClips[0] = make(name);
    if (objectivePointerClips[0] != nullptr) {
        objectivePointerClips[0]->gotoAndStop(0);
    }
}

void BattleScreen::updateObjectivePointerClips() {
    for (int32_t i = 0; i < 2; ++i) {
        MovieClip* clip = objectivePointerClips[i].get();
        if (clip == nullptr) {
            continue;
        }
        const ObjectivePointer& pointer = objectivePointers[i];
        clip->setAlpha(std::clamp(pointer.alpha, 0.0f, 1.0f));
        // The alpha is already written at this point, so the clip has vanished and its place and
        // frame can wait until it is visible again.
        if (pointer.alpha <= 0.0f) {
            continue;
        }
        // Turned toward the target (the clip's tip points up at angle 0), at the pointer's place.
        const float radians = static_cast<float>(pointer.angle) * 3.14159265f / 180.0f;
        // All six values are set, so any earlier scale or turn of the clip is replaced. At 90
        // degrees a = 0, b = 1, c = -1 and d = 0, a plain quarter turn.
        Matrix2x3 m;
        m.a = std::cos(radians), m.b = std::sin(radians);
        m.c = -m.b, m.d = m.a;
        m.tx = pointer.x, m.ty = pointer.y;
        clip->setMatrix(m);
        // A negative frame means that the pointer leaves the clip's current frame as it is.
        if (pointer.frame >= 0) {
            stopAtClamped(clip, pointer.frame);
        }
    }
}

// Moves panels by relative amounts, so it must take effect once per layout and after
// buildModePanels has placed them. While neither side bar exists it returns without setting the
// flag and can be called again.
void BattleScreen::shiftModePanelsForSideBars() {
    if (modePanelsShifted || (leftSideBar == nullptr && rightSideBar == nullptr)) {
        return;
    }
    // Set as soon as one bar exists. A second bar made after this call would get no shift from
    // here.
    modePanelsShifted = true;
    const float m = sideMargin();
    if (leftSideBar != nullptr && teamBars[0] != nullptr) {
        teamBars[0]->setX(teamBars[0]->getX() + m);
    }
    // The kill banners rest clear of the side bars: the team's moves in (not in game mode 15), the own
    // deaths' moves back by the margin.
    if (leftSideBar != nullptr) {
        const ClientBattleState* state = manager_.state();
        // A missing state is treated like any mode other than 15, so the team's banner still moves
        // in.
        if (state == nullptr || state->gameMode != 15) {
            killBannerX[0] += m;
        }
        killBannerX[1] -= m;
        if (MovieClip* counter = modeTextPanels.objectiveCounters[0]; counter != nullptr && state != nullptr &&
                                                                       state->gameMode == 11) {
            counter->setX(counter->getX() + m);
        }
    }
    if (rightSideBar == nullptr) {
        return;
    }
    if (teamBars[1] != nullptr) {
        teamBars[1]->setX(teamBars[1]->getX() - m);
    }
    if (MovieClip* counter = modeTextPanels.objectiveCounters[1]; counter != nullptr && manager_.state() != nullptr &&
                                                                   manager_.state()->gameMode == 11) {
        counter->setX(counter->getX() - m);
    }
    // At most one of the two is set for a mode, so the order of the test only serves to find the
    // one in use.
    MovieClip* stored = modeTextPanels.mode13Counter != nullptr ? modeTextPanels.mode13Counter : modeTextPanels.rankPanel;
    if (stored != nullptr) {
        stored->setX(stored->getX() - m);
    }
    if (modeTextPanels.rankPanel != nullptr && manager_.state() != nullptr && manager_.state()->gameMode == 14) {
        if (TextField* second = modeTextPanels.rankPanel->findTextField("text_2")) {
            // The rank panel has just moved left by m and carries this text along. Adding 2m
            // therefore leaves the text m further right on the screen: with m = 50 the panel goes
            // -50, the text +100 inside it, and the net move is +50.
            second->setX(second->getX() + 2.0f * m);
        }
    }
}

void BattleScreen::updateRoundMarkerClips() {
    const auto showMarker = [this](MovieClip* marker, const RoundMarker& values) {
        if (marker == nullptr) {
            return;
        }
        // An empty label, or one the clip does not have, leaves the marker on its present frame.
        if (!values.label.isEmpty() && marker->getFrameIndexByLabel(values.label.c_str()) >= 0) {
            marker->gotoAndStopAtLabelString(values.label);
        }
        MovieClip* anim = marker->findMovieClip("anim");
        if (anim == nullptr) {
            return;
        }
        // Going back to frame 0 also arms the animation again for the next time it is asked to
        // play.
        if (!values.playsOnce) {
            // Frame 0 stands for "not played yet". Later updates find the animation past that
            // frame and leave it, so it is neither restarted nor counted twice.
            anim->gotoAndStop(0);
        } else if (anim->getCurrentFrame() == 0) {
            anim->playLabelRange("play_start", "play_end", false);
            ++roundMarkerPlays;
        }
    };
    if (roundMarkers != nullptr) {
        roundMarkers->setVisible(hud.roundMarkersShown);
        bool played = false;
        // The visibility test sits in the loop condition, so hidden markers are not updated and
        // start no animation.
        for (int32_t i = 0; i < 3 && hud.roundMarkersShown; ++i) {
            showMarker(roundMarkers->findMovieClip(String::format("marker_%d", i + 1).c_str()), hud.roundMarkers[i]);
            const String& label = hud.roundMarkers[i].label;
            played = played || label == String("won") || label == String("lost") || label == String("draw");
        }
        // Adds at most one per call, however many of the three markers show a result.
        roundResultFrames += played ? 1 : 0;
    }
    // Both panels are hidden first and the loop below reveals the wanted ones, so a side the HUD
    // no longer shows can't linger from the update before.
    for (MovieClip* panel : roundSidePanels) {
        if (panel != nullptr) {
            panel->setVisible(false);
        }
    }
    for (const RoundSidePanel& side : hud.roundSides) {
        // The slot follows the side's own flag and not its position in the HUD's list: 0 is the
        // local side, 1 the other.
        MovieClip* panel = roundSidePanels[side.local ? 0 : 1];
        if (!side.shown || panel == nullptr) {
            continue;
        }
        panel->setVisible(true);
        MovieClip* holder = panel->findMovieClip(side.local ? "round_holder_local" : "round_holder_other");
        for (int32_t i = 0; i < 3 && holder != nullptr; ++i) {
            showMarker(holder->findMovieClip(String::format("marker_%d", i + 1).c_str()), side.markers[i]);
        }
    }
}

// Mixes two sources on purpose of comparison: the first labels come from the HUD's values, while
// the side panels are read back from the clips themselves. An empty label prints as "-", so one
// won round reads "won - -".
String BattleScreen::describeRoundMarkers() const {
    String labels;
    for (const RoundMarker& marker : hud.roundMarkers) {
        labels += String::format("%s%s", labels.isEmpty() ? "" : " ", marker.label.isEmpty() ? "-" : marker.label.c_str());
    }
    const auto side = [this](int32_t i) {
        const MovieClip* panel = roundSidePanels[i];
        if (panel == nullptr || !panel->isVisible()) {
            return String("hidden");
        }
        const MovieClip* holder = panel->findMovieClip(i == 0 ? "round_holder_local" : "round_holder_other");
        String shown("shown (");
        for (int32_t m = 0; m < 3; ++m) {
            const MovieClip* marker =
                holder != nullptr ? holder->findMovieClip(String::format("marker_%d", m + 1).c_str()) : nullptr;
            const String label = marker != nullptr ? marker->getFrameLabel(marker->getCurrentFrame()) : String();
            shown += String::format("%s%s", m == 0 ? "" : " ", label.isEmpty() ? "-" : label.c_str());
        }
        return shown + ")";
    };
    return String::format("round markers %s (%s), %d frames showed a played round, %d marker animations played, "
                          "side panels %s and %s",
                          roundMarkers == nullptr ? "none" : roundMarkers->isVisible() ? "shown" : "hidden", labels.c_str(),
                          roundResultFrames, roundMarkerPlays, side(0).c_str(), side(1).c_str());
}

// Expects the HUD's values for this frame to be computed already, as it only copies them. Panels
// the mode lacks are null and skipped, while the mode checks cover clips that are kept but not
// used.
void BattleScreen::updateModePanels(const ClientBattleState& state) {
    updateObjectivePointerClips();
    updateRoundMarkerClips();
    showBar(teamBars[0], hud.teamBars[0]);
    showBar(teamBars[1], hud.teamBars[1]);
    if (objectiveHealthBar != nullptr) {
        const TeamBar& bar = hud.objectiveHealthBar;
        objectiveHealthBar->setVisible(bar.shown);
        if (bar.shown) {
            // Does not go through showBar, because in this clip the field "text" holds the title
            // and the value has a field of its own, "value_text".
            showColourFill(objectiveHealthBar, bar);
            setFieldText(objectiveHealthBar, "value_text", bar.valueText);
            if (TextField* title = objectiveHealthBar->findTextField("text")) {
                title->setTextColour(rgbOf(bar.titleColour));
            }
        }
    }
    if (raceScorePanel != nullptr) {
        // The first entry decides for the whole panel. The second entry's flag controls only the
        // other side's state clip.
        raceScorePanel->setVisible(hud.race[0].shown);
        if (hud.race[0].shown) {
            stopAtClamped(raceScorePanel->findMovieClip("own_fill"), hud.race[0].fillFrame);
            stopAtClamped(raceScorePanel->findMovieClip("other_fill"), hud.race[1].fillFrame);
            setFieldText(raceScorePanel, "own_text", hud.race[0].scoreText);
            setFieldText(raceScorePanel, "other_text", hud.race[1].scoreText);
            // Each side's state: behind or level, ahead, about to win (game mode 28 has only its own side).
            stopAtClamped(raceScorePanel->findMovieClip("own_state"), hud.race[0].state);
            if (MovieClip* otherState = raceScorePanel->findMovieClip("other_state")) {
                otherState->setVisible(hud.race[1].shown);
                stopAtClamped(otherState, hud.race[1].state);
            }
        }
    }
    if (raceScoreText != nullptr && hud.rankShown) {
        // The parent may not be a MovieClip; the cast then gives null and showRank updates the
        // text alone.
        showRank(dynamic_cast<MovieClip*>(raceScoreText->getParent()), raceScoreText, hud);
    }
    if (areaPanel != nullptr && state.gameMode == 18) {
        areaPanel->setVisible(hud.areaPanelShown);
        stopAtClamped(areaPanel->findMovieClip("bar"), hud.areaBarFrame);
        setFieldText(areaPanel, "text", hud.areaPanelText);
    }
    if (modeCounterPanel != nullptr) {
        modeCounterPanel->setVisible(hud.modeCounterPanelShown);
        if (hud.modeCounterPanelShown) {
            stopAtClamped(modeCounterPanel, hud.modeCounterFrame);
            if (modeCounterText != nullptr) {
                // Made on first use and kept, because the fitter remembers its text from one
                // update to the next.
                if (modeCounterFitter == nullptr) {
                    modeCounterFitter = std::make_unique<TextFitter>(modeCounterText);
                }
                modeCounterFitter->setText(hud.modeCounterText); // fitted again only when the number changed
            }
        }
    }
    // The next event of modes 10 and 18 follows the HUD; modes 8 and 29 keep their count's text.
    if (MovieClip* next = modeTextPanels.nextEvent; next != nullptr && (state.gameMode == 10 || state.gameMode == 18)) {
        const ModeTextPanel& panel = hud.nextEventPanel;
        // An empty value hides the panel even when the HUD marks it as shown, so a label never
        // stands there without its number.
        next->setVisible(panel.shown && !panel.value.isEmpty());
        if (next->isVisible()) {
            setFieldText(next, "text", panel.label + String(" ") + panel.value);
        }
    }
    if (MovieClip* counter = modeTextPanels.mode13Counter) {
        counter->setVisible(hud.mode13Counter.shown);
        setFieldText(counter, "text", hud.mode13Counter.value);
    }
    if (MovieClip* wave = modeTextPanels.waveCountdown) {
        const ModeTextPanel& panel = hud.waveCountdownPanel;
        wave->setVisible(panel.shown && !panel.value.isEmpty());
        if (wave->isVisible()) {
            wave->setY(panel.y);
            if (TextField* text = wave->findTextField("text")) {
                if (panel.label != waveCountdownLabel) {
                    // Remembered at once, so the measuring below runs only on the update in which
                    // the label changes.
                    waveCountdownLabel = panel.label;
                    if (panel.x > 0.0f) {
                        // The last wave's longer label: the panel moves to three quarters of its measured
                        // width (the HUD's place is its estimate, kept when the field cannot measure).
                        text->setTextIfChanged(waveCountdownLabel);
                        // Measured while the field holds the label alone. Once the number is added
                        // the width would depend on its digits. A label 200 units wide puts the
                        // panel at x = 150.
                        const float measured = text->measureTextWidth();
                        wave->setX(measured > 0.0f ? 0.75f * measured : panel.x);
                    }
                }
                text->setTextIfChanged(panel.label + String(" ") + panel.value);
            }
        }
    }
    for (int32_t side = 0; side < 2; ++side) {
        if (MovieClip* counter = modeTextPanels.objectiveCounters[side]; counter != nullptr && state.gameMode == 11) {
            // An empty text is the HUD's sign that this side has no counter to show.
            counter->setVisible(!hud.objectiveCounters[side].isEmpty());
            counter->setY(hud.objectiveCountersY);
            setFieldText(counter, "text", hud.objectiveCounters[side]);
        }
    }
    if (MovieClip* extra = modeTextPanels.extraCounter) {
        extra->setVisible(hud.extraCounterShown);
        extra->setY(hud.extraCounterY);
        setFieldText(extra, "text", hud.extraCounterText);
    }
    if (MovieClip* rank = modeTextPanels.rankPanel) {
        rank->setVisible(hud.rankShown);
        // Runs even while the panel is hidden, so text, scale and flash are current at the moment
        // it appears.
        showRank(rank, modeTextPanels.rankText, hud);
        if (state.gameMode == 14) {
            setFieldText(rank, "text_2", hud.rankPanel.value);
        }
    }
}

// Visibility is read from the clips, but a bar's colour, frame and text come from the HUD's
// values. The frame printed is thus the requested one, before stopAtClamped limits it to the
// clip's range.
String BattleScreen::describeModePanels() const {
    if (!layoutBuilt()) {
        return String("not built");
    }
    auto bar = [](const MovieClip* clip, const TeamBar& values) {
        if (clip == nullptr) {
            return String("none");
        }
        if (!clip->isVisible()) {
            return String("hidden");
        }
        return String::format("%s fill at frame %d \"%s\"", values.localColour ? "local" : "other", values.fillFrame,
                              values.valueText.c_str());
    };
    auto shown = [](const MovieClip* clip) {
        return clip == nullptr ? "none" : clip->isVisible() ? "shown" : "hidden";
    };
    // The String results whose c_str() is passed here live until the end of this statement.
    // Keeping one of those pointers in a variable would leave it dangling.
    String line = String::format("team bars %s and %s, objective bar %s, mode counter %s",
                                 bar(teamBars[0], hud.teamBars[0]).c_str(), bar(teamBars[1], hud.teamBars[1]).c_str(),
                                 objectiveHealthBar == nullptr ? "none"
                                 : objectiveHealthBar->isVisible()
                                     ? bar(objectiveHealthBar, hud.objectiveHealthBar).c_str()
                                     : "hidden",
                                 shown(modeCounterPanel));
    line += String::format(", race %s", shown(raceScorePanel));
    if (raceScorePanel != nullptr && raceScorePanel->isVisible()) {
        const auto state = [this](const char* name) {
            const MovieClip* clip = raceScorePanel->findMovieClip(name);
            if (clip == nullptr || !clip->isVisible()) {
                return String("-");
            }
            const String label = clip->getFrameLabel(clip->getCurrentFrame());
            // Falls back to the frame number where the frame has no label; a missing or hidden
            // clip was already answered with "-".
            return label.isEmpty() ? String::valueOf(clip->getCurrentFrame()) : label;
        };
        line += String::format(" (states %s and %s)", state("own_state").c_str(), state("other_state").c_str());
    }
    line += String::format(", area %s", shown(areaPanel));
    for (const MovieClip* clip : teamBars) {
        const MovieClip* sub = clip != nullptr && clip->isVisible() ? clip->findMovieClip("sub_panel") : nullptr;
        if (sub != nullptr && sub->isVisible()) {
            const TextField* text = sub->findTextField("text");
            line += String::format(", bar countdown \"%s\"", text != nullptr ? text->getText().c_str() : "");
        }
    }
    // Follows the two places where updateModePanels calls showRank: the rank panel, or else the
    // parent of mode 28's race text.
    const MovieClip* rankClip = modeTextPanels.rankPanel != nullptr ? modeTextPanels.rankPanel
                                : raceScoreText != nullptr ? dynamic_cast<const MovieClip*>(raceScoreText->getParent())
                                                           : nullptr;
    if (rankClip != nullptr && rankClip->isVisible()) {
        const ColorTransform& flash = rankClip->getColorTransform();
        // The mask drops the alpha byte, so 0xffffcc00 prints as ffcc00. The matrix's first
        // element equals the scale as long as the clip is not turned.
        line += String::format(", placing colour %06x at scale %.2f flash (%d, %d, %d)", hud.rankColour & 0xffffffu,
                               rankClip->getMatrix().a, flash.addRed, flash.addGreen, flash.addBlue);
    }
    if (const MovieClip* wave = modeTextPanels.waveCountdown) {
        const TextField* text = wave->findTextField("text");
        line += String::format(", wave panel %s \"%s\" at x %.1f", shown(wave), text != nullptr ? text->getText().c_str() : "",
                               wave->getX());
    }
    const MovieClip* target = modeTextPanels.nextEvent != nullptr       ? modeTextPanels.nextEvent
                              : modeTextPanels.mode13Counter != nullptr ? modeTextPanels.mode13Counter
                                                                        : modeTextPanels.rankPanel;
    if (target != nullptr) {
        const TextField* text = target->findTextField("text");
        line += String::format(", target panel %s \"%s\"", shown(target), text != nullptr ? text->getText().c_str() : "");
    }
    if (objectivePointerClips[0] != nullptr) {
        line += String::format(", objective pointer at alpha %.2f", objectivePointerClips[0]->getAlpha());
    }
    line += String::format(", %d candidate clips let go", static_cast<int>(layoutClipsDeleted));
    return line;
}

} // namespace ql
