// The character visual's bars: the health bar with its name, ammunition, charge ring and mode children,
// the status clip on the ground under the character and the ground overlay, made from the character
// row's bar row (its clip file) in a battle, shown with the visual's values each frame and released with
// the visual.

#include <algorithm>
#include <cmath>

#include "battle_view/hud/KillFeed.h"
#include "battle_view/state/BattleMode.h"
#include "battle_view/state/ClientBattleManager.h"
#include "battle_view/state/ClientBattleObject.h"
#include "battle_view/state/ClientBattleState.h"
#include "battle_view/state/GameModeSets.h"
#include "battle_view/state/IntroPanel.h"
#include "battle_view/view/CharacterVisual.h"
#include "battle/ObjectRow.h"
#include "core/LocalizedText.h"
#include "core/Log.h"
#include "data/GameData.h"
#include "data/rows/CharacterData.h"
#include "ui/ClipFile.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"
#include "ui/WidgetScreens.h"

namespace ql {

CharacterVisual::Activity& characterVisualActivity();

namespace {
constexpr const char kOverlayExport[] = "character_overlay";
// The controlled character's intro mark in its status clip.
constexpr const char kIntroMarkChild[] = "intro_mark";
// Removed from a name before it is shown: the line-break markup our texts use.
constexpr const char kBlockedNameSequence[] = "<br>";
constexpr int32_t kNameFields = 4;
constexpr const char kSuperStateLabel[] = "super_state_%d";
constexpr const char kLevelLabel[] = "level_%d";
// The mode whose battle counts stages (Battle::stageCounter).
bool isStageCounterMode(int32_t mode) { return mode == 10; }

MovieClip* childClip(MovieClip* parent, const char* name) { return parent != nullptr ? parent->findMovieClip(name) : nullptr; }

// Deletes the named child of the parent (its instance slot empties, so it is found by name no more).
void deleteChild(MovieClip* parent, const char* name) {
    if (parent == nullptr) return;
    DisplayObject* child = parent->findMovieClip(name);
    if (child == nullptr) child = parent->findTextField(name);
    if (child != nullptr) parent->removeChildInstance(child).reset();
}

void hide(DisplayObject* clip) {
    if (clip != nullptr) clip->setVisible(false);
}

void stopAt(MovieClip* clip, int32_t frame) {
    if (clip != nullptr) clip->gotoAndStop(std::clamp(frame, 0, std::max(clip->getFrameCount() - 1, 0)));
}

// The visual's fill frame (0 .. kBarFrames - 1) in a clip of its own frame count.
int32_t frameIn(const MovieClip* clip, int32_t frame) {
    const int32_t last = std::max(clip->getFrameCount() - 1, 0);
    constexpr int32_t shownLast = CharacterVisual::Shown::kBarFrames - 1;
    return static_cast<int32_t>(int64_t{std::clamp(frame, 0, shownLast)} * last / shownLast);
}

String withoutBlockedSequence(const String& name) {
    std::string text = name.c_str();
    const std::string blocked = kBlockedNameSequence;
    for (size_t at = text.find(blocked); at != std::string::npos; at = text.find(blocked, at)) text.erase(at, blocked.size());
    return String(text.c_str());
}
} // namespace

String CharacterVisual::barNameText(const String& name, bool textKey, bool& fitted) {
    fitted = !textKey;
    return textKey ? formatPlayerName(*localize(name)) : withoutBlockedSequence(name);
}

CharacterVisual::BarExports CharacterVisual::barExportsFor(bool ownTeam, bool controlled, bool markedStatus) {
    if (ownTeam && controlled) return {"character_bar_self", "character_status_self"};
    if (ownTeam) return {"character_bar_ally", markedStatus ? "character_status_marked" : "character_status_ally"};
    return {"character_bar_enemy", "character_status_enemy"};
}

String CharacterVisual::badgeLabel(const GameData& badge) {
    const int column = badge.findColumn(String(kBadgeValueColumn));
    return String::valueOf(column >= 0 ? badge.getIntColumn(column) : 0);
}

int32_t CharacterVisual::ammoVariant(int32_t charges, bool bonusCharges) {
    if (charges >= 5) return 1;
    return bonusCharges || charges == 4 ? 4 : 3;
}

int32_t CharacterVisual::barOffset(int32_t barHeight, int32_t gameMode, int32_t team) {
    return gameMode == 7 && team == 1 ? barHeight - 20 : barHeight;
}

void CharacterVisual::buildBars(const ClientBattleObject& object, const CharacterData& row, const ClientBattleState& state) {
    const auto* character = dynamic_cast<const ClientCharacterObject*>(&object);
    const String& file = row.getBarClip();
    if (character == nullptr || file.isEmpty() || !isClipFileRegistered(file)) return;
    const int32_t category = object.rowKind();
    const BattlePlayerEntry* owner = state.player(object.ownerIndex);
    const BarExports exports = barExportsFor(isOwnTeam(), isControlled, row.getBarStatusFlag());
    barClip = createExportedClip(file, exports.bar);
    statusClip = createExportedClip(file, exports.status);
    if (barClip == nullptr) {
        statusClip.reset();
        return;
    }
    ++(isOwnTeam() ? (isControlled ? characterVisualActivity().selfBars : characterVisualActivity().allyBars)
                   : characterVisualActivity().enemyBars);
    barClip->setX(0.0f);
    barClip->setY(static_cast<float>(-barOffset(row.getBarHeight(), state.gameMode, object.team)));
    if (statusClip != nullptr) {
        statusClip->setX(0.0f);
        statusClip->setY(0.0f);
    }
    overlayClip = createExportedClip(file, kOverlayExport);

    // The status clip: the team marker, the owner's marker, the badges of the owner's character entry and
    // the two state clips, stopped and hidden.
    if (statusClip != nullptr) {
        if (MovieClip* marker = childClip(statusClip.get(), "team_marker")) marker->setVisible(character->marked);
        const bool ownerCategory = category == 0 || category == 15;
        ownMarker = childClip(statusClip.get(), "own_marker");
        if (ownMarker != nullptr) ownMarker->setVisible(owner != nullptr && owner->flagged && ownerCategory);
        const GameData* badgeRow = owner != nullptr && ownerCategory ? owner->currentCharacterBadge() : nullptr;
        for (const char* badge : {"badge_a", "badge_b"}) {
            MovieClip* clip = childClip(statusClip.get(), badge);
            MovieClip* frame = childClip(clip, "frame");
            stopAt(frame, 0);
            if (clip != nullptr) {
                clip->setVisible(badgeRow != nullptr);
                if (badgeRow != nullptr) clip->setTextFieldText("label", badgeLabel(*badgeRow));
            }
            (badge[6] == 'a' ? badgeAFrameClip : badgeBFrameClip) = frame;
        }
        stateClipA = childClip(statusClip.get(), "state_a");
        stateClipB = childClip(statusClip.get(), "state_b");
        stopAt(stateClipA, 0);
        stopAt(stateClipB, 0);
        hide(stateClipA);
        hide(stateClipB);
        // The own character's intro mark waits hidden for the battle's intro window.
        if (isControlled) {
            introMark = childClip(statusClip.get(), kIntroMarkChild);
            hide(introMark);
        }
        // Several teams: an enemy's team colour tells how its team stands to ours.
        if (MovieClip* colour = childClip(statusClip.get(), "team_colour"); colour != nullptr && state.gameMode == 9 &&
                                                                           !isOwnTeam() && object.team >= 0) {
            const int32_t localTeam = state.player(state.localPlayerIndex) != nullptr ? state.player(state.localPlayerIndex)->team : 0;
            ColorTransform c = colour->getColorTransform();
            switch (teamRelation(localTeam, object.team)) {
            case 4: c.addGreen = 140; break;
            case 3: c.addGreen = 220; break;
            case 2: c.addBlue = 120; break;
            default: break;
            }
            colour->setColorTransform(c);
        }
    }

    // The bar's body and its fills.
    shown.barBaseY = barClip->getY();
    barBody = childClip(barClip.get(), "body");
    if (barBody == nullptr) {
        reportError(String::format("character bar: the export %s of %s has no body", exports.bar, file.c_str()));
        ++characterVisualActivity().barsWithoutBody;
    } else {
        shown.barScale = barBody->getScaleX();
        hpFill = childClip(barBody, "hp_fill");
        hpTrail = childClip(barBody, "hp_trail");
        altFillA = childClip(barBody, "alt_fill_a");
        altFillB = childClip(barBody, "alt_fill_b");
        altFillC = childClip(barBody, "alt_fill_c");
        hide(altFillA);
        hide(altFillB);
        hide(altFillC);
        // The shield's segment fill and ticks stay for a character that carries a shield modifier.
        const bool shielded = std::any_of(character->modifiers.begin(), character->modifiers.end(), [](const auto& m) {
            return m.type == ClientCharacterObject::kShieldModifier;
        });
        if (shielded) {
            segmentFill = childClip(barBody, "segment_fill");
            segmentTicks = childClip(barBody, "segment_ticks");
        } else {
            deleteChild(barBody, "segment_fill");
            deleteChild(barBody, "segment_ticks");
        }
    }
    chargeRing = childClip(barClip.get(), "charge_ring");
    stopAt(chargeRing, 0);
    if (chargeRing != nullptr) shown.chargeRingScale = chargeRing->getScaleX();
    chargeFlash = childClip(barClip.get(), "charge_flash");
    hide(chargeFlash);
    if (hpFill != nullptr) {
        const int32_t frame = fillFrame(hpFill->getFrameCount(), character->hitPoints, character->maxHitPoints);
        for (MovieClip* fill : {hpFill, hpTrail, altFillA, altFillB, altFillC}) stopAt(fill, frame);
        shown.trailFrame = static_cast<float>(frame);
    }
    hpTextField = barClip->findTextField("hp_text");

    // The holders: the bar over the character, the status clip and the overlay on the ground, the last two
    // grown with the row's size.
    barHolder_->setContent(barClip.get());
    if (statusClip != nullptr) statusHolder_->setContent(statusClip.get());
    if (overlayClip != nullptr) overlay_->setContent(overlayClip.get());
    statusLayer = row.getBodyRow() != nullptr ? 1 : 2;
    statusScale = std::max(static_cast<float>(row.getBarSize()) * 0.006f, 1.0f);
    statusHolder_->setScale(statusScale);
    overlay_->setScale(statusScale);

    // The mode children.
    if (isTeamBarMode(state.gameMode)) {
        modeBar = childClip(barClip.get(), "mode_bar");
        modeBar2 = childClip(barClip.get(), "mode_bar_2");
        for (const char* name : {"team_bar", "level_bar", "stage_clip", "mode_text"}) deleteChild(barClip.get(), name);
    } else {
        deleteChild(barClip.get(), "mode_bar");
        deleteChild(barClip.get(), "mode_bar_2");
        teamBar = childClip(barClip.get(), "team_bar");
        if (teamBar != nullptr) {
            for (int32_t i = 0; i < 3; ++i) {
                teamSlots[static_cast<size_t>(i)] = teamBar->findMovieClip(String::format("slot_%d", i + 1).c_str());
            }
            teamText = teamBar->findTextField("team_text");
        }
        levelBar = childClip(barClip.get(), "level_bar");
        levelBarText = levelBar != nullptr ? levelBar->findTextField("level_bar_text") : nullptr;
        deleteChild(barClip.get(), "mode_text");
        if (isStageCounterMode(state.gameMode)) {
            stageClip = childClip(barClip.get(), "stage_clip");
            hide(stageClip);
            if (stageClip != nullptr && name.isEmpty()) stageClip->setY(stageClip->getY() + 17.0f);
        } else {
            deleteChild(barClip.get(), "stage_clip");
        }
        if ((state.gameMode == 11 || state.gameMode == 27) && levelBar != nullptr && name.isEmpty()) {
            levelBar->setY(levelBar->getY() + 17.0f);
        }
    }
    // The controlled character's game-mode charge bar, in the modes that charge one.
    if (isControlled && hasModeChargeBar(state.gameMode)) {
        chargeBarClip = childClip(barClip.get(), "charge_bar");
        stopAt(chargeBarClip, 0);
        hide(chargeBarClip);
        shown.chargeBarFrame = 0;
    } else {
        deleteChild(barClip.get(), "charge_bar");
    }
    if (state.gameMode == 28) {
        modeClip = childClip(barClip.get(), "mode_clip");
    } else {
        deleteChild(barClip.get(), "mode_clip");
    }
    // The level child: no row of ours shows level parts; the controlled character whose super is of kind
    // 12 keeps it as its super-state clip.
    const ObjectRow* objectRow = object.objectRow;
    if (isControlled && objectRow != nullptr && objectRow->abilities[1].present() && objectRow->abilities[1].type == 12) {
        superStateClip = childClip(barClip.get(), "level");
    } else {
        deleteChild(barClip.get(), "level");
    }
    if (character->characterClass() == 1) {
        levelClip = childClip(barClip.get(), "level_kind1");
    } else {
        deleteChild(barClip.get(), "level_kind1");
    }
    if (category == 0) {
        upgradeClip = childClip(barClip.get(), "upgrade");
        // Shown once the character has taken an upgrade (the frame's counter plays it in).
        stopAt(upgradeClip, 0);
        if (upgradeClip != nullptr) upgradeClip->setVisible(character->upgradeCount > 0);
    } else {
        deleteChild(barClip.get(), "upgrade");
    }

    // The name, in the first of the four name fields.
    bool fitted = false;
    const String nameText = name.isEmpty() ? String() : barNameText(name, nameIsTextKey, fitted);
    for (int32_t i = 0; i < kNameFields; ++i) {
        const String fieldName = String::format("name_text_%d", i + 1);
        TextField* field = barClip->findTextField(fieldName.c_str());
        if (field == nullptr) continue;
        if (!name.isEmpty()) {
            if (fitted) {
                barClip->setTextFieldTextFitted(fieldName.c_str(), nameText);
            } else {
                barClip->setTextFieldText(fieldName.c_str(), nameText);
            }
            field->setAlignCode(0);
        }
        field->setVisible(i == 0 && !name.isEmpty());
        nameFields[static_cast<size_t>(i)] = field;
    }

    // The controlled character's arrows.
    if (isControlled) {
        selfArrowA = childClip(barClip.get(), "self_arrow_a");
        selfArrowB = childClip(barClip.get(), "self_arrow_b");
        hide(selfArrowA);
        hide(selfArrowB);
    } else {
        deleteChild(barClip.get(), "self_arrow_a");
        deleteChild(barClip.get(), "self_arrow_b");
    }
    buildAmmunition(object, owner);
}

void CharacterVisual::buildAmmunition(const ClientBattleObject& object, const BattlePlayerEntry* owner) {
    const char* three = isControlled ? "ammo_three_self" : "ammo_three_other";
    const char* four = isControlled ? "ammo_four_self" : "ammo_four_other";
    const char* single = isControlled ? "ammo_bar_self" : "ammo_bar_other";
    const ObjectRow* objectRow = object.objectRow;
    const AbilityRowInfo* main = objectRow != nullptr && objectRow->abilities[0].present() ? &objectRow->abilities[0] : nullptr;
    if (owner == nullptr || main == nullptr) {
        for (const char* name : {three, four, single}) hide(childClip(barClip.get(), name));
        hide(childClip(barClip.get(), "super_ring"));
        hide(childClip(barClip.get(), "super_ring_kind1"));
        return;
    }
    const int32_t charges = std::clamp(main->uses, 0, 100);
    const int32_t variant = ammoVariant(charges, owner->stat(48) >= 0);
    const char* kept = variant == 1 ? single : variant == 4 ? four : three;
    for (const char* name : {three, four, single}) {
        if (name != kept) deleteChild(barClip.get(), name);
    }
    superBar = childClip(barClip.get(), kept);
    ammoSegments.count = superBar != nullptr ? variant : 0;
    ++(variant == 1 ? characterVisualActivity().singleAmmoBars
                    : variant == 4 ? characterVisualActivity().fourSegmentBars : characterVisualActivity().threeSegmentBars);
    if (superBar != nullptr && variant != 1) {
        for (int32_t i = 0; i < variant; ++i) {
            MovieClip* segment = superBar->findMovieClip(String::format("segment_%d", i + 1).c_str());
            ammoSegments.segments[static_cast<size_t>(i)] = segment;
            ammoSegments.fills[static_cast<size_t>(i)] = childClip(segment, "fill");
            stopAt(segment, 0);
            hide(segment);
        }
        // A single charge: the bar moves right by its first segment's width.
        if (charges == 1 && ammoSegments.segments[0] != nullptr) {
            superBar->setX(superBar->getX() + (ammoSegments.segments[0]->getBounds().right - ammoSegments.segments[0]->getBounds().left) * superBar->getScaleX());
        }
    } else if (superBar != nullptr) {
        ammoSegments.fills[0] = childClip(superBar, "fill");
    }
    if (superBar != nullptr) {
        shown.superBarScale = look.superBarScaleNow = superBar->getScaleX();
        shown.superBarX = look.superBarXNow = superBar->getX();
    }
    // The controlled character's super ring (red unless its row is of kind 1).
    if (isControlled) {
        const auto* character = dynamic_cast<const ClientCharacterObject*>(&object);
        const bool kind1 = character != nullptr && character->characterClass() == 1;
        ammoSegments.superRing = childClip(barClip.get(), kind1 ? "super_ring_kind1" : "super_ring");
        deleteChild(barClip.get(), kind1 ? "super_ring" : "super_ring_kind1");
        ammoSegments.superRingFill = childClip(ammoSegments.superRing, "fill");
        if (!kind1 && ammoSegments.superRingFill != nullptr) {
            ColorTransform c = ammoSegments.superRingFill->getColorTransform();
            c.addRed = 180;
            c.addGreen = 0;
            c.addBlue = 0;
            ammoSegments.superRingFill->setColorTransform(c);
        }
        hide(ammoSegments.superRing);
    }
}

void CharacterVisual::showBarClips() {
    if (barClip == nullptr) return;
    // Shown or not by the holders' content: a clip's own visibility would reach every child of it.
    barHolder_->setContent(look.barShown ? barClip.get() : nullptr);
    barClip->setY(look.barY); // the base and the model's lift, counted once
    // The bar and the status clip fade with the character's visibility.
    barClip->setAlpha(look.barAlpha);
    if (statusClip != nullptr) statusClip->setAlpha(look.barAlpha);
    if (statusClip != nullptr) statusHolder_->setContent(look.statusShown ? statusClip.get() : nullptr);
    // Before its children are shown or hidden below: a sprite's visibility reaches all of its children.
    if (barBody != nullptr && barBody->isVisible() != look.barBodyShown) barBody->setVisible(look.barBodyShown);
    if (hpFill != nullptr) stopAt(hpFill, frameIn(hpFill, look.fillFrame));
    if (hpTrail != nullptr) stopAt(hpTrail, frameIn(hpTrail, look.trailFrame));
    if (segmentFill != nullptr) stopAt(segmentFill, frameIn(segmentFill, look.shieldFrame));
    if (segmentTicks != nullptr) segmentTicks->setVisible(look.shieldFrame < Shown::kBarFrames - 1);
    // The marker's colour mode shows one of the alternative fills in place of the fill and its trail.
    MovieClip* alternatives[3] = {altFillB, altFillA, altFillC};
    for (int32_t i = 0; i < 3; ++i) {
        MovieClip* fill = alternatives[i];
        if (fill == nullptr) continue;
        fill->setVisible(look.alternativeFill == i + 1);
        stopAt(fill, frameIn(fill, look.fillFrame));
    }
    if (hpFill != nullptr) hpFill->setVisible(look.alternativeFill == 0);
    if (hpTrail != nullptr) hpTrail->setVisible(look.alternativeFill == 0 && look.trailShown);
    if (hpFill != nullptr) {
        ColorTransform c = hpFill->getColorTransform();
        c.addRed = static_cast<uint8_t>(std::clamp(look.fillAddRed, 0, 255));
        c.addBlue = static_cast<uint8_t>(std::clamp(look.fillAddBlue, 0, 255));
        c.multiplyGreen = static_cast<uint8_t>(std::clamp(look.fillMulGreen, 0, 255));
        c.multiplyBlue = static_cast<uint8_t>(std::clamp(look.fillMulBlue, 0, 255));
        hpFill->setColorTransform(c);
    }
    if (barBody != nullptr) {
        // The hit pulse: the body grows and lightens with the flash.
        barBody->setScale(shown.barScale * look.barBodyScale);
        barBody->colorTransform().setAddRgb(look.barPulse, look.barPulse, look.barPulse);
    }
    if (chargeRing != nullptr) {
        chargeRing->setVisible(look.chargeRingShown);
        stopAt(chargeRing, look.chargeRingFrame);
        chargeRing->setScale(look.chargeRingScaleNow);
    }
    if (chargeFlash != nullptr) {
        chargeFlash->setVisible(look.chargeFlashShown);
        stopAt(chargeFlash, look.chargeFlashFrame);
    }
    if (hpTextField != nullptr) {
        hpTextField->setText(String::format("%d", look.hpText));
        hpTextField->setVisible(look.numberShown);
    }
    if (superBar != nullptr) {
        superBar->setVisible(look.superBarShown);
        // The pulse's scale and x are whole values (the bases included).
        superBar->setScale(look.superBarScaleNow);
        superBar->setX(look.superBarXNow);
        superBar->colorTransform().addRed = static_cast<uint8_t>(std::clamp(look.superBarAddRed, 0, 255));
        for (int32_t i = 0; i < ammoSegments.count && ammoSegments.count > 1; ++i) {
            MovieClip* segment = ammoSegments.segments[static_cast<size_t>(i)];
            if (segment == nullptr) continue;
            segment->setVisible(look.segmentShown[static_cast<size_t>(i)]);
            stopAt(segment, look.segmentFrame[static_cast<size_t>(i)]);
            // The warn colour: yellow fills (add red and green 100, no blue).
            if (MovieClip* fill = ammoSegments.fills[static_cast<size_t>(i)]) {
                ColorTransform c = fill->getColorTransform();
                c.addRed = c.addGreen = static_cast<uint8_t>(look.ammoWarn ? 100 : 0);
                c.multiplyBlue = static_cast<uint8_t>(look.ammoWarn ? 0 : 255);
                fill->setColorTransform(c);
            }
        }
    }
    ++characterVisualActivity().barFramesShown;
}

void CharacterVisual::showMarkerNames(bool marked, bool sameTeam) {
    // Marked: the first name field gives way to the one of the colour mode (the local player's own mark,
    // an ally's, an enemy's); unmarked: only the first shows.
    const int32_t mode = shown.barColourMode;
    const bool visible[] = {!marked, marked && mode == 1, marked && sameTeam && (mode == 2 || mode == 3), marked && !sameTeam};
    for (size_t i = 0; i < nameFields.size(); ++i) {
        if (nameFields[i] != nullptr) nameFields[i]->setVisible(visible[i] && !name.isEmpty());
    }
}

void CharacterVisual::updateModeCounters(const ClientCharacterObject& character, const ClientBattleState& state) {
    if (barClip == nullptr) return;
    if (stageClip != nullptr) {
        stageClip->setVisible(state.stageValue > 0);
        if (state.stageValue > 0) stopAt(stageClip, state.stageValue - 1);
    }
    // The level clip: it stands at the label of the level above (before a first level, at or below 1, or
    // after a fall), and plays up to it from the level's own label when the level rose.
    if (levelClip != nullptr) {
        const int32_t level = character.level;
        if (level < 1 || lastLevel < 0 || level < lastLevel) {
            levelClip->gotoAndStopAtLabelString(String::format(kLevelLabel, level + 1));
        } else if (level > lastLevel) {
            levelClip->playLabelRange(String::format(kLevelLabel, level).c_str(), String::format(kLevelLabel, level + 1).c_str(),
                                      false);
        }
    }
    // The super-state clip: its first state while the character's super is the attack of its first slot.
    if (superStateClip != nullptr && character.objectRow != nullptr) {
        const bool superFirst = !character.abilitySlots.empty() && character.abilitySlots.front().row == &character.objectRow->abilities[1];
        superStateClip->gotoAndStopAtLabelString(String::format(kSuperStateLabel, superFirst ? 1 : 4));
    }
    // Mode 28's clip marks the characters whose owner stands at the local player's score.
    if (modeClip != nullptr) {
        const BattlePlayerEntry* local = state.player(state.getLocalPlayerIndex());
        const BattlePlayerEntry* owner = state.player(character.ownerIndex);
        const bool level = local != nullptr && owner != nullptr && local->score == owner->score;
        modeClip->setVisible(level);
        ++(level ? characterVisualActivity().modeClipFrames : characterVisualActivity().modeClipHiddenFrames);
    }
    // The carried count on the bars, until the battle mode hides them: once the battle's outcome is
    // decided the result tells the counts.
    const int32_t carried = character.carriedCount;
    const ClientBattleManager* barsManager = getClientBattleManager();
    const bool modeHidesCounts = barsManager != nullptr && barsManager->mode().battleOutcomeDecided();
    if (modeHidesCounts) {
        for (MovieClip* bar : {modeBar, modeBar2, levelBar, teamBar}) hide(bar);
        if (levelBar != nullptr) levelBar->stop();
        levelBarLoop = -1;
    } else if (carried != 0 || hasTwoTeamBars(state.gameMode)) {
        if (isTeamBarMode(state.gameMode)) {
            // The bar of the owner's side counts what the character carries (the second bar for an owner
            // carrying the mode's flag); without a count both hide.
            hide(modeBar);
            hide(modeBar2);
            const BattlePlayerEntry* owner = state.player(character.ownerIndex);
            if (MovieClip* bar = owner != nullptr && owner->flagged ? modeBar2 : modeBar; bar != nullptr && carried > 0) {
                bar->setVisible(true);
                stopAt(bar, std::min(carried - 1, bar->getFrameCount() - 1));
            }
        } else if (state.gameMode == 11 || state.gameMode == 27) {
            if (levelBar != nullptr) {
                levelBar->setVisible(true);
                if (levelBarText != nullptr) levelBarText->setText(String::format("%d", carried));
                const int32_t loop = character.rowKind() == kLevelBarVariantCategory ? 1 : 0;
                if (loop != levelBarLoop) {
                    levelBarLoop = loop;
                    levelBar->playLabelRange(loop == 1 ? kLevelBarVariantLabel : kLevelBarLabel,
                                             loop == 1 ? kLevelBarVariantEndLabel : kLevelBarEndLabel, true);
                }
            }
            for (MovieClip* pip : teamSlots) hide(pip);
            teamPip = 0;
        } else if (teamBar != nullptr) {
            teamBar->setVisible(true);
            if (teamText != nullptr) teamText->setText(String::format("%d", carried));
            teamPip = carried >= 4 ? 3 : carried == 3 ? 2 : carried == 2 ? 1 : 0;
            for (int32_t i = 0; i < 3; ++i) {
                if (MovieClip* pip = teamSlots[static_cast<size_t>(i)]) pip->setVisible(teamPip == i + 1);
            }
        }
    }
    // The state clips: B while the character runs faster (the controlled one not arming its super, others
    // unmarked), A while it arms its super or is in its special state (others also when faster and marked).
    const bool boosted = character.isSpeedBoosted();
    const bool showB = boosted && (isControlled ? !character.superSelectedOrTestFlag() : !character.marked);
    const bool showA = isControlled ? character.superSelectedOrTestFlag() || character.isSpecialState()
                                    : (boosted && character.marked) || character.isSpecialState();
    const auto follow = [this](MovieClip* clip, bool on, bool& wasOn) {
        if (clip == nullptr || on == wasOn) return;
        wasOn = on;
        if (on) {
            clip->setVisible(true);
            if (firstFrame) {
                stopAt(clip, clip->getFrameCount() - 1);
            } else {
                clip->playRangeOnce(1, std::max(clip->getFrameCount() - 1, 1));
            }
        } else {
            stopAt(clip, 0);
            clip->setVisible(false);
        }
    };
    follow(stateClipA, showA, stateAShown);
    follow(stateClipB, showB, stateBShown);
}

void CharacterVisual::releaseBars() {
    barHolder_->takeContent();
    statusHolder_->takeContent();
    if (overlay_->content() == overlayClip.get()) overlay_->takeContent();
    for (auto& icon : rankIcons) icon.reset();
    rankIcons.clear();
    rankRow.reset();
    rankRowShown = false;
    barClip.reset();
    statusClip.reset();
    overlayClip.reset();
    barBody = hpFill = hpTrail = segmentFill = segmentTicks = altFillA = altFillB = altFillC = nullptr;
    chargeRing = chargeFlash = ownMarker = stateClipA = stateClipB = introMark = badgeAFrameClip = badgeBFrameClip = nullptr;
    teamBar = levelBar = levelClip = superStateClip = upgradeClip = modeBar = modeBar2 = modeClip = stageClip = nullptr;
    nameFields.fill(nullptr);
    teamSlots.fill(nullptr);
    teamText = levelBarText = hpTextField = nullptr;
    selfArrowA = selfArrowB = superBar = chargeBarClip = nullptr;
    ammoSegments = AmmoSegments{};
    statusLayer = 2;
    statusScale = 1.0f;
    stateAShown = stateBShown = false;
    teamPip = 0;
    levelBarLoop = -1;
}

} // namespace ql
