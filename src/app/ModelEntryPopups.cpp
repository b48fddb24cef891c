/*
 * Turns the home's entries into popups and commands. An entry gets here in two ways: the player
 * presses its list item, or the pending walk goes through the context's entries from the last to
 * the first. Both ways map the entry's type to a popup kind and build the popup through
 * createEntryPopup, which falls back to ModelEntryPopup. That popup sends at most one command for
 * its entry, when one of its buttons calls for it. The walker keeps the numbers it has dealt with,
 * so a later walk passes over them, while the keys of shown type 83 popups live in one string
 * shared by the whole process.
 */
#include "app/ModelEntryPopups.h"

#include <algorithm>
#include <string_view>

#include "app/GroupState.h"
#include "app/HomeMode.h"
#include "app/ScreenPopupMaker.h"
#include "app/HomeScreenActions.h"
#include "app/RewardViewMaker.h"
#include "ui/MovieClip.h"
#include "ui/PagedPanel.h"
#include "data/RewardEntry.h"
#include "home/Command.h"
#include "home/HomeCommands.h"
#include "home/HomeContext.h"
#include "home/HomeSettings.h"
#include "home/HomeEntry.h"
#include "home/WellKnownRows.h"
#include "ui/Button.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/PopupParts.h"
#include "ui/TextField.h"

