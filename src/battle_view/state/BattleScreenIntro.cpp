/*
 * Builds, runs and ends the battle's intro in one of three ways that buildIntroClip chooses
 * between: skipped, the alternative sequence, or the filled panel on a timeline.
 * updateIntroSequence drives the second and updateTimelineIntro the third, each standing back when
 * the other is in charge. Both endings set introDone, zero slideOffset, switch the controls on and
 * stop a start sound still running. The screen owns the clips through unique pointers while the
 * layer and strip get raw ones. introFrame is negative until the intro's sounds are set going, and
 * introSoundId is -1 when no start sound is held.
 */
#include <algorithm>
#include <string_view>

#include "app/SoundManager.h"
#include "battle_view/hud/BattleHud.h"
#include "battle_view/hud/HudEffectLayer.h"
#include "battle_view/state/BattleAttackSound.h"
#include "battle_view/state/BattleMode.h"
#include "battle_view/state/BattleScreen.h"
#include "battle_view/state/ClientBattleManager.h"
#include "battle_view/state/ClientBattleObject.h"
#include "battle_view/state/ClientBattleState.h"
#include "battle_view/state/IntroSequence.h"
#include "core/LocalizedText.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "data/SelectedGameData.h"
#include "data/rows/CharacterData.h"
#include "data/rows/Table04Data.h"
#include "data/rows/DataTable09.h"
#include "data/rows/Table03Data.h"
#include "data/rows/Table07Data.h"
#include "data/rows/Table48Data.h"
#include "ui/ClipFile.h"
#include "ui/ClipInit.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"

// The drawn intro panel: the layout file's intro clip filled with the players' portraits and names, the
// game mode's texts, its notes and the icons of the active battle modifiers. Filled once when the drawn
// screen is built; the update hides and deletes it when the intro ends.

