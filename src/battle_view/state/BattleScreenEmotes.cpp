// The emote panel of the battle screen: the buttons beside the emote toggle, their grid around it and
// their showing and hiding.

#include <algorithm>
#include <cmath>

#include "battle_view/state/BattleScreen.h"
#include "battle_view/state/ClientBattleManager.h"
#include "battle_view/state/ClientBattleState.h"
#include "data/rows/Table53Data.h"
#include "ui/ClipFile.h"
#include "ui/MovieClip.h"

namespace ql {

namespace {

// Builds the emote, pin and mute buttons, places them around the emote toggle, and turns touches
// and presses into button tags. The panel's buttons sit in emoteButtons and are told apart by tag,
// while emoteMuteChoice is the shared state that sets their labels and enabled flags.
// buildEmoteControls comes first; layoutEmotePanel then gives the places and showEmotePanel opens
// or closes the panel. buttonAt finds the tag under a point, pressButton sends it through the
// GameButton, and the listener brings it back to onButtonPressed. buildEmoteButtons can run again
// to bind the existing emote buttons to other rows.
constexpr const char* kEmoteToggleExport = "battle_emote_toggle";
constexpr const char* kEmoteButtonExport = "battle_emote_button";
constexpr const char* kEmoteMuteExport = "battle_emote_mute";

const char* emotePanelLabel(bool muted) { return muted ? "muted" : "unmuted"; }

// A clip of the layout's export inside the control (null without the file or the export).
std::unique_ptr<MovieClip> emotePanelClip(const ClipFile* file, const char* name, Sprite* control) {
    // The caller has to keep the returned clip alive, since a control given here receives only a
    // plain pointer to it.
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

// A hidden panel button under the controls, bound to a clip of the layout's export (none without it).
BattleScreen::PanelButton emotePanelButton(const ClipFile* file, const char* name, Sprite& controls, int32_t tag,
                                           IButtonListener& listener) {
    BattleScreen::PanelButton button;
    button.tag = tag;
    // The button lives on the heap, so its address survives moves of the PanelButton and growth of
    // emoteButtons. Both the parent's child pointer and the address comparison in tagOfButton
    // depend on that.
    button.sprite = std::make_unique<GameButton>();
    button.sprite->setSound(String());
    button.sprite->setListener(&listener);
    button.sprite->setVisible(false);
    controls.addChild(button.sprite.get());
    if (std::unique_ptr<MovieClip> clip = emotePanelClip(file, name, nullptr)) {
        // The plain pointer is taken before the move, because the unique_ptr is empty afterwards.
        button.clip = clip.get();
        button.sprite->attachClip(std::move(clip));
        button.clip->setInteractive(false);
    }
    return button;
}

// Item clamp(index, 0, count - 1) of a list; null for an empty list.
const GameData* emotePanelListItem(const std::vector<const GameData*>& list, int32_t index) {
    if (list.empty()) {
        return nullptr;
    }
    // An index past the end repeats the last item: index 4 in a list of three gives item 2. The
    // empty list has to be handled first, or the upper bound would be -1.
    return list[static_cast<size_t>(std::clamp(index, 0, static_cast<int32_t>(list.size()) - 1))];
}

// The clip's icon child at that frame (kept in its frames).
void emotePanelIconFrame(MovieClip* clip, int32_t frame) {
    MovieClip* icon = clip != nullptr ? clip->findMovieClip("icon") : nullptr;
    if (icon != nullptr && icon->getFrameCount() > 0) {
        icon->gotoAndStop(std::clamp(frame, 0, icon->getFrameCount() - 1));
    }
}

} // namespace

// Needs the toggle and stops if the panel buttons already exist. When no local player is known
// yet, buildEmoteButtons adds nothing, so a later call can still build the panel.
void BattleScreen::buildEmoteControls(bool muted) {
    if (emoteToggleButton == nullptr || !emoteButtons.empty()) {
        return;
    }
    emoteMuteChoice.store(muted ? 1 : 0);
    // The toggle is the game button made with the controls (BattleScreenLayout.cpp), bound to its clip.
    auto* toggle = dynamic_cast<GameButton*>(emoteToggleButton.get());
    std::unique_ptr<MovieClip> toggleClip = emotePanelClip(layoutFile_, kEmoteToggleExport, nullptr);
    if (toggle != nullptr) {
        toggle->setSound(String());
        toggle->setListener(&buttonListener);
    }
    if (toggle != nullptr && toggleClip != nullptr) {
        emoteToggleClip = toggleClip.get();
        toggle->attachClip(std::move(toggleClip));
        emoteToggleClip->setInteractive(false); // the screen's button test finds the toggle by its place
    }
    if (emoteToggleClip != nullptr) {
        emoteToggleClip->gotoAndStopAtLabel(emotePanelLabel(muted));
        emoteToggleIcon = emoteToggleClip->findMovieClip("icon");
        emotePanelIconFrame(emoteToggleClip, kEmoteToggleIconFrames - 1);
    }
    buildEmoteButtons();
    const ClientBattleState* state = manager_.state();
    // The mute button is added last, and only beside emote buttons that were made. Battle type 8
    // has none, so code that looks for its tag must accept finding nothing.
    if (!emoteButtons.empty() && (state == nullptr || state->battleType != 8)) {
        PanelButton button =
            emotePanelButton(layoutFile_, kEmoteMuteExport, controlsRoot, kEmoteMuteButton, buttonListener);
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
        // The copy stays hidden until updateEmoteClips puts it over the toggle.
        editGhostEmoteToggle->setVisible(false);
        controlsRoot.addChild(editGhostEmoteToggle.get());
    }
}

// Only buttons that got a clip are counted, so an export missing from the layout file shows up as
// a lower number. Without an icon child the icon reads as frame -1 of 0.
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

// A view without a content clip adds its row name but no @frame part, and is not counted as
// showing. A missing row prints as a dash.
String BattleScreen::describeEmoteViews() const {
    String rows;
    int32_t shown = 0;
    for (size_t i = 0; i < emoteViews.size(); ++i) {
        const ClipPair& pair = *emoteViews[i];
        rows += String(i == 0 ? "" : " ") + (pair.row() != nullptr ? pair.row()->getName() : String("-"));
        if (pair.content() != nullptr) {
            ++shown;
            rows += String::format("@%d", pair.content()->getCurrentFrame());
        }
    }
    int32_t pins = 0;
    String pinRows;
    for (const PanelButton& button : emoteButtons) {
        if (button.tag >= kFirstPinButton && button.tag < kFirstPinButton + kPinSlots) {
            pinRows += String(pins == 0 ? "" : " ") + (button.row != nullptr ? button.row->getName() : String("-"));
            ++pins;
        }
    }
    return String::format("%d emote views (%d showing clips: %s), %d pin buttons (%s), %d pin icons, emotes %s",
                          static_cast<int>(emoteViews.size()), static_cast<int>(shown), rows.c_str(),
                          static_cast<int>(pins), pinRows.c_str(), static_cast<int>(emoteExtraClips.size()),
                          emoteMuteChoice.load() != 0 ? "muted" : "unmuted");
}

// The pairs are used without a null test: buildEmoteButtons stores only pairs it has just made,
// and no entry may be left null.
void BattleScreen::updateEmoteViews(float dt) {
    for (const std::unique_ptr<ClipPair>& pair : emoteViews) {
        pair->update(dt);
    }
}

// Slots count from 1 and the list from 0. A player with three chosen rows gets the third again for
// slots 4 and 5, since the index is clamped. Only an empty list or a null item leads to the
// default emote, made for the character of the selected record or, without one, for the entry's
// selectedCharacterRow.
const GameData* BattleScreen::emoteRowForSlot(const BattlePlayerEntry& entry, int32_t slot) const {
    if (const GameData* chosen = emotePanelListItem(entry.selectedRecord.emoteRows, slot - 1)) {
        return chosen;
    }
    const GameData* character = entry.selectedRecord.characterRow != nullptr ? entry.selectedRecord.characterRow
                                                                              : entry.selectedCharacterRow();
    return defaultEmoteRow(defaultEmoteFor(slot), character, true);
}

// The tag follows from the pin buttons already present: with two made, the next gets
// kFirstPinButton + 2. No more than kPinSlots buttons fit, because a further tag would fall
// outside the range counted here.
void BattleScreen::buildPinButton(const GameData* row) {
    int32_t made = 0;
    for (const PanelButton& button : emoteButtons) {
        made += button.tag >= kFirstPinButton && button.tag < kFirstPinButton + kPinSlots ? 1 : 0;
    }
    PanelButton button = emotePanelButton(layoutFile_, kPinButtonExport, controlsRoot, kFirstPinButton + made,
                                          buttonListener);
    button.row = row;
    // The pin's icon goes where the clip's marker stands; a clip without the marker keeps no icon.
    DisplayObject* marker = button.clip != nullptr ? button.clip->getChildByName(kPinMarkerName) : nullptr;
    const int index = marker != nullptr ? button.clip->getChildIndex(marker) : -1;
    if (index >= 0 && row != nullptr) {
        // The marker only supplies place and scale. The icon goes in directly above it, at index +
        // 1, and so keeps the marker's depth among the clip's other children.
        marker->setVisible(false);
        if (std::unique_ptr<MovieClip> icon = createExportedClip(row->getClipFileName(), row->getClipExportName())) {
            icon->setPosition(marker->getX(), marker->getY());
            icon->setScaleX(marker->getScaleX());
            icon->setScaleY(marker->getScaleY());
            icon->setInteractive(false);
            button.clip->addChildAt(icon.get(), index + 1);
            // The clip holds only a plain pointer to the icon, so emoteExtraClips has to own it
            // for as long as the clip is drawn.
            emoteExtraClips.push_back(std::move(icon));
        }
    }
    emoteButtons.push_back(std::move(button));
}

// Carries the current mute choice and toggle icon frame over to the clips, so a change to either
// shows only after this has run.
void BattleScreen::updateEmoteClips() {
    const bool muted = emoteMuteChoice.load() != 0;
    if (emoteToggleClip != nullptr) {
        emoteToggleClip->gotoAndStopAtLabel(emotePanelLabel(muted));
        emotePanelIconFrame(emoteToggleClip, emoteToggleIconFrame);
    }
    for (PanelButton& button : emoteButtons) {
        if (button.tag == kEmoteMuteButton && button.clip != nullptr) {
            button.clip->gotoAndStopAtLabel(emotePanelLabel(muted));
        }
    }
    if (editGhostEmoteToggle != nullptr && emoteToggleButton != nullptr) {
        // The copy follows the toggle's place and scale at half opacity. Its visibility is set on
        // each call, which overrides what showControlMoveMarks did to the same copy.
        editGhostEmoteToggle->setVisible(layoutEditing_);
        editGhostEmoteToggle->setPosition(emoteToggleButton->getX(), emoteToggleButton->getY());
        editGhostEmoteToggle->setScale(emoteToggleButton->getScaleX());
        editGhostEmoteToggle->setAlpha(0.5f);
    }
}

// Slots 1 to 5 give the emote of the same number; any other slot gives 4.
int32_t BattleScreen::defaultEmoteFor(int32_t slot) {
    static const int32_t defaults[5] = {1, 2, 3, 4, 5};
    return slot >= 1 && slot <= 5 ? defaults[slot - 1] : 4;
}

// Whether emoteButtons is empty decides the work: the first run creates the buttons, a later one
// keeps their sprites and binds them to the local player's current rows. Without a local player it
// returns before changing anything.
void BattleScreen::buildEmoteButtons() {
    const ClientBattleState* state = manager_.state();
    const int32_t index = state != nullptr ? state->getLocalPlayerIndex() : -1;
    const BattlePlayerEntry* entry = index >= 0 ? state->player(index) : nullptr;
    if (entry == nullptr || emoteToggleButton == nullptr) {
        return;
    }
    const bool building = emoteButtons.empty();
    emoteCharacterId = entry->characterId;
    // Each slot shows the emote row chosen for it (or its default) over the icon frame of its emote.
    for (int32_t k = 1; k <= 5; ++k) {
        const int32_t emote = defaultEmoteFor(k);
        const GameData* row = emoteRowForSlot(*entry, k);
        if (building) {
            // The tags run from kEmoteMuteButton + 1 to + 5. layoutEmotePanel and showEmotePanel
            // look for the same buttons from kFirstEmoteButton on, so that constant must stay one
            // above kEmoteMuteButton.
            PanelButton button = emotePanelButton(layoutFile_, kEmoteButtonExport, controlsRoot, kEmoteMuteButton + k,
                                                  buttonListener);
            button.emote = emote;
            button.row = row;
            emotePanelIconFrame(button.clip, emote - 1);
            // Views are added in slot order, so view k - 1 belongs to slot k; the rebinding below
            // finds them by that index.
            emoteViews.push_back(std::make_unique<ClipPair>(row, button.clip, true));
            emoteButtons.push_back(std::move(button));
        } else {
            for (PanelButton& button : emoteButtons) {
                if (button.tag == kEmoteMuteButton + k) {
                    button.emote = emote;
                    button.row = row;
                    emotePanelIconFrame(button.clip, emote - 1);
                    if (static_cast<size_t>(k - 1) < emoteViews.size()) {
                        std::unique_ptr<ClipPair>& pair = emoteViews[static_cast<size_t>(k - 1)];
                        // The assignment builds the new pair on the same clip before it destroys
                        // the old one, so the old one is cleared first.
                        pair->clear();
                        pair = std::make_unique<ClipPair>(row, button.clip, true);
                    }
                }
            }
        }
    }
    if (building) {
        // The pins (slots 6 to 10) of the selected character, made once.
        const std::vector<const GameData*>& pins = entry->selectedRecord.pinRows;
        // Slot 6 reads pin 0. With two pins, slot 6 gets the first and slots 7 to 10 the second,
        // as the index is clamped; an empty list makes no pin buttons. A null row is passed over,
        // and the tags of later pins close up.
        for (int32_t j = 6; j < 6 + kPinSlots && !pins.empty(); ++j) {
            if (const GameData* row = emotePanelListItem(pins, j - 6)) {
                buildPinButton(row);
            }
        }
    } else {
        // Only the emotes are bound again; the pin buttons keep the rows they were made with.
        ++emoteRebinds;
    }
}

// Lays a grid of three columns whose last column is the toggle's own x. For a toggle at x 600 with
// a width of 100 the step is 110 and the columns are 380, 490 and 600. Returns true when the rows
// run downwards. Run it again after the toggle moves or changes size, since the places are worked
// out from it.
bool BattleScreen::layoutEmotePanel() {
    if (emoteToggleButton == nullptr) {
        return false;
    }
    float w = 0.0f, h = 0.0f;
    emoteToggleSize(w, h);
    float b = 0.9f * h;
    const float g = 1.1f * w;
    // Eleven buttons give (11 + 4) / 3 = 5 rows. With a toggle height of 100 the row step is 90,
    // so the grid turns downwards when t - 450 is below -45, that is, when the toggle sits above y
    // 405.
    const int32_t rows = (static_cast<int32_t>(emoteButtons.size()) + 4) / 3;
    const float tx = emoteToggleButton->getX();
    const float t = emoteToggleButton->getY();
    const bool downwards = t - b * static_cast<float>(rows) < -b / 2.0f;
    if (downwards) {
        // A negative step turns all the rows at once: t - b is then a place under the toggle.
        b = -b;
    }
    const float m = tx - g;
    const float columns[3] = {m - g, m, m + g};
    const float buttonScale = kEmoteButtonScale * controlLayout.at(ControlSlot::kEmote).scale;
    for (PanelButton& button : emoteButtons) {
        // The mute button matches neither range below and keeps this place: the toggle's column,
        // three steps away, which the five pins leave free.
        float x = tx, y = t - 3.0f * b;
        if (button.tag >= kFirstEmoteButton && button.tag < kFirstEmoteButton + 5) {
            const int32_t i = button.tag - kFirstEmoteButton;
            x = columns[i % 3];
            // The first three emotes fill the row next to the toggle. The other two share the
            // toggle's row, where the third column is taken by the toggle itself.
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

// The enabled flags are worked out here, so call it again after the mute choice changes. While
// muted the five emotes are disabled, but the pins and the mute button stay enabled, so the choice
// can be undone from the panel.
void BattleScreen::showEmotePanel(bool open) {
    open = open && emoteToggleButton != nullptr;
    const bool muted = emoteMuteChoice.load() != 0;
    const bool opening = open && !emotePanelOpen;
    for (PanelButton& button : emoteButtons) {
        const bool emote = button.tag >= kFirstEmoteButton && button.tag < kFirstEmoteButton + 5;
        button.enabled = !(emote && muted);
        button.sprite->setEnabled(button.enabled);
        button.sprite->setVisible(open);
        // Clips are rewound only on the change from closed to open; a repeated call on an open
        // panel leaves their frames alone. The mute button's clip gets its label back at the next
        // updateEmoteClips.
        if (opening && button.clip != nullptr) {
            button.clip->gotoAndStop(0);
        }
    }
    emotePanelOpen = open;
}

// Null means that the tag belongs to neither the toggle nor a panel button. The caller does not
// own the result.
GameButton* BattleScreen::gameButtonFor(int32_t tag) const {
    if (tag == kEmoteToggleButton) {
        return dynamic_cast<GameButton*>(emoteToggleButton.get());
    }
    for (const PanelButton& button : emoteButtons) {
        if (button.tag == tag) {
            return button.sprite.get();
        }
    }
    return nullptr;
}

// The reverse of gameButtonFor, by address. The listener drops presses for which this gives 0.
int32_t BattleScreen::tagOfButton(const Button& button) const {
    if (&button == emoteToggleButton.get()) {
        return kEmoteToggleButton;
    }
    for (const PanelButton& panel : emoteButtons) {
        if (panel.sprite.get() == &button) {
            return panel.tag;
        }
    }
    return 0;
}

void BattleScreen::ButtonListener::onButtonPressed(Button& button) {
    if (const int32_t tag = screen.tagOfButton(button)) {
        screen.onButtonPressed(tag);
    }
}

// Tags without a GameButton, such as those of the editing panel, go straight to onButtonPressed.
// The return after press() keeps one press from being handled twice.
void BattleScreen::pressButton(int32_t tag) {
    if (GameButton* button = gameButtonFor(tag)) {
        button->press(); // reported back through the listener
        return;
    }
    onButtonPressed(tag);
}

// The first hit wins, in this order: editing panel, gadget, open emote panel, emote toggle, tagged
// parts. 0 means that nothing was hit, so no button may use it as its tag.
int32_t BattleScreen::buttonAt(float x, float y) const {
    if (const int32_t tag = editPanelButtonAt(x, y)) {
        return tag; // the editing panel lies over the controls
    }
    if (gadgetButton != nullptr && gadgetButton->isVisible()) {
        const float dx = x - gadgetButton->getX(), dy = y - gadgetButton->getY();
        // The gadget answers in a circle, edge included: with a radius of 50, a touch 30 across
        // and 40 down from its position still hits.
        if (std::sqrt(dx * dx + dy * dy) <= gadgetTouchRadius()) {
            return kGadgetButton;
        }
    }
    auto inside = [x, y](const DisplayObject& o, float width, float height) {
        // The x scale serves both axes, so the object has to be scaled evenly. A width of 100 at
        // scale 0.8 reaches 40 to each side of the object's position, which is taken as the
        // centre.
        const float s = o.getScaleX();
        return std::fabs(x - o.getX()) <= width * s * 0.5f && std::fabs(y - o.getY()) <= height * s * 0.5f;
    };
    if (emotePanelOpen) {
        for (const PanelButton& button : emoteButtons) {
            // A disabled emote does not swallow the touch; the tests below still run for that
            // point. The box is the toggle's size times the button's own scale.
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
        if (button.tag == kLeftTeamPanel || button.tag == kRightTeamPanel) {
            continue; // the side panels take no touches
        }
        // A button inside a panel (the seek buttons) answers only while its panel shows, in the screen's space.
        const Sprite* panel = button.sprite->getParent();
        // A button directly on the layer, or without a parent, counts as free-standing and uses
        // its own bounds. For a nested one the box has to be brought into the layer's space, where
        // the touch is given, and only its immediate parent's visibility is checked.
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