namespace ql {

namespace {

// The home's default data rows: well-known rows A and B.
bool isDefaultDataRow(const void* row) {
    // The null test comes first, so a missing row never counts as a default one, whatever the
    // well-known lookups return.
    return row != nullptr && (row == wellKnownRow(WellKnownRow::kA) || row == wellKnownRow(WellKnownRow::kB));
}

// Held through a pointer so that setDefaultRowTest can swap it. The press of a type 90 item reads
// it.
bool (*g_defaultRowTest)(const void* row) = isDefaultDataRow;

// Answers an entry by its number with a code. Code 0 is the plain acknowledgement sent by a press
// or by the walk; popups send the codes that closeCode and actionCode give.
std::unique_ptr<Command> valueCommand(int32_t number, int32_t code) {
    return std::make_unique<ValueCommand>(number, code);
}

// Slot 0 takes the entry's number and slot 1 the flag, and swapping them would address another
// entry. The walk sends flag 1 for type 56 and flag 0 for types 86, 83, 58 and 66.
std::unique_ptr<Command> entryFlagCommand(int32_t number, int32_t flag) {
    auto command = std::make_unique<ResolveNoticeCommand>();
    command->setInt(0, number);
    command->setInt(1, flag);
    return command;
}

// The entry's first reward list (a field of the rewards kinds); null without one.
const RewardEntryList* firstRewards(const HomeEntry& entry) {
    // The first list in field order wins even when it is empty, so callers still have to test the
    // count before they use a record.
    for (int i = 0; i < entry.fieldCount(); ++i) {
        if (const RewardEntryList* list = entry.getRewards(i)) {
            return list;
        }
    }
    return nullptr;
}

// Type 57's show byte: its boolean field, after its text.
constexpr int kModelEntryShowByteField = 1;

// Same search as firstRewards, for a data row: the first field that holds one decides, and null
// means that no field does.
const GameData* firstRow(const HomeEntry& entry) {
    for (int i = 0; i < entry.fieldCount(); ++i) {
        if (const GameData* row = entry.getRow(i)) {
            return row;
        }
    }
    return nullptr;
}

} // namespace

// The popup kind for a pressed list item. With -1 the press opens nothing and sends the plain
// acknowledgement instead. The table differs from the walk's: type 76 leads to kind 61 only here,
// while types 70, 63, 75, 69 and 50 do so only in pendingEntryPopupKind.
int entryItemPopupKind(int32_t entryType) {
    switch (entryType) {
    case 83: return 45;
    case 79: return 52;
    case 78: return 55;
    case 80: return 51;
    case 77: return 57;
    case 68: return 93;
    case 67: return 94;
    case 65: return 98;
    case 61: return 109;
    case 53: return 136;
    case 85: return 43;
    case 76: return 61;
    case 74: return 74;
    case 51: return 146;
    default: return -1;
    }
}

// The popup kind for an unseen entry met by the walk. Here -1 does not mean that the entry is
// passed over: types such as 67, 61 and 53 have their own cases in the walk's switch, which runs
// after this lookup.
int pendingEntryPopupKind(int32_t entryType) {
    switch (entryType) {
    case 79: return 52;
    case 80: return 51;
    case 78: return 55;
    case 77: return 57;
    case 70: case 63: case 75: case 69: case 50: return 61;
    case 74: return 74;
    case 51: return 146;
    case 68: return 93;
    default: return -1;
    }
}

// Null covers both an entry without a reward list and one whose first list is empty. Later lists
// are not looked at, even if they hold records.
const RewardEntry* entryGrantRecord(const HomeEntry& entry) {
    const RewardEntryList* rewards = firstRewards(entry);
    return rewards != nullptr && rewards->count() > 0 ? rewards->at(0) : nullptr;
}

// True only for exactly one record whose value is 1. One record with value 3, or two records with
// value 1, both give false, and the walk then acknowledges a type 55 entry without a popup.
bool hasSingleGrant(const HomeEntry* entry) {
    if (entry == nullptr) {
        return false;
    }
    const RewardEntryList* rewards = firstRewards(*entry);
    const RewardEntry* grant = entryGrantRecord(*entry);
    return rewards != nullptr && rewards->count() == 1 && grant != nullptr && grant->value == 1;
}

// The string lives as long as the process, so a new walker still finds the keys an earlier one
// added. Callers get a reference and change the string in place.
String& shownEntryKeys() {
    static String keys;
    return keys;
}

// ---- ModelEntryPopup ----

namespace {

// The entry popups of kinds 51, 74, 93 and 148 are questions of the popups' shared parts; the others have no clip.
String modelEntryExportOf(int kind) {
    // An empty name is returned for the kinds that are not built from the shared parts. Their
    // popups take no question layout, because the building methods stop when there is no clip.
    if (kind != model_entries::kCountPopupKind && kind != model_entries::kSingleItemPopupKind &&
        kind != model_entries::kRewardCommandPopupKind && kind != model_entries::kDismissPopupKind &&
        kind != model_entries::kContentsPopupKind) {
        return String();
    }
    // Registration has to happen here: the constructor passes this name to its base class before
    // its own body runs, so the body would be too late.
    registerPopupParts();
    return String(kind == model_entries::kRewardCommandPopupKind ? popup_parts::kRewardQuestionExport
                                                                  : popup_parts::kQuestionExport);
}

// The display names of a reward list's entries, joined by commas.
String modelEntryRewardNames(const RewardEntryList* rewards) {
    String names;
    // The null test sits in the loop condition, so a missing list gives an empty string just as an
    // empty one does.
    for (int i = 0; rewards != nullptr && i < rewards->count(); ++i) {
        names = i == 0 ? rewardDisplayName(rewards->at(i)) : names + String(", ") + rewardDisplayName(rewards->at(i));
    }
    return names;
}

// The entry's plain numbers (its varint fields) in their order.
std::vector<int32_t> modelEntryNumbers(const HomeEntry& entry) {
    // Positions in the result count varint fields only and are not field indexes. Fields holding
    // 5, a text and 9 give {5, 9}, so the second number comes from field 2.
    std::vector<int32_t> numbers;
    for (int i = 0; i < entry.fieldCount(); ++i) {
        if (entry.fieldKind(i) == EntryField::kVarInt) {
            numbers.push_back(entry.getInt(i));
        }
    }
    return numbers;
}

// One line of the contents text: its key's text with the number in place of the count token.
String modelEntryContentsLine(const char* key, const char* fallback, int32_t number) {
    return popupPartsText(key, fallback).replace(String(model_entries::kCountToken), String::format("%d", number));
}

} // namespace

// Builds the lines in a fixed order: three counts, the needed level, then the fourth count.
// Numbers that are absent or not positive add no line, so with the fallback texts a list that
// starts 3, 0, 5 opens with "3 items" and then "5 gems". The result can be empty.
String contentsPopupText(const std::vector<int32_t>& numbers, int32_t playerLevel) {
    using namespace model_entries;
    String text;
    // The line break goes in only between two lines, so a skipped first count leaves no blank line
    // at the top.
    const auto append = [&text](const String& line) { text = text.isEmpty() ? line : text + String("\n") + line; };
    static constexpr const char* kCountKeys[3][2] = {{"TID_ENTRY_CONTENTS_COUNT1", "<COUNT> items"},
                                                     {"TID_ENTRY_CONTENTS_COUNT2", "<COUNT> coins"},
                                                     {"TID_ENTRY_CONTENTS_COUNT3", "<COUNT> gems"}};
    // The second bound lets an entry carry fewer than three numbers without a read past the end.
    for (size_t i = 0; i < 3 && i < numbers.size(); ++i) {
        if (numbers[i] > 0) {
            append(modelEntryContentsLine(kCountKeys[i][0], kCountKeys[i][1], numbers[i]));
        }
    }
    // The line appears only while the player is below the level. With a needed level of 8, level 7
    // gets it and level 8 does not.
    if (numbers.size() > kContentsLevelNumber && playerLevel < numbers[kContentsLevelNumber]) {
        append(modelEntryContentsLine("TID_ENTRY_CONTENTS_LEVEL", "Needs level <COUNT>", numbers[kContentsLevelNumber]));
    }
    // The stored number is one less than the number shown: 2 is shown as 3. The test is on the
    // stored number, so 0 gives no line at all instead of a line with 1.
    if (numbers.size() > kContentsFourthCountNumber && numbers[kContentsFourthCountNumber] > 0) {
        append(modelEntryContentsLine("TID_ENTRY_CONTENTS_COUNT4", "<COUNT> chests",
                                      numbers[kContentsFourthCountNumber] + 1));
    }
    return text;
}

// Copies the number, type and both flags out of the entry, and the button handlers use these
// copies. The seen flag is therefore the one the entry had when the popup was built: it picks the
// button label and later decides whether a command goes. An entry without text passes a name such
// as "entry.type68" to the base. Kinds outside the branches below get nothing beyond what the base
// class builds.
ModelEntryPopup::ModelEntryPopup(int kind, const HomeEntry& entry, HomeMode* home)
    : TextPopup(kind, entry.text != nullptr ? *entry.text : String::format("entry.type%d", entry.getType()),
                modelEntryExportOf(kind)),
      number_(entry.number), type_(entry.getType()), seen_(entry.flag), secondFlag_(entry.secondFlag), home_(home) {
    const String count = String::format("%d", entry.value);
    if (kind == model_entries::kCountPopupKind) {
        buildQuestion(popupPartsText("entry.count.title", "Count reached"),
                      popupPartsText("entry.count.message", "You have reached <COUNT>.").replace(String(model_entries::kCountToken), count),
                      seen_ ? popupPartsText("entry.count.button.again", "Again")
                            : popupPartsText("entry.count.button", "Collect"));
    } else if (kind == model_entries::kRewardCommandPopupKind) {
        // A seen entry gets the closing label, in step with actionCode, which gives no command for
        // it.
        buildQuestion(popupPartsText("entry.reward.title", "Reward"),
                      popupPartsText("entry.reward.message", "Your reward is waiting."),
                      seen_ ? popupPartsText("entry.reward.button.done", "Close")
                            : popupPartsText("entry.reward.button", "Claim"));
        showRewardParts(entry);
    } else if (kind == model_entries::kDismissPopupKind) {
        // The entry's two numbers share the message (the part has one message field); its button has id 0,
        // and with the entry's second flag set there is no button: its instance is hidden.
        buildQuestion(popupPartsText("entry.dismiss.title", "Progress"),
                      popupPartsText("entry.dismiss.message", "<FIRST> / <SECOND>")
                          .replace(String(model_entries::kFirstNumberToken), String::format("%d", entry.getInt(0)))
                          .replace(String(model_entries::kSecondNumberToken), String::format("%d", entry.getInt(1))),
                      popupPartsText("entry.dismiss.button", "OK"), model_entries::kDismissButtonId, !secondFlag_);
    } else if (kind == model_entries::kContentsPopupKind) {
        buildContentsQuestion(entry);
    } else if (kind == model_entries::kSingleItemPopupKind) {
        // Reads field 0 directly instead of searching for the first list. If that field holds no
        // list, the names are empty and the token simply vanishes from the texts.
        const String names = modelEntryRewardNames(entry.getRewards(0));
        const String token(model_entries::kRewardToken);
        buildQuestion(popupPartsText("entry.item.title", "<REWARD>").replace(token, names),
                      popupPartsText("entry.item.message", "You received <REWARD>.").replace(token, names),
                      popupPartsText("entry.item.button", "OK"));
    }
}

// The popup owns the reward view, while the clip part was handed only a raw pointer to it.
// Detaching it here keeps the part from holding a pointer to a freed object.
ModelEntryPopup::~ModelEntryPopup() {
    if (rewardView_ != nullptr && rewardView_->getParent() != nullptr) {
        rewardView_->getParent()->removeChild(rewardView_.get());
    }
}

// Fills the reward part and the progress marker of the clip. Each named child is looked up and may
// be absent, in which case its piece is left out and the rest is still filled.
void ModelEntryPopup::showRewardParts(const HomeEntry& entry) {
    MovieClip* clip = getClip();
    if (clip == nullptr) {
        return;
    }
    // The entry's first two numbers are the counts: how far the player is and how far the reward asks.
    const std::vector<int32_t> numbers = modelEntryNumbers(entry);
    // A missing number counts as 0. An entry with no numbers thus has 0 reached of 0 needed, which
    // the status below treats as done.
    const int32_t reached = numbers.size() > 0 ? numbers[0] : 0;
    const int32_t needed = numbers.size() > 1 ? numbers[1] : 0;
    // The marker shows the larger count: 3 of 10 shows 10, and 12 of 10 shows 12.
    const int32_t larger = std::max(reached, needed);
    const RewardEntry* reward = nullptr;
    // Looks for a single-reward field, not a reward list, and stops at the first one found.
    for (int i = 0; i < entry.fieldCount() && reward == nullptr; ++i) {
        reward = entry.getReward(i);
    }
    auto* part = dynamic_cast<MovieClip*>(clip->getChildByName(popup_parts::kRewardPart));
    if (part != nullptr && reward != nullptr) {
        // The view is made from the popup's own copy of the record, so it does not depend on how
        // long the entry lives.
        rewardCopy_ = std::make_unique<RewardEntry>(*reward);
        // The mode counts from 1 and the label table from 0. The frame is chosen before the
        // placeholder is looked up, so that the lookup runs on the frame the view will appear in.
        part->gotoAndStopAtLabel(popup_parts::kRewardPartModeLabels[model_entries::kRewardPartMode - 1]);
        rewardView_ = makeRewardEntryView(*rewardCopy_, model_entries::kRewardViewLayout);
        DisplayObject* placeholder = part->getChildByName(popup_parts::kRewardPlaceholder);
        // The placeholder only lends its position and is then hidden. Without one the view is
        // still added, at the position it was made with.
        if (rewardView_ != nullptr && placeholder != nullptr) {
            rewardView_->setPosition(placeholder->getX(), placeholder->getY());
            placeholder->setVisible(false);
        }
        if (rewardView_ != nullptr) {
            part->addChild(rewardView_.get());
        }
    } else if (part != nullptr) {
        part->setVisible(false); // nothing to show in it
    }
    auto* marker = dynamic_cast<MovieClip*>(clip->getChildByName(popup_parts::kRewardMarkerPart));
    if (marker == nullptr) {
        return;
    }
    if (auto* text = dynamic_cast<TextField*>(marker->getChildByName(popup_parts::kRewardMarkerText))) {
        text->setText(modelEntryContentsLine("TID_ENTRY_REWARD_MARKER", "<COUNT>", larger));
    }
    if (auto* status = dynamic_cast<MovieClip*>(marker->getChildByName(popup_parts::kRewardStatus))) {
        // Reaching the needed count exactly is already done. The same index picks the status frame
        // and the field on it, 0 for done and 1 for not, so the two must keep the same order.
        const bool done = reached >= needed;
        status->gotoAndStop(done ? 0 : 1);
        const char* field = popup_parts::kRewardStatusFields[done ? 0 : 1];
        if (auto* shown = dynamic_cast<TextField*>(status->getChildByName(field))) {
            shown->setText(done ? popupPartsText("TID_ENTRY_REWARD_REACHED", "Reached")
                                : popupPartsText("TID_ENTRY_REWARD_LEFT", "Not yet reached"));
        }
    }
}

// Makes the shared question clip ready for one button by hiding the cancel and info parts. It
// returns false when the popup has no clip, and the callers must then stop, since they use the
// clip without testing it again.
bool prepareOneButtonQuestion(Popup& popup, bool keepInfoPart) {
    MovieClip* clip = popup.getClip();
    if (clip == nullptr) {
        return false;
    }
    centrePopupOfParts(popup);
    for (const char* unused : {"cancel_btn", "info_btn"}) {
        DisplayObject* part = clip->getChildByName(unused);
        // The comparison goes through string_view because comparing two char pointers would test
        // their addresses and not the text.
        if (part != nullptr && !(keepInfoPart && std::string_view(unused) == "info_btn")) {
            part->setVisible(false);
        }
    }
    return true;
}

// Title and message are set only if their fields exist in the clip. The button is looked up by its
// instance name, and buttonId is what onActionButton later receives for it.
void ModelEntryPopup::buildQuestion(const String& title, const String& message, const String& label, int buttonId,
                                    bool withButton) {
    if (!prepareOneButtonQuestion(*this)) {
        return;
    }
    // Without a button no id is registered and action_ is not set here; the clip's instance is
    // only hidden.
    if (withButton) {
        action_ = addButtonWithId("ok_btn", buttonId);
        setPopupButtonLabel(action_, "ok_label", label);
    } else if (DisplayObject* part = getClip()->getChildByName("ok_btn")) {
        part->setVisible(false);
    }
    if (TextField* field = findPopupField(*this, "title")) {
        field->setText(title);
    }
    if (TextField* field = findPopupField(*this, "message")) {
        field->setText(message);
        field->restoreFontSize();
    }
}

// Uses the info part as a mark instead of hiding it with the other unused parts, which is why it
// is prepared with keepInfoPart set.
void ModelEntryPopup::buildContentsQuestion(const HomeEntry& entry) {
    if (!prepareOneButtonQuestion(*this, true)) {
        return;
    }
    const HomeContext* context = home_ != nullptr ? home_->context() : nullptr;
    // The lookup uses the entry's value, not its number. Without a home or a context nothing is
    // found, and the mark is hidden just as for an item that is not done.
    const ProgressItem* progress = context != nullptr ? context->findEntry(entry.value) : nullptr;
    if (DisplayObject* mark = getClip()->getChildByName("info_btn")) {
        mark->setVisible(progress != nullptr && progress->done);
    }
    // Its first button (id 0) names the entry's value.
    action_ = addButtonWithId("ok_btn", model_entries::kContentsButtonId);
    setPopupButtonLabel(action_, "ok_label",
                        modelEntryContentsLine("TID_ENTRY_CONTENTS_BUTTON", "Open (<COUNT>)", entry.value));
    Button* later = addButtonWithId("cancel_btn", 1);
    setPopupButtonLabel(later, "cancel_label", popupPartsText("entry.level.later", "Later"));
    // The entry's contents, line by line, under its text (the player's level for the needed-level line).
    if (TextField* field = findPopupField(*this, "title")) {
        field->setText(entry.text != nullptr && !entry.text->isEmpty()
                           ? *entry.text
                           : popupPartsText("TID_ENTRY_CONTENTS_TITLE", "Contents"));
    }
    if (TextField* field = findPopupField(*this, "message")) {
        // Without a home the level counts as 1, so the needed-level line appears for a needed
        // level of 2 or more.
        const int32_t level = home_ != nullptr ? home_->logic().getLevelFromPoints() : 1;
        field->setText(contentsPopupText(modelEntryNumbers(entry), level));
        field->restoreFontSize();
    }
}

// The code equals the one actionCode gives for the same kind and type, and acknowledge lets only
// the first of the two through.
int ModelEntryPopup::closeCode() const {
    return getKind() == 61 && type_ == 50 ? 29 : -1;
}

// Gives the code to send for a button, or -1 when the button just closes the popup. The type is
// tested as well as the kind because one kind can serve several types: kind 61 gives 29 for type
// 50 and 18 for type 69, but nothing for type 70.
int ModelEntryPopup::actionCode(int id) const {
    switch (getKind()) {
    case 61: return type_ == 50 ? 29 : type_ == 69 ? 18 : -1;
    case 51: return type_ == 80 ? 14 : -1;
    case 43: return type_ == 85 ? 12 : -1;
    case 148: return type_ == 55 && !seen_ ? 0 : -1;
    // The reward popup's command goes once: an entry already marked done sends nothing.
    case 93: return type_ == 68 && !seen_ ? 19 : -1;
    // The dismissing popup sends its command for its first button only.
    case 74: return type_ == 74 && id == 0 ? 17 : -1;
    default: return -1;
    }
}

// For kinds 51, 57 and 93 the back button counts as a press of the button with id 0, command
// included, so an unseen type 68 entry in kind 93 still sends 19. Passing null is fine because
// onActionButton ignores its button. Kind 148 swallows the press and stays open.
void ModelEntryPopup::onBackButton(Button& button) {
    switch (getKind()) {
    case 51:
    case 57:
    case 93: onActionButton(nullptr, 0); return;
    case 148: return;
    default: TextPopup::onBackButton(button); return;
    }
}

// The listed kinds stay open on an outside tap. Kind 74 depends on the second flag because that
// flag also hides its button: with the flag set the tap has to close the popup, and without it the
// button is there to be used.
bool ModelEntryPopup::closesOnOutsideTap() const {
    switch (getKind()) {
    case 43:
    case 51:
    case 57:
    case 61:
    case 93:
    case 148: return false;
    // Kind 74 answers the entry's second flag.
    case 74: return secondFlag_;
    default: return TextPopup::closesOnOutsideTap();
    }
}

// Sends one command at most in the popup's life. A negative code or a missing home leaves the
// popup unacknowledged, so a later call with a real code can still go out.
void ModelEntryPopup::acknowledge(int code) {
    if (code < 0 || acknowledged_ || home_ == nullptr) {
        return;
    }
    // Set before the command is handed over, so a call that comes back here while the command is
    // being added cannot send a second one.
    acknowledged_ = true;
    home_->addCommand(valueCommand(number_, code));
}

// Sends the closing code if there is one; this handler does not close the popup itself.
void ModelEntryPopup::onCloseButton(Button& /*button*/) {
    acknowledge(closeCode());
}

// The code is worked out before anything closes. Both orders of closing and acknowledging occur
// here, and they are tied to the kind.
void ModelEntryPopup::onActionButton(Button* /*button*/, int id) {
    const int code = actionCode(id);
    if (getKind() == 148) {
        // The single item is acknowledged before the popup goes.
        acknowledge(code);
        close();
        return;
    }
    // Members are still read after close(), so the popup has to stay alive until this handler
    // returns.
    close();
    acknowledge(code);
    // Runs after the command has been handed to the home, and only when there was a code for the
    // entry.
    if (getKind() == 51 && code >= 0 && home_ != nullptr) {
        home_->refreshHomeScreen(1, nullptr); // the list shows the entry gone
    }
}

// Picks the action by the button's name. A known name ends the handling even when its conditions
// fail and nothing happens; only unknown names go on to the base class.
void EntryCollectingPopup::onButtonPressed(Button& button) {
    const String& name = button.getName();
    PopupManager* popups = PopupManager::findInstance();
    if (name == kListButton) {
        if (pending_) {
            requestPendingList(0);
        }
        return;
    }
    if (name == kSocialButton) {
        // The panel opens only for a player in a group, when no panel of that kind is open yet and
        // the kind is registered, because the registry has to make it.
        if (popups != nullptr && GroupState::getInstance().isInGroup() &&
            popups->findPopupByType(kSocialPanelKind) == nullptr && PopupKindRegistry::instance().isRegistered(kSocialPanelKind)) {
            popups->showPopup(PopupKindRegistry::instance().create(kSocialPanelKind));
        }
        return;
    }
    if (name == kHelpButton) {
        if (popups != nullptr && PopupKindRegistry::instance().isRegistered(kHelpPopupKind)) {
            popups->showPopup(PopupKindRegistry::instance().create(kHelpPopupKind), false, true);
        }
        return;
    }
    for (int i = 0; i < 2; ++i) {
        // The position of the name in the table is the tab's index, so the table's order must
        // follow that of the tabs.
        if (name == kTabButtons[i]) {
            setTab(i);
            return;
        }
    }
    Popup::onButtonPressed(button);
}

// A number already listed is ignored. New ones go to the end, so the index of the shown entry
// keeps pointing at the same entry.
void EntryCollectingPopup::addEntry(int32_t number) {
    if (std::find(entries_.begin(), entries_.end(), number) == entries_.end()) {
        entries_.push_back(number);
    }
}

// Moves to the next entry, or returns false and leaves the index alone at the last one. With three
// entries, index 1 moves to 2 and the next call returns false.
bool EntryCollectingPopup::advance() {
    if (shown_ + 1 >= entryCount()) {
        return false;
    }
    ++shown_;
    return true;
}

int32_t EntryCollectingPopup::shownEntry() const {
    return entryAt(shown_);
}

// The item is found by its name, made of the prefix and the entry's number, not its index. Null is
// returned when the index is outside the list.
DisplayObject* EntryCollectingPopup::shownItem() {
    if (shown_ < 0 || shown_ >= entryCount()) {
        return nullptr;
    }
    const String name = String(kItemPrefix) + String::format("%d", entryAt(shown_));
    return getChildByName(name.c_str());
}

// Falls back to the popup itself, so callers get a target even when the named child is absent.
DisplayObject* EntryCollectingPopup::flyingTarget() {
    DisplayObject* target = getChildByName(kTargetName);
    return target != nullptr ? target : this;
}

namespace {
// The paged detail panel of an entry: its first page shows the entry's detail (its text, else the names of
// its first reward list) in a text field made when the page is first asked for.
std::unique_ptr<Popup> modelEntryDetailPanel(int kind, const HomeEntry& entry) {
    // The detail is worked out now and captured by value below, so a page made later does not read
    // the entry.
    const String detail = entry.text != nullptr && !entry.text->isEmpty() ? *entry.text
                                                                          : modelEntryRewardNames(firstRewards(entry));
    PageController controller(
        [detail](int) -> std::unique_ptr<DisplayObject> {
            auto field = std::make_unique<TextField>();
            field->setText(detail);
            return field;
        },
        entry.number);
    auto panel = std::make_unique<PagedPanel>(kind, std::move(controller));
    panel->setCurrentPage(0);
    panel->selectPage(0);
    return panel;
}
} // namespace

// Tries the makers in order and returns the first popup it gets: the detail panel for types 61 and
// 53, the screens' own maker, the reward notice, the registry, and last ModelEntryPopup. A maker
// that returns null just passes the request on, so the result is never null. Moving a step changes
// which class wins for a kind that several of them can make.
std::unique_ptr<Popup> createEntryPopup(int kind, const HomeEntry& entry, HomeMode* home) {
    if ((kind == paged_panel::kDetailKind && entry.getType() == 61) ||
        (kind == paged_panel::kRewardsKind && entry.getType() == 53)) {
        return modelEntryDetailPanel(kind, entry);
    }
    // The screens' maker may be unset, hence the test. As it stands before the registry, it can
    // replace a registered kind by a popup that knows the entry.
    if (const ScreenPopupMaker& screens = screenPopupMaker(); screens.entryPopup) {
        if (std::unique_ptr<Popup> popup = screens.entryPopup(kind, entry, home)) {
            return popup;
        }
    }
    // The type is tested too: another type that asks for this kind goes on to the registry and the
    // fallback.
    if (kind == RewardNoticePopup::kKind && entry.getType() == 51) {
        return std::make_unique<RewardNoticePopup>(entry, home);
    }
    const PopupKindRegistry& registry = PopupKindRegistry::instance();
    if (registry.canCreate(kind)) { // not a shared kind, nor one whose class needs the entry
        if (std::unique_ptr<Popup> popup = registry.create(kind)) {
            return popup;
        }
    }
    // The last resort takes whatever kind is left; a kind without a question layout becomes a
    // plain text popup.
    return std::make_unique<ModelEntryPopup>(kind, entry, home);
}

// ---- ModelEntryItem ----

ModelEntryItem::ModelEntryItem(HomeEntry& entry, ModelEntryOwner* owner, HomeMode* home)
    : entry_(entry), owner_(owner), home_(home), open_(std::make_unique<Button>()) {
    // The item listens to its own button and owns it, while the child list gets only a raw
    // pointer.
    open_->setListener(this);
    addChild(open_.get());
}

ModelEntryItem::~ModelEntryItem() {
    // The button leaves the child list before its owner frees it, so that the list keeps no
    // dangling pointer.
    if (open_ != nullptr) {
        removeChild(open_.get());
    }
}

// The test is shared by all items. Passing null keeps type 90 entries from being reported to the
// owner, though their command still goes.
void ModelEntryItem::setDefaultRowTest(bool (*test)(const void* row)) { g_defaultRowTest = test; }

// A press ends in one of two ways: a type with a popup kind opens its popup and returns, and the
// others send code 0, after telling the owner for types 90 and 71.
void ModelEntryItem::onButtonPressed(Button& button) {
    if (&button != open_.get()) {
        return;
    }
    closeHomeOverlays(home_, false); // every press tells the home first
    const int32_t type = entry_.getType();
    const int32_t number = entry_.number;
    static constexpr int32_t kMarkFirst[] = {79, 78, 80, 77, 68, 67, 65, 61, 53};
    // Marking comes before the popup is built, because the popup copies the entry's flag in its
    // constructor. Types 83, 85, 76, 74 and 51 also open popups but are not marked here.
    if (owner_ != nullptr && !entry_.flag && std::find(std::begin(kMarkFirst), std::end(kMarkFirst), type) != std::end(kMarkFirst)) {
        owner_->markEntrySeen(entry_);
    }
    const int kind = entryItemPopupKind(type);
    if (kind >= 0) {
        PopupManager* popups = getPopupManager();
        const bool force = type != 61 && type != 53;
        // The flag is read before the popup is shown, so the test for type 83 below uses its state
        // before anything the popup may change.
        const bool seen = entry_.flag;
        if (popups != nullptr) {
            popups->showPopup(createEntryPopup(kind, entry_, home_), true, force, false);
        }
        // Only an unseen type 83 entry is acknowledged on opening, and this happens even when
        // there is no popup manager to show it.
        if (type == 83 && !seen && home_ != nullptr) {
            home_->addCommand(valueCommand(number, 0));
        }
        return;
    }
    if (type == 90) {
        const GameData* row = firstRow(entry_);
        // A row that fails the test keeps the owner out of it, but the command below is sent all
        // the same.
        if (owner_ != nullptr && row != nullptr && g_defaultRowTest != nullptr && g_defaultRowTest(row)) {
            owner_->onEntryNotified(entry_);
        }
    } else if (type == 71 && owner_ != nullptr) {
        owner_->onEntryNotified(entry_);
    }
    if (home_ != nullptr) {
        home_->addCommand(valueCommand(number, 0));
    }
}

// ---- the pending walk ----

bool ModelPopupWalker::isHandled(int32_t number) const {
    return std::find(handled_.begin(), handled_.end(), number) != handled_.end();
}

// Each number is kept once. Handled entries stay handled for the life of this walker.
void ModelPopupWalker::markHandled(int32_t number) {
    if (!isHandled(number)) {
        handled_.push_back(number);
    }
}

// The number is marked before the command is queued, so a refused command is not tried again by
// this walker. Only queued commands are counted.
bool ModelPopupWalker::send(HomeMode& home, std::unique_ptr<Command> command, int32_t number) {
    markHandled(number);
    const bool queued = home.addCommand(std::move(command));
    commandsSent += queued ? 1 : 0;
    return queued;
}

// Goes through the entries from the last to the first and returns how many commands and popups
// this call added. In the loop, "break" ends the walk with this entry and "continue" goes on to
// the one before it. An entry skipped without being marked handled gets another chance in a later
// walk.
int ModelPopupWalker::showNextModelPopup(HomeMode& home) {
    const HomeContext* context = home.context();
    PopupManager* popups = PopupManager::findInstance();
    if (context == nullptr || popups == nullptr) {
        return 0;
    }
    const int before = commandsSent + popupsShown;
    // The entries are copied out first: a command or popup may change the list.
    std::vector<HomeEntry*> pending;
    // Only pointers are copied, so the list may change during the walk but the entries themselves
    // have to stay alive.
    pending.reserve(context->getEntries().size());
    for (const std::unique_ptr<HomeEntry>& entry : context->getEntries()) {
        pending.push_back(entry.get());
    }
    std::unique_ptr<Popup> chosen;
    // The index runs from the size down to 1 and is used less one, because an unsigned index
    // cannot go below 0 to end the loop.
    for (size_t i = pending.size(); i > 0 && chosen == nullptr; --i) {
        HomeEntry& entry = *pending[i - 1];
        const int32_t type = entry.getType();
        const int32_t number = entry.number;
        if (isHandled(number)) {
            continue;
        }
        // Looked up again for each entry, because an entry handled earlier in this walk may have
        // put a new popup on top. A type the top popup does not accept stays unhandled.
        const Popup* top = popups->getTopPopup();
        if (top != nullptr && !top->acceptsItemKind(type)) {
            continue;
        }
        if (type == 86) {
            ++hookRuns;
            send(home, entryFlagCommand(number, 0), number);
            break;
        }
        if (type == 56) {
            // Without an item under the context's largest entry number the entry is left unhandled
            // and the walk goes on.
            if (context->findEntry(context->getMaxEntryNumber()) != nullptr) {
                send(home, entryFlagCommand(number, 1), number);
                break;
            }
            continue;
        }
        if (type == 94) {
            // The entry's kind field (its only field) and the screen's state must both be 2.
            if (entry.getInt(0) == 2 && screenState == 2) {
                // Reset as soon as it is used, so another type 94 entry has to wait until the
                // state is 2 again.
                screenState = 0;
                send(home, valueCommand(number, 8), number);
                break;
            }
            continue;
        }
        if (type == 83) {
            if (home.player() == nullptr || !entry.hasTextPair()) {
                continue;
            }
            // A positive value gives the popup a key, and each key is shown once. An entry whose
            // key is already listed is marked handled without a popup or a command, and the walk
            // goes on.
            if (entry.value > 0) {
                const String key = String::format(model_entries::kShownKeyFormat, entry.value);
                String& keys = shownEntryKeys();
                const String sep(model_entries::kShownKeySeparator);
                // A whole key of the list, not a part of a longer one ("k1" is not in "k12").
                if ((sep + keys + sep).indexOf(sep + key + sep) >= 0) {
                    markHandled(number);
                    continue;
                }
                keys = keys.isEmpty() ? key : keys + String(model_entries::kShownKeySeparator) + key;
                // Also set for keyed popups, so a later type 83 entry with no positive value sends
                // its command without opening a popup.
                shownFlag = true;
                markHandled(number);
                popupsShown += popups->showPopup(createEntryPopup(45, entry, &home), true, true, false) ? 1 : 0;
                break;
            }
            // Without a positive value the popup opens only if this flag is still clear, but the
            // command goes in either case.
            if (!shownFlag) {
                shownFlag = true;
                markHandled(number);
                popupsShown += popups->showPopup(createEntryPopup(45, entry, &home), true, true, false) ? 1 : 0;
            }
            send(home, entryFlagCommand(number, 0), number);
            break;
        }
        // Placed after types 86, 56, 94 and 83 on purpose of order: those branches act on seen
        // entries too, and moving this test up would stop them.
        if (entry.flag) {
            continue; // the remaining types act on unseen entries only
        }
        if (const int kind = pendingEntryPopupKind(type); kind >= 0) {
            // Only built here; it is shown after the loop. The entry counts as handled even if the
            // manager then refuses the popup.
            chosen = createEntryPopup(kind, entry, &home);
            markHandled(number);
            break;
        }
        switch (type) {
        case 55: {
            if (!hasSingleGrant(&entry)) {
                send(home, valueCommand(number, 0), number);
                continue; // an acknowledgement without a popup lets the walk go on
            }
            // While such a popup is open the entry is left unhandled, so it gets its own popup in
            // a later walk.
            if (popups->findPopupByType(model_entries::kSingleItemPopupKind) != nullptr) {
                continue;
            }
            chosen = createEntryPopup(model_entries::kSingleItemPopupKind, entry, &home);
            markHandled(number);
            break;
        }
        case 67:
            // Shown at once instead of through "chosen", since a chosen popup would end the loop.
            // One walk can therefore show several popups.
            markHandled(number);
            popupsShown += popups->showPopup(createEntryPopup(94, entry, &home), true, true, false) ? 1 : 0;
            continue; // the walk goes on
        case 61:
        case 53: {
            // Type 61 needs a text and type 53 a first reward list with something in it. Without
            // that there would be nothing to put on the panel's page, so a command with the
            // missing-detail code goes instead.
            const bool detail = type == 61 ? entry.text != nullptr && !entry.text->isEmpty()
                                           : firstRewards(entry) != nullptr && !firstRewards(entry)->isEmpty();
            if (detail) {
                markHandled(number);
                popupsShown += popups->showPopup(createEntryPopup(type == 61 ? 109 : 136, entry, &home), true,
                                                 false, false) ? 1 : 0;
                break;
            }
            send(home, valueCommand(number, model_entries::kMissingDetailCode), number);
            continue; // no popup: the walk goes on
        }
        case 62: case 60: case 59: case 54:
            // These types are handed to a collecting popup that is already open. Without one they
            // stay unhandled, and a walk made after it opens picks them up. Neither case adds to
            // the returned count.
            if (auto* collector = queryPopupInterface<EntryCollectingPopup>(
                    popups->findPopupByType(model_entries::kCollectorPopupKind))) {
                collector->addEntry(number);
                markHandled(number);
            }
            continue;
        case 58:
            markHandled(number);
            // The command follows even if the manager refuses the popup, because the result only
            // feeds the count.
            popupsShown += popups->showPopup(createEntryPopup(116, entry, &home), true, true, false) ? 1 : 0;
            send(home, entryFlagCommand(number, 0), number);
            break;
        case 57:
            if (entry.getInt(kModelEntryShowByteField) == 0) {
                continue; // its show byte is clear
            }
            markHandled(number);
            popupsShown += popups->showPopup(createEntryPopup(119, entry, &home), true, true, false) ? 1 : 0;
            send(home, valueCommand(number, model_entries::kShowTestCode), number);
            break;
        case 66:
            // An entry without text is passed over and not marked, so no command goes for it.
            if (entry.text == nullptr || entry.text->isEmpty()) {
                continue;
            }
            popups->showFloatingText(*entry.text, PopupManager::kWhite, 0.0f);
            // Floating texts have their own counter and are not part of the returned sum; this
            // entry shows up there through its command.
            ++floatingTexts;
            send(home, entryFlagCommand(number, 0), number);
            break;
        default:
            continue;
        }
        // Reached only by the cases that left the switch with "break"; the "continue" cases have
        // already gone on to the next entry.
        break;
    }
    if (chosen != nullptr) {
        popupsShown += popups->showPopup(std::move(chosen), true, true, false) ? 1 : 0;
    }
    // The difference covers this call alone. A type 67 popup followed by a type 58 entry, with
    // everything accepted, gives two popups and one command, so 3.
    return commandsSent + popupsShown - before;
}

} // namespace ql