namespace ql {

namespace {

constexpr const char* kIntroClipExport = "battle_intro";
constexpr const char* kIntroAlternativeSetting = "ALTERNATIVE_BATTLE_INTRO";
constexpr float kIntroModifierSpacing = 78.0f;
// When this modifier is active, its own title replaces the game mode's name on the panel.
constexpr int32_t kIntroTitleModifier = 15;

// The order must match IntroList, whose values index this table. The first three are looked up in
// side_a and the other six in side_b.
const char* const kIntroListNames[] = {"list_a1", "list_a2", "list_a3", "list_b1", "list_b2",
                                       "list_b3", "list_b4", "list_b5", "list_b6"};

void introSetVisible(DisplayObject* object, bool visible) {
    if (object != nullptr) {
        object->setVisible(visible);
    }
}

// Gives null when the row is missing or is of another type.
const Table04Data* introSoundRow(const char* name) {
    return dynamic_cast<const Table04Data*>(DataTables::findInTable4(String(name)));
}

// Hands back the field so that the caller can go on to adjust or hide it; null when the parent or
// the field is missing.
TextField* introSetLocalized(MovieClip* parent, const char* field, const char* key) {
    TextField* text = parent != nullptr ? parent->findTextField(field) : nullptr;
    if (text != nullptr) {
        text->setText(localized(String(key)));
    }
    return text;
}

// One switch for the whole process. buildIntroClip reads it while building, so changing it later
// does not alter an intro that is already up.
bool gIntroEnabled = true;

// The order matches the shown array in chooseRowVariant: first name, second name, anything else.
const char* const kRowVariantChildren[] = {"variant_a", "variant_b", "variant_other"};

} // namespace

bool introEnabled() { return gIntroEnabled; }

void setIntroEnabled(bool enabled) { gIntroEnabled = enabled; }

// Makes one of the three variants visible and hides the other two. The flag rules out both named
// ones, so variant_other shows whatever row is selected; a missing row has an empty name and is
// compared like any other.
void BattleScreen::chooseRowVariant(MovieClip* clip, bool flag) {
    if (clip == nullptr) {
        return;
    }
    const GameData* selected = getSelectedGameData();
    const String name = selected != nullptr ? selected->getName() : String();
    const bool first = !flag && name == String(kRowVariantNameA);
    const bool second = !flag && name == String(kRowVariantNameB);
    const bool shown[] = {first, second, !first && !second};
    for (int i = 0; i < 3; ++i) {
        introSetVisible(clip->getChildByName(kRowVariantChildren[i]), shown[i]);
    }
}

void BattleScreen::chooseIntroVariants() {
    const char* const ribbons[] = {"region_banner", "region_footer"};
    for (int i = 0; i < 2; ++i) {
        MovieClip* ribbon = introClip != nullptr ? introClip->findMovieClip(ribbons[i]) : nullptr;
        // The footer, at index 1, passes the flag and so gets variant_other; only the banner
        // follows the selected row.
        chooseRowVariant(ribbon, i == 1);
        // Records the child that is really visible, read back from the clip. It stays "none" when
        // the ribbon is missing or none of its variant children is visible.
        introVariants[i] = String("none");
        for (const char* child : kRowVariantChildren) {
            const DisplayObject* shown = ribbon != nullptr ? ribbon->getChildByName(child) : nullptr;
            if (shown != nullptr && shown->isVisible()) {
                introVariants[i] = String(child);
                break;
            }
        }
    }
}

// A missing table or setting row counts as off, which leaves the ordinary panel.
bool BattleScreen::alternativeIntroEnabled() {
    DataTable09* settings = DataTable09::getRegistered();
    const Table03Data* row = settings != nullptr ? settings->findSetting(String(kIntroAlternativeSetting), false) : nullptr;
    return row != nullptr && row->boolValue;
}

float BattleScreen::alternativeIntroTimeLeft(float* length) const {
    const ClientBattleState* state = manager_.state();
    const int32_t mode = state != nullptr ? state->gameMode : 0;
    // The length is an optional output. Modes 12 and 13 have the shorter sequence, 5.416666
    // against 9.216666 for the rest.
    if (length != nullptr) {
        *length = mode == 12 || mode == 13 ? 5.416666f : 9.216666f;
    }
    // The ql:: prefix is needed: inside the class the member of the same name hides the free
    // function. Without a state it is asked for mode 0 at time 0.
    return ql::alternativeIntroTimeLeft(mode, state != nullptr ? state->playbackMs : 0);
}

// Takes the name from one of three places, in this order: a text key that is localized and
// formatted, the player's text source, or the plain string.
void BattleScreen::setPlayerNameText(const BattlePlayerEntry& player, MovieClip& parent, const String& slotName) const {
    TextField* field = parent.findTextField(slotName.c_str());
    // This branch returns before the colouring at the end, so a localized name keeps the field's
    // own colour.
    if (isLocalizationKeyName(player.name)) {
        if (field != nullptr) {
            field->setText(formatPlayerName(*localize(player.name)));
        }
        return;
    }
    if (player.nameRow != nullptr) {
        // The field is taken again from the result, since the colour below must go to the field
        // that was just written.
        field = parent.setChildTextFromSource(slotName.c_str(), player.nameRow);
    } else if (field != nullptr) {
        field->setText(player.name);
    }
    if (field != nullptr && manager_.mode().deviceBattleKind == 2) {
        field->setTextColour(argbColourOf(0xff00ff00u));
    }
}

// Unpacks alpha, red, green, blue bytes into floats ordered red, green, blue, alpha. For example
// 0xff00ff00 gives 0, 1, 0, 1, an opaque green.
std::array<float, 4> BattleScreen::argbColourOf(uint32_t argb) {
    return {static_cast<float>((argb >> 16) & 0xffu) / 255.0f, static_cast<float>((argb >> 8) & 0xffu) / 255.0f,
            static_cast<float>(argb & 0xffu) / 255.0f, static_cast<float>((argb >> 24) & 0xffu) / 255.0f};
}

// Works once: with a clip already up or the intro over it returns at once, so it can be called
// again without a second intro appearing.
void BattleScreen::buildIntroClip() {
    if (layoutFile_ == nullptr || introClip != nullptr || introDone) {
        return;
    }
    if (!introEnabled()) {
        // No intro: the battle starts with it over. A training battle still shows the intro's clip with its
        // variants, neither filled nor heard, and it takes no touches. The controls a start countdown closed
        // open with it.
        introDone = true;
        manager_.controlsEnabled = true;
        if (isTrainingBattle()) {
            // Both the setting and the layout's export are needed for the sequence; otherwise the
            // ordinary panel is used. The same pair of tests decides the played intro below.
            const bool sequence = alternativeIntroEnabled() && layoutFile_->hasExport(String(IntroSequence::kExport));
            const String exportName(sequence ? IntroSequence::kExport : kIntroClipExport);
            introClip = layoutFile_->hasExport(exportName) ? layoutFile_->instantiateExport(exportName) : nullptr;
            if (introClip != nullptr) {
                // The sequence is centred on the usable width and the panel on centreX, as in the
                // played intros below.
                introClip->setPosition(sequence ? usableWidth * 0.5f : centreX, usableHeight * 0.5f);
                if (!sequence) {
                    chooseIntroVariants();
                }
                layer.addChild(introClip.get());
                introClip->gotoAndStop(0);
                introClip->setInteractive(false);
            }
        }
        return;
    }
    // The alternative intro: the sequence's clip over the screen, its glow in the effect layer; the
    // controls wait for its end. It has no portraits to fill and no start sound.
    if (alternativeIntroEnabled() && layoutFile_->hasExport(String(IntroSequence::kExport))) {
        introClip = layoutFile_->instantiateExport(String(IntroSequence::kExport));
        // If the export cannot be instantiated, control runs on to the ordinary panel, so the
        // battle still gets an intro.
        if (introClip != nullptr) {
            introClip->setPosition(usableWidth * 0.5f, usableHeight * 0.5f);
            introClip->setInteractive(false);
            layer.addChild(introClip.get());
            // The sequence is given the clip by reference and so must not outlive it;
            // updateIntroSequence resets it before the clip.
            introSequence = std::make_unique<IntroSequence>(*introClip, effectsLayer.get(), usableWidth, usableHeight);
            introClip->gotoAndStop(0);
            manager_.controlsEnabled = false;
            introFrame = 0; // the sounds follow the sequence's labels
            return;
        }
    }
    // Without the export there is no panel, but introDone stays false: updateTimelineIntro still
    // runs the intro's time down and then ends it.
    if (!layoutFile_->hasExport(String(kIntroClipExport))) {
        return;
    }
    introClip = layoutFile_->instantiateExport(String(kIntroClipExport));
    if (introClip == nullptr) {
        return;
    }
    introClip->setPosition(centreX, usableHeight * 0.5f);
    chooseIntroVariants();
    layer.addChild(introClip.get());
    // Filling comes after the clip is placed and added to the layer, because it may start the
    // effects at once and they are put where the anchors stand on the screen.
    fillIntroPanel();
    introClip->setInteractive(false);
    startIntroSounds();
}

// Advances the alternative intro by one step and does nothing in the other kinds. The step tells
// when each sound is due and when the last frame is reached; the rest is bookkeeping for
// describeIntroSequence.
void BattleScreen::updateIntroSequence(float dt) {
    if (introSequence == nullptr) {
        return;
    }
    const IntroSequence::Step step = introSequence->update(dt);
    ++introSequenceFrames;
    introSequenceLastFrame = step.frame;
    introFrame = step.frame;
    introSequenceSideStarts = introSequence->sideStarts();
    if (step.firstSound) {
        introSound1Played = true;
        introSounds.push_back(String(kIntroSwishSound));
        SoundManager::instance().playSound(introSoundRow(kIntroSwishSound), -1, -1, 1.0f, 0.0f, 1.0f);
    }
    if (step.secondSound) {
        introSound2Played = true;
        playIntroFightCall();
    }
    if (!step.lastFrame) {
        return;
    }
    // The last frame: what the timeline intro does at its end, then both intro members go. The sequence's
    // glow is flagged on the effect layer, which takes it away as it next updates (later in this frame);
    // till then it stays where it is, let go of the clip that goes now.
    removeIntroEffects(true);
    if (effectsLayer != nullptr && introSequence->effectId() >= 0) {
        if (introClip != nullptr) {
            // Must come before introClip is reset, or the effect layer would keep an anchor that
            // no longer exists until its next update.
            effectsLayer->forgetAnchor(*introClip);
        }
        effectsLayer->removeOnNextUpdate(introSequence->effectId());
        ++introEffectsRemoved;
    }
    // Battle type 8 is the training battle, which keeps its modifier icons. A missing state counts
    // as any other battle.
    if (manager_.state() == nullptr || manager_.state()->battleType != 8) {
        introExtraClips.clear();
    }
    if (introSoundId != -1) {
        SoundManager::instance().stopSound(introSoundId);
        introSoundId = -1;
    }
    introDone = true;
    introSequenceFinished = true;
    // With no time left, a timeline update has nothing to run down.
    slideOffset = 0.0f;
    manager_.controlsEnabled = true;
    // The order matters: the sequence refers to the clip, so it goes first.
    introSequence.reset();
    if (introClip != nullptr) {
        introClip->setVisible(false);
        introClip.reset();
        ++introClipsRemoved;
    }
}

// Takes the effects of the intro's rows off the layer and adds up how many went. The flag leaves
// out the sequence's own row, for the caller that removes that glow separately.
void BattleScreen::removeIntroEffects(bool keepSequenceGlow) {
    if (effectsLayer == nullptr) {
        return;
    }
    for (const char* name : kIntroEffectRows) {
        // Wrapping the name in a string_view compares the characters; two plain char pointers
        // would compare addresses.
        if (keepSequenceGlow && std::string_view(name) == IntroSequence::kEffectRow) {
            continue;
        }
        introEffectsRemoved += effectsLayer->removeEffectsOfRow(findInTable7(String(name), nullptr));
    }
}

String BattleScreen::describeIntroSequence() const {
    // Both tests are needed: the sequence object is gone once it has finished, and only
    // introSequenceFinished still tells that one ran.
    if (!introSequenceFinished && introSequence == nullptr) {
        return String("none");
    }
    return String::format("%s after %d frames at frame %d, side clip started %d time(s), %d intro glow(s) removed, "
                          "controls %s",
                          introSequenceFinished ? "finished" : "playing", static_cast<int>(introSequenceFrames),
                          static_cast<int>(introSequenceLastFrame), static_cast<int>(introSequenceSideStarts),
                          static_cast<int>(introEffectsRemoved), manager_.controlsEnabled ? "on" : "off");
}

// Two stages: the free function of the same name works out from the state what goes where, and
// this method writes that plan into the clips. Parts the layout lacks are skipped one by one, so
// the rest is still filled.
void BattleScreen::fillIntroPanel() {
    const ClientBattleState* state = manager_.state();
    if (introClip == nullptr || state == nullptr) {
        return;
    }
    MovieClip& panel = *introClip;
    const int32_t mode = state->gameMode;
    const int32_t localTeam = state->getLocalTeam();
    // The result is kept in a member and fill only refers to it, so introPanel must not be
    // replaced while the rest of this method runs.
    introPanel = ql::fillIntroPanel(*state, manager_.mirroredView, 0.0f, manager_.mode().deviceBattleKind);
    const IntroPanelFill& fill = introPanel;

    // 1. The side groups, their lists and the single-portrait clips.
    MovieClip* sides[2] = {panel.findMovieClip("side_a"), panel.findMovieClip("side_b")};
    MovieClip* lists[static_cast<int32_t>(IntroList::kCount)] = {};
    for (int32_t i = 0; i < static_cast<int32_t>(IntroList::kCount); ++i) {
        // Indices 0 to 2 belong to the first side and 3 to 8 to the second, as in kIntroListNames.
        // A missing side leaves its lists null.
        MovieClip* side = sides[i < 3 ? 0 : 1];
        lists[i] = side != nullptr ? side->findMovieClip(kIntroListNames[i]) : nullptr;
    }
    MovieClip* single[2] = {sides[0] != nullptr ? sides[0]->findMovieClip("single_portrait") : nullptr,
                            sides[1] != nullptr ? sides[1]->findMovieClip("single_portrait") : nullptr};
    for (int32_t side = 0; side < 2; ++side) {
        introSetVisible(single[side], fill.singlePortraits && fill.singlePortraitShown[side]);
        // The name goes in as every name slot's does: a text key localized, a name of its own from the
        // player's text source, green in the device battles of the second kind.
        const BattlePlayerEntry* named = state->player(fill.singlePortraitPlayer[side]);
        if (single[side] != nullptr && named != nullptr) {
            setPlayerNameText(*named, *single[side], String("name"));
        }
    }

    // 2. Portraits and names. Team modes show only the slots they fill.
    if (fill.clearTeamSlots) {
        // Hides the three portrait and marker slots of the first list on each side. It has to run
        // before the slots are filled, since the filling turns the markers it needs back on.
        for (MovieClip* list : {lists[static_cast<int32_t>(IntroList::kA1)], lists[static_cast<int32_t>(IntroList::kB1)]}) {
            for (int32_t n = 1; list != nullptr && n <= 3; ++n) {
                introSetVisible(list->getChildByName(introPortraitSlot(n).c_str()), false);
                introSetVisible(list->getChildByName(introMarkerSlot(n).c_str()), false);
            }
        }
    }
    const String layoutName(kLayoutFile);
    introPortraitsPlaced = 0;
    for (const IntroSlot& slot : fill.slots) {
        MovieClip* list = lists[static_cast<int32_t>(slot.list)];
        const BattlePlayerEntry* player = state->player(slot.playerIndex);
        if (list == nullptr || player == nullptr) {
            continue; // a list the layout lacks
        }
        // A missing slot is reported there and its portrait skipped; the name is still written.
        if (MovieClip::replaceChildWithClip(*list, introPortraitSlot(slot.slot), layoutName,
                                            introPortraitExport(slot.characterRow)) != nullptr) {
            ++introPortraitsPlaced;
        }
        if (slot.marker) {
            introSetVisible(list->getChildByName(introMarkerSlot(slot.slot).c_str()), true);
        }
        if (slot.characterName) {
            list->setTextFieldText(introNameSlot(slot.slot).c_str(), slot.name); // a character's own name
        } else {
            setPlayerNameText(*player, *list, introNameSlot(slot.slot));
        }
    }
    // Visibility comes from the plan and not from what was placed, so a list may be filled and
    // still be hidden.
    for (int32_t i = 0; i < static_cast<int32_t>(IntroList::kCount); ++i) {
        introSetVisible(lists[i], fill.listVisible[i]);
    }
    introSetVisible(sides[0], fill.sideAVisible);
    introSetVisible(sides[1], fill.sideBVisible);
    introSetVisible(panel.getChildByName("separator"), fill.separatorVisible);
    if (fill.captionKey != nullptr) {
        if (TextField* caption = introSetLocalized(&panel, "caption_text", fill.captionKey)) {
            caption->setAutoFit(fill.captionFlag);
        }
    }
    // The text is written first and the field then hidden, so it is ready without being on the
    // screen.
    if (fill.secondCaption) {
        introSetVisible(introSetLocalized(&panel, "caption_text_2", "TID_INTRO_VERSUS"), false);
    }

    // 3. The mode's title and description, the notes and their count.
    if (const Table48Data* row = state->getModeRow()) {
        const std::vector<int32_t>& modifiers = state->getActiveModifiers();
        String title = *localize(row->getModeName());
        // The modifier's title replaces the mode's name; the description below is chosen without
        // regard to it.
        if (std::find(modifiers.begin(), modifiers.end(), kIntroTitleModifier) != modifiers.end()) {
            title = localized(String::format("TID_INTRO_MODE_TITLE_MODIFIER_%d", kIntroTitleModifier));
        }
        panel.setTextFieldText("title_text", title);
        // In modes 2 and 7 the two teams read different texts: local team 1 gets the alternative
        // description.
        const bool other = (mode == 2 || mode == 7) && localTeam == 1;
        if (TextField* description = panel.findTextField("description_text")) {
            description->setText(*localize(other ? row->getAltDescription() : row->getDescription()));
            if (mode == 0) {
                description->setAutoFit(true);
            }
        }
    }
    MovieClip* notes = panel.findMovieClip("notes");
    introSetVisible(notes, state->introNotesShown);
    introSetVisible(panel.getChildByName("notes_marker"), state->introNotesShown);
    introSetLocalized(notes, "text", "TID_INTRO_NOTES");
    if (MovieClip* count = panel.findMovieClip("count")) {
        count->setVisible(state->introNoteCount > 0);
        // The count is put into the localized text in place of <N>, so with 3 notes the mark
        // becomes 3. It is written for 0 as well, but the clip is then hidden.
        count->setTextFieldText("text", battleHudText("TID_INTRO_NOTE_COUNT").replace("<N>", String::valueOf(state->introNoteCount)));
    }
    introSetVisible(introSetLocalized(&panel, "mode_hint_text", "TID_INTRO_MODE_HINT"), false);

    // 4. The two anchors' effects (played where the anchors are on the screen, once the battle's view is
    // there to play them).
    introEffectsStarted = 0;
    // Set before the first try, which leaves it set when there is no effect layer yet.
    // updateIntroClip then tries again on each update.
    introEffectsPending = true;
    startIntroEffects();

    // 5. The modifier icons, 78 apart and centred on the strip's x; a modifier without an icon export
    // leaves its entry empty.
    introExtraClips.clear();
    introExtraClipCount = 0;
    if (MovieClip* strip = panel.findMovieClip("modifier_strip")) {
        introSetVisible(strip->getChildByName("strip_back"), false);
        introSetVisible(strip->getChildByName("strip_label"), false);
        const std::vector<int32_t>& modifiers = state->getActiveModifiers();
        const int32_t n = static_cast<int32_t>(modifiers.size());
        if (n > 0) {
            introSetLocalized(&panel, "modifier_caption", "TID_INTRO_MODIFIERS");
            // One entry per modifier, so an icon keeps its modifier's index even when earlier ones
            // have no icon.
            introExtraClips.resize(static_cast<size_t>(n));
            for (int32_t i = 0; i < n; ++i) {
                const String name = String::format("intro_modifier_%d", static_cast<int>(modifiers[static_cast<size_t>(i)]));
                if (!layoutFile_->hasExport(name)) {
                    continue;
                }
                std::unique_ptr<MovieClip> icon = loadClipInitNamed(layoutName, name);
                if (icon == nullptr) {
                    continue;
                }
                icon->setScale(1.0f);
                // Half the row's width is taken off so that it is centred. With the strip's x at
                // 0, three icons go to -78, 0 and 78, and two go to -39 and 39.
                icon->setPosition(static_cast<float>(i) * kIntroModifierSpacing + strip->getX() -
                                      static_cast<float>(n - 1) * kIntroModifierSpacing * 0.5f,
                                  0.0f);
                // The strip gets the raw pointer and introExtraClips takes ownership on the next
                // line; moving the unique pointer does not move the clip, so the strip's pointer
                // stays valid.
                strip->addChild(icon.get());
                introExtraClips[static_cast<size_t>(i)] = std::move(icon);
            }
        }
        // Counts the modifiers, not the icons, so describeIntroClip can report how many of them
        // got one.
        introExtraClipCount = n;
    }
}

// Starts the effects at most once per filling. It leaves the pending mark set while the clip or
// the effect layer is missing, so the call can be repeated each frame.
void BattleScreen::startIntroEffects() {
    if (!introEffectsPending || introClip == nullptr || effectsLayer == nullptr) {
        return;
    }
    // Cleared before the row is looked up: a missing row or anchor means no effect, not another
    // try.
    introEffectsPending = false;
    // Played at each anchor's place on the screen and bound to it.
    if (const Table07Data* effectRow = findInTable7(String(kIntroEffectRows[0]), nullptr)) {
        for (const char* anchorName : {"effect_anchor_1", "effect_anchor_2"}) {
            if (const MovieClip* anchor = introClip->findMovieClip(anchorName)) {
                // Counts only the effects that the layer really started.
                introEffectsStarted += effectsLayer->playAt(effectRow, *anchor) != nullptr ? 1 : 0;
            }
        }
    }
}

// Per-frame upkeep of the panel: starts effects that had to wait, keeps the clip visible while the
// intro runs, and removes it once introDone is set. finishTimelineIntro normally removes the clip
// itself, and this then returns at the first test.
void BattleScreen::updateIntroClip() {
    if (introClip == nullptr || introSequence != nullptr) {
        return; // the sequence drives its own clip
    }
    startIntroEffects();
    if (!introDone) {
        introClip->setVisible(true);
        return;
    }
    // The intro is over: the panel goes (its modifier icons stay the screen's until it goes); a training
    // battle keeps it up.
    if (manager_.state() != nullptr && manager_.state()->battleType == 8) {
        // Returns before the effects are removed as well, so here a training battle keeps both the
        // clip and its effects.
        return;
    }
    // Effects go before the clip, as they are bound to anchors inside it.
    removeIntroEffects();
    introClip->setVisible(false);
    introClip.reset();
    ++introClipsRemoved;
}

String BattleScreen::describeIntroClip() const {
    if (layoutFile_ == nullptr) {
        return String("not built");
    }
    int32_t icons = 0;
    // Empty entries stand for modifiers without an icon and are not counted.
    for (const std::unique_ptr<MovieClip>& icon : introExtraClips) {
        icons += icon != nullptr ? 1 : 0;
    }
    String line = String::format("%s, %d portraits placed, %d of %d modifier icons, %d effects",
                                 introClip != nullptr ? "shown" : (introClipsRemoved > 0 ? "removed" : "none"),
                                 static_cast<int>(introPortraitsPlaced), static_cast<int>(icons),
                                 static_cast<int>(introExtraClipCount), static_cast<int>(introEffectsStarted));
    // The title can be read only while the clip exists; after its removal the line reports the
    // effects taken off instead.
    if (introClip != nullptr) {
        if (const TextField* title = introClip->findTextField("title_text")) {
            line += String::format(", title \"%s\"", title->getText().c_str());
        }
    } else if (introClipsRemoved > 0) {
        line += String::format(", %d intro effect(s) taken off the effect layer", static_cast<int>(introEffectsRemoved));
    }
    return line;
}

// Turns elapsed time into a frame index within the clip. With 4 seconds and 100 frames, 2 seconds
// gives frame 50; the full 4 seconds gives 100, which the last clamp brings back to 99.
int32_t BattleScreen::introFrameFor(float introTime, float introSeconds, int32_t frameCount) {
    if (frameCount <= 0) {
        return 0;
    }
    // Written as a negated comparison so that a NaN length is caught along with zero and negative
    // ones; each of them goes straight to the last frame, and the division below never sees them.
    if (!(introSeconds > 0.0f)) {
        return frameCount - 1;
    }
    const float at = std::clamp(introTime, 0.0f, introSeconds) * static_cast<float>(frameCount) / introSeconds;
    return std::clamp(static_cast<int32_t>(at), 0, frameCount - 1);
}

// A non-negative introFrame means the sounds were already set going, so a second call does not
// play the start sound twice.
void BattleScreen::startIntroSounds() {
    if (introFrame >= 0 || introDone) {
        return;
    }
    introFrame = 0;
    introFightFrame = kIntroDefaultFightFrame;
    if (introClip != nullptr) {
        const int32_t labelled = introClip->getFrameIndexByLabel(kIntroFightLabel);
        // The label is used only if it lies inside the clip. Otherwise the default frame set above
        // stands, so the fight call does not wait for a frame that cannot come.
        if (labelled >= 0 && labelled < std::max(introClip->getFrameCount(), 1)) {
            introFightFrame = labelled;
        }
    }
    // The start sound runs under the panel until the fight call.
    introSounds.push_back(String(kIntroStartSound));
    if (SoundEntry* entry = SoundManager::instance().playSoundEntry(introSoundRow(kIntroStartSound), -1, -1, 1.0f,
                                                                     0.0f, 1.0f)) {
        // Kept so that the sound can be stopped later. When no entry comes back the id is left
        // alone and there is nothing to stop.
        introSoundId = entry->id;
    }
}

// Runs the timeline intro from the time left and does not advance that time itself. Each update
// sets the frame, then either ends the intro or plays at most one sound.
void BattleScreen::updateTimelineIntro() {
    if (introDone || introSequence != nullptr) {
        return;
    }
    // One clock: the intro clip's frame follows the intro's time left (slideOffset) over introDuration,
    // through the clip's own frames (a screen without the clip steps kIntroSoundFrames of its own).
    const int32_t frames =
        introClip != nullptr && introClip->getFrameCount() > 0 ? introClip->getFrameCount() : kIntroSoundFrames;
    // slideOffset is the time left, so the difference is the time gone by. With a duration of 4, 1
    // left and 100 frames, 3 have passed and the frame is 75.
    const int32_t frame = introFrameFor(introDuration - slideOffset, introDuration, frames);
    if (introClip != nullptr) {
        introClip->gotoAndStop(frame);
    }
    // The intro ends on reaching the last frame, a little before the time left is zero: with 100
    // frames, after 99 hundredths of the duration. The return skips the sound checks, so a jump
    // straight to the end plays neither sound.
    if (frame >= frames - 1) {
        finishTimelineIntro();
        return;
    }
    if (introFrame < 0) {
        return; // no intro panel: no intro sounds
    }
    introFrame = frame;
    // The swish has a window of frames: if a long update jumps over it, the sound is left out
    // instead of coming late. The fight call has no upper limit and is made up for on the next
    // update.
    if (!introSound1Played && introFrame >= kIntroSwishFirstFrame && introFrame <= kIntroSwishLastFrame) {
        introSound1Played = true;
        introSounds.push_back(String(kIntroSwishSound));
        SoundManager::instance().playSound(introSoundRow(kIntroSwishSound), -1, -1, 1.0f, 0.0f, 1.0f);
    } else if (!introSound2Played && introFrame >= introFightFrame) {
        introSound2Played = true;
        playIntroFightCall();
    }
}

// Brings the timeline intro to its end state in one go. The clip's frame count is read first,
// because the clip may be gone a few lines later.
void BattleScreen::finishTimelineIntro() {
    if (introFrame >= 0) {
        introFrame = std::max(introFrame, introClip != nullptr ? introClip->getFrameCount() - 1 : kIntroSoundFrames - 1);
    }
    const bool training = manager_.state() != nullptr && manager_.state()->battleType == 8;
    // In a training battle the effects go but the panel and its icons stay, with introDone set all
    // the same.
    if (introClip != nullptr) {
        removeIntroEffects();
        if (!training) {
            // The panel goes with its modifier icons; a training battle keeps it up.
            introExtraClips.clear();
            introClip->setVisible(false);
            introClip.reset();
            ++introClipsRemoved;
        }
    }
    // Also keeps buildIntroClip from making a new intro now that introClip may be null.
    introDone = true;
    slideOffset = 0.0f;
    manager_.controlsEnabled = true;
    // Normally the fight call has stopped the start sound already; this covers an intro that ended
    // without reaching it.
    if (introSoundId != -1) {
        SoundManager::instance().stopSound(introSoundId);
        introSoundId = -1;
    }
}

// Shared by both intros. It plays the call, schedules the local character's voice and ends the
// start sound; the callers guard it with introSound2Played so that it runs once.
void BattleScreen::playIntroFightCall() {
    introSounds.push_back(String(kIntroFightSound));
    SoundManager::instance().playSound(introSoundRow(kIntroFightSound), -1, -1, 1.0f, 0.0f, 1.0f);
    const ClientBattleState* state = manager_.state();
    const ClientCharacterObject* own = state != nullptr ? state->getLocalCharacter() : nullptr;
    // A state without a local character, or data of another type, gives null here: the call is
    // still heard, but no voice is scheduled.
    const auto* character = own != nullptr ? dynamic_cast<const CharacterData*>(own->getData()) : nullptr;
    if (character != nullptr) {
        // The chosen skin's voice when it has one, else the character's own.
        const Table04Data* voice = character->getSound(kIntroVoiceSound, localPlayerSkin(manager_.mode(), character));
        introVoiceScheduled = SoundManager::instance().scheduleSound(voice, kIntroVoiceMinMs, kIntroVoiceMaxMs, false, -1, 0);
    }
    if (introSoundId != -1) {
        // The id goes back to -1 so that the end of the intro does not stop the same sound a
        // second time.
        SoundManager::instance().stopSound(introSoundId);
        introSoundId = -1;
    }
}

String BattleScreen::describeIntroSounds() const {
    // A negative frame means the sounds were never set going, as with a skipped intro or a layout
    // without the panel.
    if (introFrame < 0) {
        return String("no intro sounds");
    }
    String sounds;
    for (const String& name : introSounds) {
        // Puts a space before each name but the first, giving the sounds in the order they were
        // started.
        sounds += String(sounds.isEmpty() ? "" : " ") + name;
    }
    return String::format("stepped to frame %d, fight at frame %d, sounds %s, intro voice %s",
                          static_cast<int>(introFrame), static_cast<int>(introFightFrame), sounds.c_str(),
                          introVoiceScheduled ? "scheduled" : "not scheduled");
}

} // namespace ql
