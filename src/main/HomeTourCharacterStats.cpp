/*
 * Walks from a character popup to its stats popup by pressing the popups' buttons, and prints the
 * texts each step leaves on screen. Tooltip texts are copied after each press because the next
 * press can change them. The highlight details are gathered before the stats popup opens but
 * printed last, also when that popup fails to open. A preview and a second character's stats are
 * then created directly, without being opened on the popup stack, and serve just to be read.
 */
#include "main/HomeTourCharacterStats.h"

#include <string>

#include "app/HomeMode.h"
#include "app/HomeScreen.h"
#include "app/HomeScreenHolder.h"
#include "battle_view/hud/CardStats.h"
#include "battle_view/hud/CharacterStatsPopup.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/rows/CharacterData.h"
#include "home/HomeLogic.h"
#include "main/HomeTourLine.h"
#include "main/HomeTourPopup.h"
#include "ui/Button.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"

namespace {

namespace cs = ql::character_stats;

// A missing clip or field gives an empty string, so in the printed line it looks the same as a
// field with no text.
std::string tourField(const ql::MovieClip* clip, const char* name) {
    const ql::TextField* field = clip != nullptr ? clip->findTextField(name) : nullptr;
    return field != nullptr ? field->getText().c_str() : "";
}

// "label=value" of a shown tooltip row, "hidden" otherwise.
std::string tourTooltipRow(const ql::MovieClip* tooltip, const char* row) {
    const ql::MovieClip* clip = tooltip != nullptr ? tooltip->findMovieClip(row) : nullptr;
    if (clip == nullptr || !clip->isVisible()) {
        return "hidden";
    }
    return tourField(clip, cs::kLabelField) + "=" + tourField(clip, cs::kValueField);
}

// Reports "closed" for a tooltip that is missing as well as for one that is not visible. An open
// one gives its title and its first two rows, each of which may still be "hidden".
std::string tourTooltip(const ql::CharacterPopup& popup, int card) {
    const ql::MovieClip* tooltip = popup.tooltipOf(card);
    if (tooltip == nullptr || !tooltip->isVisible()) {
        return "closed";
    }
    return "\"" + tourField(tooltip, cs::kTooltipTitle) + "\" rows " + tourTooltipRow(tooltip, cs::kTooltipRows[0]) +
           ", " + tourTooltipRow(tooltip, cs::kTooltipRows[1]);
}

// Asks the popup whether the row is shown before reading it, so text left in a hidden row is not
// printed as if the player saw it.
std::string tourStatsRow(const ql::CharacterStatsPopup& popup, const char* row) {
    if (!popup.isRowShown(row)) {
        return "hidden";
    }
    return std::string(popup.rowLabel(row).c_str()) + "=" + popup.rowValue(row).c_str();
}

// Skips hidden rows instead of listing them, so two shown rows out of the list read "label=value,
// label=value", and "none" means that no row is shown.
std::string tourSuperRows(const ql::CharacterStatsPopup& popup) {
    std::string rows;
    for (const char* row : cs::kSuperRows) {
        if (popup.isRowShown(row)) {
            rows += (rows.empty() ? "" : ", ") + tourStatsRow(popup, row);
        }
    }
    return rows.empty() ? "none" : rows;
}

// Goes straight to the popup's handler instead of pressing the button itself. A missing button is
// ignored, so the texts read afterwards simply stay as they were.
void pressTour(ql::Popup& popup, ql::Button* button) {
    if (button != nullptr) {
        popup.onButtonPressed(*button);
    }
}

// Prefers the row named "archer" and otherwise takes the first row that is a character. Null is
// returned when the table is missing or holds no such row.
const ql::CharacterData* tourCharacter() {
    const ql::CharacterData* first = nullptr;
    const ql::DataTable* table = ql::DataTables::getTable(16);
    for (int i = 0; table != nullptr && i < table->rowCount(); ++i) {
        const auto* row = dynamic_cast<const ql::CharacterData*>(ql::DataTables::getRow(16, i));
        if (row != nullptr && row->isNamed("archer")) {
            return row;
        }
        // Keeps the earliest match: once set, later rows no longer replace it. A row that failed
        // the cast is null and leaves it unset.
        first = first != nullptr ? first : row;
    }
    return first;
}

} // namespace

