/*
 * Fills the two portrait panels from the battle state and reports what was placed.
 * buildTeamPortraits finds the panels, picks the characters for each side and swaps a portrait
 * clip into each slot, leaving the panels hidden. It also records the slots without a character
 * and the exports placed, per side. showTeamPortraits and describeTeamPortraits read those
 * records, so they have nothing to show or list until the build has run.
 */
#include <algorithm>

#include "battle_view/state/BattleScreen.h"
#include "battle_view/state/ClientBattleManager.h"
#include "battle_view/state/ClientBattleState.h"
#include "data/GameData.h"
#include "ui/MovieClip.h"

// The team portraits of the round modes (20: three rounds, 24: five rounds with three characters a
// player): a panel per side with three portrait slots, filled when the drawn screen is built and kept
// hidden until the rounds show them. Every other mode lets both panels go.

namespace ql {

// Drops the first 10 characters of the row's name and puts the rest between the prefix and the
// suffix: a 14-character name contributes its last 4. A null row or a name of 10 characters or
// fewer leaves just prefix and suffix.
String BattleScreen::teamPortraitExport(const GameData* characterRow) {
    const String name = characterRow != nullptr ? characterRow->getName() : String();
    return String(kTeamPortraitPrefix) + (name.length() > 10 ? name.substring(10) : String()) + String(kTeamPortraitSuffix);
}

// The order of the result is the slot order. A null row is kept as an entry, so it holds its place
// and the characters after it do not move up a slot.
std::vector<const GameData*> BattleScreen::teamPortraitCharacters(const ClientBattleState& state, int32_t team) {
    std::vector<const GameData*> shown;
    for (const std::unique_ptr<BattlePlayerEntry>& player : state.players) {
        if (player == nullptr || player->team != team) {
            continue;
        }
        if (state.gameMode == 24) {
            // One player a side: its characters, in order.
            for (const GameData* row : player->characterRows) {
                // Rows beyond the slot count are dropped.
                if (static_cast<int32_t>(shown.size()) < kTeamPortraitSlots) {
                    shown.push_back(row);
                }
            }
            break;
        }
        if (static_cast<int32_t>(shown.size()) < kTeamPortraitSlots) {
            shown.push_back(player->selectedCharacterRow());
        }
    }
    return shown;
}

void BattleScreen::buildTeamPortraits(const ClientBattleState& state) {
    MovieClip* panels[2] = {findAnchoredClip(String(kTeamPortraitPanels[0])), findAnchoredClip(String(kTeamPortraitPanels[1]))};
    teamPortraitPanels[0] = panels[0];
    teamPortraitPanels[1] = panels[1];
    if (state.gameMode != 20 && state.gameMode != 24) {
        // Let go outside the count of the mode panels' candidates.
        for (MovieClip*& panel : teamPortraitPanels) {
            // The parent is needed because removal goes through it. The removed panel comes back
            // as an owning pointer that dies with this condition, which destroys the clip; a panel
            // that could not be removed is hidden instead.
            MovieClip* parent = panel != nullptr ? dynamic_cast<MovieClip*>(panel->getParent()) : nullptr;
            if (parent != nullptr && parent->removeChildInstance(panel) != nullptr) {
                ++teamPortraitPanelsDeleted;
            } else if (panel != nullptr) {
                panel->setVisible(false);
            }
            // Cleared in either case, since the clip may be gone by now; showTeamPortraits then
            // does nothing for this side.
            panel = nullptr;
        }
        return;
    }
    const int32_t localTeam = state.getLocalTeam();
    const String layoutName(kLayoutFile);
    for (int32_t side = 0; side < 2; ++side) {
        MovieClip* panel = panels[side];
        if (panel == nullptr) {
            continue;
        }
        panel->setVisible(true);
        MovieClip* inner = panel->findMovieClip("inner");
        if (inner == nullptr) {
            panel->setVisible(false);
            continue;
        }
        inner->gotoAndStopAtLabel(kTeamPortraitLabel);
        // The local team's panel first, then the other team's (the first other team found).
        int32_t team = localTeam;
        if (side == 1) {
            // Stays -1 when no player of another team exists, which gives an empty list below and
            // so hides every slot of the panel.
            team = -1;
            for (const std::unique_ptr<BattlePlayerEntry>& player : state.players) {
                if (player != nullptr && player->team != localTeam) {
                    team = player->team;
                    break;
                }
            }
        }
        const std::vector<const GameData*> characters =
            team >= 0 ? teamPortraitCharacters(state, team) : std::vector<const GameData*>();
        for (int32_t n = 1; n <= kTeamPortraitSlots; ++n) {
            MovieClip* slot = inner->findMovieClip(String::format(kTeamPortraitSlotFormat, static_cast<int>(n)).c_str());
            if (slot == nullptr) {
                continue;
            }
            // Slots are numbered from 1 and the list from 0: with two characters, slot 2 takes
            // entry 1 and slot 3 gets null.
            const GameData* row = n - 1 < static_cast<int32_t>(characters.size()) ? characters[static_cast<size_t>(n - 1)] : nullptr;
            if (row == nullptr) {
                slot->setVisible(false); // no character for it
                // Remembered so that showTeamPortraits can hide it again.
                teamPortraitEmptySlots[side].push_back(slot);
            } else if (MovieClip::replaceChildWithClip(*slot, String("portrait"), layoutName, teamPortraitExport(row)) != nullptr) {
                // Recorded after a successful replacement, so the description counts portraits
                // really placed.
                teamPortraitExports[side].push_back(teamPortraitExport(row));
            }
            if (MovieClip* frame = slot->findMovieClip("frame")) {
                frame->gotoAndStop(0);
            }
        }
        panel->setVisible(false); // the rounds show it
    }
}

void BattleScreen::showTeamPortraits(int32_t side, bool shown) {
    if (side < 0 || side > 1 || teamPortraitPanels[side] == nullptr) {
        return;
    }
    teamPortraitPanels[side]->setVisible(shown);
    // Must follow the panel's own setVisible, because showing a panel shows its children too, the
    // empty slots among them.
    for (MovieClip* slot : teamPortraitEmptySlots[side]) {
        slot->setVisible(false);
    }
}

String BattleScreen::describeTeamPortraits() const {
    if (teamPortraitPanels[0] == nullptr && teamPortraitPanels[1] == nullptr) {
        return String("none");
    }
    String line;
    for (int32_t side = 0; side < 2; ++side) {
        String names;
        for (const String& name : teamPortraitExports[side]) {
            names += String(names.isEmpty() ? "" : " ") + name;
        }
        // With two portraits on the own side and none on the other, the line reads "own side 2
        // portrait(s) [a b]; other side 0 portrait(s) []".
        line += String::format("%s%s side %d portrait(s) [%s]", side == 0 ? "" : "; ", side == 0 ? "own" : "other",
                               static_cast<int>(teamPortraitExports[side].size()), names.c_str());
    }
    return line;
}

} // namespace ql
