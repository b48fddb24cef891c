/*
 * Shows the running home's entries as a two-tab list popup, with a count of unseen entries on each
 * tab. The tab number doubles as the filter number, so the rows and the badges both go through
 * entryPassesFilter. Choosing a tab releases the old rows, which sends a seen command for each
 * unseen entry among them, then builds the new rows and refreshes both tabs. Rows remember an
 * entry's number and look the entry up again when needed. The list layout holds plain pointers to
 * rows that the page owns, so it is emptied before they are destroyed.
 */
#include "screens/cards/EntryListPage.h"

#include "app/HomeMode.h"
#include "app/HomeScreenHolder.h"
#include "app/HomeShortcuts.h"
#include "core/LocalizedText.h"
#include "home/HomeCommands.h"
#include "home/HomeContext.h"
#include "home/HomeEntry.h"
#include "home/HomeLogic.h"
#include "screens/cards/CardPageClips.h"
#include "screens/home/HomeButtonRules.h"
#include "ui/ListLayout.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/PopupManager.h"
#include "ui/TextField.h"

namespace ql {

bool entryPassesFilter(int filter, const HomeEntry& entry, const HomeLogic* logic) {
    const int32_t kind = entry.extra;
    const int32_t code = entry.getType();
    switch (filter) {
    case 0:
        return kind == 0;
    case 1:
        // Kind 7 passes by code: 53 and 61 are listed, 60 is not.
        if (kind == 7) {
            return code == 53 || code == 61;
        }
        if (kind == 5) {
            // Only code 67 depends on the configuration value; other codes of kind 5 pass without
            // it.
            return code != 67 || homeConfigValue(logic, entry_list::kKind5CodeConfigValue) == 1;
        }
        return kind == 8 || kind == 1;
    default:
        return false;
    }
}

// The pointers belong to the context's entries, so use them at once and don't keep them. A null
// logic or context gives an empty list.
std::vector<HomeEntry*> collectContextEntries(int filter, const HomeLogic* logic) {
    std::vector<HomeEntry*> out;
    const HomeContext* context = logic != nullptr ? logic->getHomeContext() : nullptr;
    if (context == nullptr) {
        return out;
    }
    for (const auto& entry : context->entries) {
        if (entry != nullptr && entryPassesFilter(filter, *entry, logic)) {
            out.push_back(entry.get());
        }
    }
    return out;
}

bool entryIsUnseen(const HomeEntry& entry) {
    const int32_t type = entry.getType();
    // Type 85 counts only while its value is 1: with value 0 it is not unseen, even when its flag
    // is clear.
    const bool asks = type == 57 || type == 81 || type == 82 || (type == 85 && entry.value == 1);
    return asks && !entry.flag;
}

int countUnseenEntries(int filter, const HomeLogic* logic) {
    // This switch silences the count alone; markEntrySeen doesn't consult it.
    if (homeConfigValue(logic, entry_list::kNoBadgesConfigValue) == 1) {
        return 0;
    }
    int count = 0;
    for (const HomeEntry* entry : collectContextEntries(filter, logic)) {
        count += entryIsUnseen(*entry) ? 1 : 0;
    }
    return count;
}

bool markEntrySeen(const HomeEntry& entry) {
    if (!entryIsUnseen(entry)) {
        return false;
    }
    HomeMode* home = runningHomeMode();
    if (home == nullptr) {
        return false;
    }
    // The entry isn't changed here; the command carries its number. True means that a command was
    // handed over.
    home->addCommand(std::make_unique<ValueCommand>(entry.number, 0));
    return true;
}

// Keeps the entry's number rather than its address, so a row can outlive its entry.
EntryListRow::EntryListRow(EntryListPage& page, const HomeEntry& entry) : page_(page), entryNumber_(entry.number) {
    registerCardPageClips();
    std::unique_ptr<MovieClip> clip = instantiatePanelPart(String(entry_list::kClipFile), String(entry_list::kRowExport));
    if (clip != nullptr) {
        if (TextField* title = clip->findTextField(entry_list::kRowTitle)) {
            title->setText(String::format(entry_list::kRowFormat, entry.number, entry.getType()));
        }
        // The title is set first because the clip's ownership passes on here.
        setup(std::move(clip));
    }
}

// Null once the context has no entry of this number, so callers must test the result.
HomeEntry* EntryListRow::entry() const {
    const HomeLogic* logic = page_.logic();
    const HomeContext* context = logic != nullptr ? logic->getHomeContext() : nullptr;
    return context != nullptr ? context->findHomeEntry(entryNumber_) : nullptr;
}

namespace {

// Runs while the base class's arguments are evaluated, so the clips are registered before the base
// constructor gets the file name.
String entryListClipFile() {
    registerCardPageClips();
    return String(entry_list::kClipFile);
}

} // namespace

EntryListPage::EntryListPage(const HomeLogic* logic, int tab)
    : HomeEventPopup(kKind, entryListClipFile(), String(entry_list::kExport), PanelLook()), logic_(logic),
      filter_(tab), current_(tab) {
    namespace e = entry_list;
    MovieClip* clip = getClip();
    // Leaving here keeps list_ null, which is why the later methods test it.
    if (clip == nullptr) {
        return; // the clip is missing (reported by its load): an empty popup
    }
    // The home shows the page where it stands (not centred): the page puts itself at the middle of the
    // usable screen, and its clip, drawn from its top edge down, rises by half the usable height to the
    // screen's top.
    float width = 0.0f;
    float height = 0.0f;
    PopupManager::usableScreen(width, height);
    setPositionRounded(width * 0.5f, height * 0.5f);
    clip->setY(-usableScreenHeight() * 0.5f);
    for (const char* name : e::kHiddenChildren) {
        clip->setChildVisible(name, false);
    }
    // The clip's close button is the popup's close button: its tap and the back key close the popup.
    closeButton_ = addLabelledButton(Panel::kCloseNames[0], String());
    for (int i = 0; i < 2; ++i) {
        tabs_[i] = addButtonWithCallback(e::kTabButtons[i], [this, i] { selectTab(i); });
    }
    refreshTab(0);
    refreshTab(1);
    list_ = ListLayout::create(*clip, ListLayout::kVertical, ListLayout::kFitExtraHeight, 1);
    refresh(false);
}

// Without a running home the logic is null and the page opens with no rows.
std::unique_ptr<EntryListPage> createEntryListPage(int tab) {
    HomeMode* home = runningHomeMode();
    return std::make_unique<EntryListPage>(home != nullptr ? &home->logic() : nullptr, tab);
}

void EntryListPage::refreshTab(int tab) {
    namespace e = entry_list;
    auto* button = dynamic_cast<GameButton*>(tabButton(tab));
    MovieClip* clip = button != nullptr ? button->clip() : nullptr;
    if (clip == nullptr) {
        return;
    }
    if (MovieClip* marker = clip->findMovieClip(e::kTabMarker)) {
        marker->gotoAndStop(tab == current_ ? 1 : 0);
    }
    if (MovieClip* badge = clip->findMovieClip(e::kTabBadge)) {
        const int count = countUnseenEntries(tab, logic_);
        // At zero the badge is hidden and its old text stays, unseen.
        badge->setVisible(count > 0);
        if (count > 0) {
            badge->setTextFieldText(e::kBadgeCount, String::format(e::kBadgeFormat, count));
        }
    }
}

void EntryListPage::refresh(bool markSeen) {
    // Rebuilding comes first so that the badges are counted after the seen commands have been
    // handed over.
    rebuild(current_, markSeen);
    if (list_ != nullptr) {
        list_->extendClip(entry_list::kClipExtension);
    }
    refreshTab(0);
    refreshTab(1);
}

// Choosing the current tab again also marks its rows and rebuilds them.
void EntryListPage::selectTab(int tab) {
    current_ = tab;
    refresh(true);
}

void EntryListPage::onButtonPressed(Button& button) {
    if (&button == backButton()) {
        onBackButton(button);
        return;
    }
    if (&button == homeButton()) {
        onHomeButton(button);
        return;
    }
    // Back and home have returned by now, so the model view is released only for other buttons.
    if (HomeMode* home = runningHomeMode(); home != nullptr && home->controller() != nullptr) {
        home->controller()->releaseModelView();
    }
    Popup::onButtonPressed(button);
}

// Closing marks nothing: rows still on show send no seen command.
EntryListPage::~EntryListPage() { releaseEntries(false); }

TextField* EntryListPage::emptyText() const {
    MovieClip* clip = getClip();
    return clip != nullptr ? clip->findTextField(entry_list::kEmptyText) : nullptr;
}

void EntryListPage::releaseEntries(bool markSeen) {
    if (list_ != nullptr) {
        list_->removeAll();
    }
    while (!rows_.empty()) {
        std::unique_ptr<EntryListRow> row = std::move(rows_.front());
        rows_.erase(rows_.begin());
        // The row is already out of rows_ but still alive, so its lookup works; an entry that has
        // gone is skipped.
        if (HomeEntry* entry = markSeen ? row->entry() : nullptr) {
            markEntrySeen(*entry);
        }
    }
}

void EntryListPage::rebuild(int filter, bool markSeen) {
    filter_ = filter;
    if (list_ != nullptr) {
        list_->removeAll();
    }
    // Must precede the new rows, since it empties rows_ and marks the entries of the tab being
    // left.
    releaseEntries(markSeen);
    for (HomeEntry* entry : collectContextEntries(filter, logic_)) {
        auto row = std::make_unique<EntryListRow>(*this, *entry);
        if (list_ != nullptr) {
            list_->addItem(row.get());
        }
        // Moving the owning pointer leaves the row at the same address, so the list's pointer
        // stays valid.
        rows_.push_back(std::move(row));
    }
    if (list_ != nullptr) {
        list_->layoutItems(1, false, false, entry_list::kTop, 0.0f);
    }
    if (TextField* empty = emptyText()) {
        empty->setVisible(rows_.empty());
        if (rows_.empty()) {
            // The key is also the fallback, shown when no localized text is found.
            empty->setText(localizedTextOr(entry_list::kEmptyKey, entry_list::kEmptyKey));
        }
    }
}

void EntryListPage::update(float dt) {
    updateOpenCloseAnimation(dt);
    if (list_ != nullptr) {
        list_->update(dt);
    }
}

} // namespace ql