void runHomeTourCharacterStats(ql::HomeMode& home, double seconds) {
    const ql::CharacterData* character = tourCharacter();
    const ql::PlayerState* player = home.logic().getPlayerState();
    ql::CharacterPopup* popup = openHomeTourPopup(ql::CharacterPopup::create(character, player));
    if (popup == nullptr) {
        printHomeTourLine(seconds, "character popup: not shown");
        return;
    }
    // Card 2 is pressed twice, to show the tooltip opening and then what a second press does to
    // it. Cards 3 and 1 follow without closing anything in between, so the line can tell whether
    // the super tooltip survives the opening of the character's.
    pressTour(*popup, popup->cardButton(2));
    const std::string attackOpen = tourTooltip(*popup, 2);
    pressTour(*popup, popup->cardButton(2));
    const std::string attackAgain = tourTooltip(*popup, 2);
    pressTour(*popup, popup->cardButton(3));
    const std::string superOpen = tourTooltip(*popup, 3);
    pressTour(*popup, popup->cardButton(1));
    printHomeTourLine(seconds,
                      "character popup of %s: name \"%s\", attack \"%s\", super \"%s\"; attack tooltip %s, pressed "
                      "again %s; super tooltip %s; character tooltip %s (super tooltip now %s)",
                      character->getNameString().c_str(), tourField(popup->getClip(), cs::kNameField).c_str(),
                      tourField(popup->getClip(), cs::kAttackNameField).c_str(),
                      tourField(popup->getClip(), cs::kSuperNameField).c_str(), attackOpen.c_str(),
                      attackAgain.c_str(), superOpen.c_str(), tourTooltip(*popup, 1).c_str(),
                      tourTooltip(*popup, 3).c_str());

    // A highlighted character: its mark on the character screen, the home's character badge counting it.
    const ql::HomeScreenHolder* holder = home.controller();
    // Without a holder or a home screen the badge is printed as -1, which keeps that case apart
    // from a badge of 0.
    const ql::HomeScreen* screen = holder != nullptr ? holder->homeScreen.get() : nullptr;
    const int screenKind = popup->kindValue();
    const bool markShown = popup->showsHighlight();
    const int badge = screen != nullptr ? screen->characterBadge : -1;
    // Captures by reference, so it has to be called while these locals exist. The popup's values
    // were read above and are not asked for again when it runs.
    const auto printHighlight = [&] {
        printHomeTourLine(seconds, "character screen of %s: kind %d, highlight %d, mark shown %s. home character badge %d",
                          character->getNameString().c_str(), screenKind, character->getHighlight(),
                          markShown ? "yes" : "no", badge);
    };

    pressTour(*popup, popup->statsButton());
    // The press returns nothing, so the new popup is looked up by its kind. Null means the button
    // was missing or did not open it.
    auto* stats = findHomeTourPopup<ql::CharacterStatsPopup>(ql::CharacterStatsPopup::kKind);
    if (stats == nullptr) {
        printHomeTourLine(seconds, "character stats: not opened by the stats button");
        printHighlight();
        return;
    }
    printHomeTourLine(seconds,
                      "character stats of %s: title %s, primary %s, attack \"%s\" rows %s, %s, extra %s; super \"%s\" "
                      "rows %s; badge %s",
                      character->getNameString().c_str(), tourStatsRow(*stats, cs::kTitleRow).c_str(),
                      tourStatsRow(*stats, cs::kPrimaryRow).c_str(),
                      tourField(stats->getClip(), cs::kAttackTitle).c_str(),
                      tourStatsRow(*stats, cs::kAttackRows[0]).c_str(), tourStatsRow(*stats, cs::kAttackRows[1]).c_str(),
                      tourStatsRow(*stats, cs::kAttackExtraRow).c_str(),
                      tourField(stats->getClip(), cs::kSuperTitle).c_str(), tourSuperRows(*stats).c_str(),
                      stats->badgeFrameName().isEmpty() ? "none" : stats->badgeFrameName().c_str());
    // Created but not opened, so it is held here and freed when the function returns, with no need
    // to close it.
    auto preview = ql::CharacterStatsPopup::create(ql::CharacterStatsPopup::kUpgradePreview, character, player);
    printHomeTourLine(seconds, "character stats preview: title %s, attack %s; super rows %s",
                      tourStatsRow(*preview, cs::kTitleRow).c_str(), tourStatsRow(*preview, cs::kAttackRows[0]).c_str(),
                      tourSuperRows(*preview).c_str());
    // The knight's super links a follow-up row (the recall it sends back).
    const auto* knight = dynamic_cast<const ql::CharacterData*>(ql::DataTables::findInTable(ql::String("knight"), 16, nullptr));
    // The line is left out when no stats popup could be created for this character.
    if (auto knightStats = ql::CharacterStatsPopup::create(0, knight, player)) {
        printHomeTourLine(seconds, "character stats of %s: super rows %s", knight->getNameString().c_str(),
                          tourSuperRows(*knightStats).c_str());
    }
    // What three upgrades add to the attack and super cards' first values, a twentieth of the value each.
    printHomeTourLine(seconds, "character stats upgrade steps of %s: attack %d, super %d after 3",
                      character->getNameString().c_str(), ql::upgradeStepValue(character, 2, 0, 4),
                      ql::upgradeStepValue(character, 3, 0, 4));
    // Printed on this path too, so the highlight line appears whether or not the stats popup
    // opened.
    printHighlight();
    // Closed in the reverse order of opening, the stats popup first and then the one it was opened
    // from.
    stats->close();
    popup->close();
}
