/*
 * Lets the player look through items in four tabs and queue a selection for one subject, or look
 * at the defaults when the subject is 0. The layout is built in memory, registered under a file
 * name and then instantiated like other clip parts. Selecting a tab rebuilds the entries, marks
 * them and rewrites the header; switching the subject only re-marks and rewrites, since the items
 * depend on the tab alone. Item state is read afresh from source_, whose callbacks may be unset.
 * The popup owns the parts, the list and the entries, and the clips nested in the parts are plain
 * pointers that last only as long as those parts.
 */
#include "ui/SelectionTabsPopup.h"

#include <algorithm>

#include "core/LocalizedText.h"
#include "core/Log.h"
#include "text/FontManager.h"
#include "ui/Button.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/PopupManager.h"
#include "ui/ScreenAnchoredParts.h"
#include "ui/ScrollView.h"
#include "ui/TextField.h"

namespace ql {

namespace {

// One child of a timeline: the id of an existing symbol, its instance name and its position in the
// parent. The name is only borrowed, so it must last until the timeline is added.
struct SelectionPlaced {
    uint16_t id;
    const char* name;
    float x, y;
};

// A one-frame timeline whose children stand at the given points.
void addSelectionTimeline(ClipFileWriter& w, uint16_t id, const std::vector<SelectionPlaced>& children) {
    std::vector<ClipFileChild> named;
    std::vector<ClipFileFrame> frames(1);
    for (size_t i = 0; i < children.size(); ++i) {
        named.push_back({children[i].id, String(children[i].name)});
        Matrix2x3 at;
        at.tx = children[i].x;
        at.ty = children[i].y;
        // The first number is the child's index in the named list, not its symbol id; the second
        // is the index of the matrix just added.
        frames[0].placements.push_back({static_cast<int16_t>(i), w.addMatrix(at), 0xFFFF});
    }
    w.addTimelineFrames(id, named, frames);
}

// Symbol ids share one number range: shapes 1 to 10, text fields 20 to 24, timelines from 30. A
// timeline refers to its children by these ids, so a new symbol needs a number of its own. Only
// the exported timelines are looked up by name later.
std::shared_ptr<ClipFile> makeLayoutFile() {
    using P = SelectionTabsPopup;
    ClipFileWriter w;
    // Shapes: header back, button faces, tab faces, list back, arrow, entry faces.
    w.addShape(1, {{-170, 0, 170, 64, 40, 50, 80, 255}});
    w.addShape(2, {{-40, -14, 40, 14, 90, 200, 110, 255}});
    w.addShape(3, {{-34, -14, 34, 14, 120, 150, 220, 255}});
    w.addShape(4, {{-170, -140, 170, 130, 230, 230, 236, 255}});
    // The arrow is 20 points high around its own origin. update() relies on both: it divides by
    // kHintArrowHeight to scale the arrow and sets y to the middle of the span.
    w.addShape(5, {{-6, -10, 6, 10, 240, 200, 60, 255}});
    w.addShape(6, {{-60, -16, 60, 16, 150, 150, 160, 255}});
    w.addShape(7, {{-60, -16, 60, 16, 200, 120, 60, 255}});
    // Entry faces start at y 0 and are 40 high, while entries are placed 44 apart, which leaves 4
    // points between them.
    w.addShape(8, {{0, 0, 300, 40, 90, 200, 110, 255}});
    w.addShape(9, {{0, 0, 300, 40, 200, 200, 210, 255}});
    w.addShape(10, {{0, 0, 300, 40, 120, 120, 130, 255}});
    w.addTextField(20, String(), {-160, 4, 160, 28});
    w.addTextField(21, String(), {-30, -12, 30, 12});
    w.addTextField(22, String(), {0, 0, 300, 200});
    w.addTextField(23, String(), {8, 10, 292, 32});
    w.addTextField(24, String(), {-55, -12, 55, 12});
    // Apply button and the selection clip holding it.
    w.addTimeline(30, {{2, "face"}});
    addSelectionTimeline(w, 31, {{30, P::kApplyName, 120, 46}});
    // The status: its text.
    addSelectionTimeline(w, 32, {{20, P::kStatusField, 0, 0}});
    // Tabs: a face and a label.
    w.addTimeline(33, {{3, "face"}, {21, "label"}});
    // The hint arrow.
    w.addTimeline(34, {{5, "face"}});
    // None and restore: two frames (with and without a subject) and a label.
    {
        // Both frames show child 2, the label, and differ only in the face, so the button's text
        // field is there in either state.
        std::vector<ClipFileFrame> frames(2);
        frames[0] = {{{0, 0xFFFF, 0xFFFF}, {2, 0xFFFF, 0xFFFF}}, P::kWithSubjectLabel};
        frames[1] = {{{1, 0xFFFF, 0xFFFF}, {2, 0xFFFF, 0xFFFF}}, P::kNoSubjectLabel};
        w.addTimelineFrames(35, {{6, "face_subject"}, {7, "face_defaults"}, {24, "label"}}, frames);
    }
    // The entry: three faces by label and its status.
    {
        std::vector<ClipFileFrame> frames(3);
        // Frame i shows face i together with child 3, the status field. The frame order must match
        // kEntryLabels, because entryMark() returns the frame number as the mark.
        for (int i = 0; i < 3; ++i) {
            frames[static_cast<size_t>(i)] = {{{static_cast<int16_t>(i), 0xFFFF, 0xFFFF}, {3, 0xFFFF, 0xFFFF}},
                                              P::kEntryLabels[i]};
        }
        w.addTimelineFrames(36, {{8, "current"}, {9, "other"}, {10, "none"}, {23, P::kEntryStatus}}, frames);
        w.addExport(P::kEntryExport, 36);
    }
    // Anchor 2 (top centre): header back, status, selection clip.
    addSelectionTimeline(w, 40, {{1, "back", 0, 0}, {32, "status_clip", 0, 4}, {31, P::kSelectionClip, 0, 0}});
    // The export name is the base name "selection" with an anchor suffix; the constructor passes
    // only the base name when it asks for the parts.
    w.addExport("selection_a2", 40);
    // Anchor 0 (centre): list back, four tabs, the list's field and the hint arrow.
    addSelectionTimeline(w, 41, {{4, "back", 0, 0},
                              {33, P::kTabNames[0], -114, -120},
                              {33, P::kTabNames[1], -38, -120},
                              {33, P::kTabNames[2], 38, -120},
                              {33, P::kTabNames[3], 114, -120},
                              {22, P::kListField, -150, -96},
                              {34, P::kHintArrow, 160, 0}});
    w.addExport("selection_a0", 41);
    // Anchor 3 (bottom centre): none and restore.
    addSelectionTimeline(w, 42, {{35, P::kNoneName, -70, -30}, {35, P::kRestoreName, 70, -30}});
    w.addExport("selection_a3", 42);
    const std::vector<uint8_t> bytes = w.write();
    return std::shared_ptr<ClipFile>(ClipFile::fromBytes(bytes.data(), bytes.size(), String(P::kLayoutFile)));
}

// Sets a font only where the field has none, so a font that is already there is kept. A null field
// is accepted, which lets callers pass a lookup's result directly.
void selectionEnsureFont(TextField* field) {
    if (field != nullptr && field->getFont() == nullptr) {
        field->setFont(FontManager::firstFont());
    }
}

String selectionLocalized(const char* key) {
    const String name(key);
    return *localize(name);
}

// A static empty string, so that entryStatus() can return a reference even when there is no field
// to read from.
const String& selectionNoText() {
    static const String none;
    return none;
}

} // namespace

const ClipFile& registerSelectionTabsParts() {
    // Built on the first call only; later calls register the same object again. The static keeps
    // the file alive, so the returned reference stays valid after the popup is gone.
    static const std::shared_ptr<ClipFile> file = makeLayoutFile();
    registerBuiltInClipFile(String(SelectionTabsPopup::kLayoutFile), file);
    return *file;
}

// With subjectOnly set, the popup opens on the defaults: for subject 7, subject_ is 0 while
// initialSubject_ is 7, and the restore button switches to 7.
SelectionTabsPopup::SelectionTabsPopup(int subject, bool subjectOnly, SelectionSource source)
    : Popup(kKind), source_(std::move(source)), subject_(subjectOnly ? 0 : subject), initialSubject_(subject) {
    const ClipFile& file = registerSelectionTabsParts();
    if (PopupManager* manager = PopupManager::findInstance()) {
        manager->removeFlyingItems(-1);
    }
    addScreenAnchoredParts(*this, file, String(kBaseName), parts_);
    MovieClip* header = parts_.size() > 3 ? parts_[3].get() : nullptr; // kind 2, top centre
    MovieClip* centre = parts_.size() > 1 ? parts_[1].get() : nullptr; // kind 0, centre
    MovieClip* bottom = parts_.size() > 4 ? parts_[4].get() : nullptr; // kind 3, bottom centre
    // After this return there are no buttons, list or entries. The other methods therefore test
    // these pointers before using them.
    if (header == nullptr || centre == nullptr || bottom == nullptr) {
        reportError("selection popup: its layout parts are missing");
        return;
    }
    for (auto& part : parts_) {
        if (part != nullptr) {
            part->setInteractive(true);
        }
    }
    // The none and restore buttons.
    none_ = adoptGameButton(*bottom, kNoneName);
    restore_ = adoptGameButton(*bottom, kRestoreName);
    showSubjectLabels();
    // The four tabs.
    for (int i = 0; i < kTabCount; ++i) {
        tabs_[i] = adoptGameButton(*centre, kTabNames[i]);
    }
    // The item list in place of its field.
    if (TextField* field = centre->findTextField(kListField)) {
        list_ = std::make_unique<ScrollView>(kListWidth, kListHeight);
        // The text field serves only as a position marker. The list becomes a child of the same
        // part, so the field's coordinates can be used unchanged.
        list_->setPosition(field->getX(), field->getY());
        list_->setScrollX(false);
        list_->setScrollY(true);
        list_->setScrollerByteOption(0);
        list_->setScrollerIntOption(12);
        field->setVisible(false);
        centre->addChild(list_.get());
    }
    hint_ = centre->findMovieClip(kHintArrow);
    // The header: the status and the selection clip with the apply button.
    status_ = header->findMovieClip("status_clip");
    if (status_ != nullptr) {
        selectionEnsureFont(status_->findTextField(kStatusField));
    }
    selection_ = header->findMovieClip(kSelectionClip);
    if (selection_ != nullptr) {
        apply_ = adoptGameButton(*selection_, kApplyName);
    }
    refresh();
    // refresh() works only on entries that already exist; this call builds the first list.
    selectTab(0);
}

SelectionTabsPopup::~SelectionTabsPopup() {
    // The buttons sit in the parts: they go while the parts are still there.
    deleteButtons();
    // These point to the buttons just deleted, so they are cleared along with the tabs.
    none_ = restore_ = apply_ = nullptr;
    for (GameButton*& tab : tabs_) {
        tab = nullptr;
    }
    // The items: their clips sit in the list, the list in its part.
    if (list_ != nullptr) {
        // The list was given raw pointers to the entry clips, so it lets go of them before
        // entries_ destroys them.
        list_->clearContent();
    }
    entries_.clear();
    if (list_ != nullptr) {
        list_->removeFromParent();
    }
    list_.reset();
    for (auto& part : parts_) {
        if (part != nullptr) {
            // The parts are detached here because parts_ is destroyed before the base class, which
            // would otherwise still have them as children.
            part->removeFromParent();
        }
    }
}

void SelectionTabsPopup::showSubjectLabels() {
    const char* label = subject_ != 0 ? kWithSubjectLabel : kNoSubjectLabel;
    for (GameButton* button : {none_, restore_}) {
        if (button != nullptr && button->getOwnerClip() != nullptr) {
            button->getOwnerClip()->gotoAndStopAtLabel(label);
        }
    }
    // Uses the subject the popup was opened for, not the current one, so the restore button keeps
    // naming what it brings back after none was pressed.
    const String name = source_.displayName ? source_.displayName(initialSubject_) : String();
    if (none_ != nullptr) {
        none_->setLabel(selectionLocalized(kDefaultsKey));
    }
    if (restore_ != nullptr) {
        restore_->setLabel(name);
    }
}

// A bad tab leaves the current one untouched. Otherwise the order matters: tab_ comes first
// because the three steps read it, and the entries must exist before they can be marked.
bool SelectionTabsPopup::selectTab(int tab) {
    if (tab < 0 || tab >= kTabCount) {
        reportError(String::format("selection popup: no tab %d", tab));
        return false;
    }
    tab_ = tab;
    buildEntries();
    markEntries();
    refreshHeader();
    return true;
}

void SelectionTabsPopup::buildEntries() {
    if (list_ != nullptr) {
        list_->clearContent();
    }
    entries_.clear();
    entryItems_ = source_.items ? source_.items(tab_) : std::vector<int>();
    // A list longer than any screen shows is cut.
    if (entryItems_.size() > 200) {
        entryItems_.resize(200);
    }
    for (size_t i = 0; i < entryItems_.size(); ++i) {
        std::unique_ptr<MovieClip> entry = instantiatePanelPart(String(kLayoutFile), String(kEntryExport));
        // Stopping here can leave entries_ shorter than entryItems_. Index i still means the same
        // item in both, provided that loops run over entries_.
        if (entry == nullptr) {
            break;
        }
        selectionEnsureFont(entry->findTextField(kEntryStatus));
        // Entries stand at multiples of 44: the third one is at y 88.
        entry->setPosition(0.0f, kEntryHeight * static_cast<float>(i));
        if (list_ != nullptr) {
            list_->addContent(entry.get());
        }
        // Moving the unique_ptr does not move the clip, so the pointer given to the list stays
        // good, also when the vector grows.
        entries_.push_back(std::move(entry));
    }
    if (list_ != nullptr) {
        list_->updateContentSize(kListWidth, kEntryHeight * static_cast<float>(entries_.size()));
    }
}

// Item 0 is tested first, so it is marked as no item even when the current item is 0, and
// selectedEntry_ then stays -1. For items 0, 7, 9 with current 7 and default 9, the marks are 2,
// 0, 1, selectedEntry_ is 1 and the last entry carries the default text. If the current item
// occurs twice, both are marked and the later index is kept.
void SelectionTabsPopup::markEntries() {
    const int current = source_.current ? source_.current(subject_, tab_) : 0;
    const int fallback = source_.defaultItem ? source_.defaultItem(tab_) : 0;
    selectedEntry_ = -1;
    for (size_t i = 0; i < entries_.size(); ++i) {
        const int item = entryItems_[i];
        int mark = 1;
        if (item == 0) {
            mark = 2;
        } else if (item == current) {
            mark = 0;
            selectedEntry_ = static_cast<int>(i);
        }
        entries_[i]->gotoAndStopAtLabel(kEntryLabels[mark]);
        if (TextField* status = entries_[i]->findTextField(kEntryStatus)) {
            status->setText(item == fallback && item != 0 ? selectionLocalized(kDefaultKey) : String());
        }
    }
}

void SelectionTabsPopup::refreshHeader() {
    const int current = source_.current ? source_.current(subject_, tab_) : 0;
    const int fallback = source_.defaultItem ? source_.defaultItem(tab_) : 0;
    TextField* status = status_ != nullptr ? status_->findTextField(kStatusField) : nullptr;
    if (subject_ != 0) {
        // The apply button shows only for a subject whose current item in this tab is not the
        // tab's default; on the defaults it is hidden.
        const bool differs = current != fallback;
        const String name = source_.displayName ? source_.displayName(subject_) : String();
        if (status != nullptr) {
            // The temporary strings behind the c_str() calls live until the end of this whole
            // statement, so the pointers are good while format reads them.
            status->setText(String::format("%s: %s", name.c_str(), selectionLocalized(differs ? kChangedKey : kDefaultKey).c_str()));
        }
        if (apply_ != nullptr) {
            apply_->setVisible(differs);
        }
    } else {
        if (status != nullptr) {
            status->setText(String::format("%s %d", selectionLocalized(kDefaultsKey).c_str(), tab_ + 1));
        }
        if (apply_ != nullptr) {
            apply_->setVisible(false);
        }
    }
    // The first three tabs show the subject's items of their categories.
    for (int i = 0; i < 3; ++i) {
        if (tabs_[i] != nullptr) {
            // With subject 0 this asks for the default items. Item 12 is shown as "#12" and item 0
            // as "-".
            const int item = source_.current ? source_.current(subject_, i) : 0;
            tabs_[i]->setLabel(item != 0 ? String::format("#%d", item) : String("-"));
        }
    }
}

// Reads the current and default items again but keeps the entries as they are; a changed set of
// items appears only once selectTab() runs.
void SelectionTabsPopup::refresh() {
    markEntries();
    refreshHeader();
}

bool SelectionTabsPopup::applyShown() const {
    return apply_ != nullptr && apply_->isVisible();
}

void SelectionTabsPopup::onButtonPressed(Button& button) {
    Popup::onButtonPressed(button);
    // The base class handles the press first and may have begun to close the popup; nothing more
    // is done in that case.
    if (isClosing() || isClosed()) {
        return;
    }
    if (&button == apply_) {
        if (tab_ < 0 || tab_ >= kTabCount) {
            reportError(String::format("selection popup: no slot for tab %d", tab_));
            return;
        }
        // Tab 2 gives slot code 5. The code is stored even when there is no queue callback, and
        // the popup stays open after the request.
        slotCode_ = kSlotCodes[tab_];
        if (source_.queue) {
            source_.queue(SelectionRequest{subject_, 0, 0, slotCode_});
        }
        return;
    }
    if (&button == none_ || &button == restore_) {
        // The list is not rebuilt here, because its items are asked for by tab and not by subject.
        subject_ = &button == none_ ? 0 : initialSubject_;
        refresh();
        showSubjectLabels();
        return;
    }
    for (int i = 0; i < kTabCount; ++i) {
        if (&button == tabs_[i]) {
            selectTab(i);
            return;
        }
    }
}

void SelectionTabsPopup::update(float dt) {
    Popup::update(dt);
    if (list_ == nullptr) {
        return;
    }
    // Dragging holds the time at 0, so the hint's 2 seconds start when the drag ends; they also
    // run from the opening of the popup.
    hintTime_ = list_->getScroller().isDragging() ? 0.0f : hintTime_ + dt;
    if (hint_ != nullptr) {
        const float content = kEntryHeight * static_cast<float>(entries_.size());
        // Four entries make 176 points and fit into the 200 of the view; five make 220 and do not.
        const bool taller = content > kListHeight;
        hint_->setVisible(taller && hintTime_ < kHintSeconds);
        if (taller) {
            // The arrow spans the part of the list in view, as a scroll bar would.
            const float span = kListHeight * kListHeight / content;
            // The clamp keeps the arrow within the list for positions beyond either end. Its upper
            // bound is positive, and the division by content is valid, only because this branch
            // requires taller content.
            const float top = std::clamp(list_->getNegatedY(), 0.0f, content - kListHeight);
            hint_->setY(list_->getY() + top / content * kListHeight + span * 0.5f);
            hint_->setScaleY(span / kHintArrowHeight);
        }
    }
}

bool SelectionTabsPopup::hintShown() const {
    return hint_ != nullptr && hint_->isVisible();
}

// Reads the mark back from the clip's frame instead of storing it. An index outside the entries
// gives -1, which is no valid mark.
int SelectionTabsPopup::entryMark(int index) const {
    if (index < 0 || index >= entryCount()) {
        return -1;
    }
    const int frame = entries_[static_cast<size_t>(index)]->getCurrentFrame();
    return frame;
}

const String& SelectionTabsPopup::entryStatus(int index) const {
    if (index < 0 || index >= entryCount()) {
        return selectionNoText();
    }
    TextField* field = entries_[static_cast<size_t>(index)]->findTextField(kEntryStatus);
    return field != nullptr ? field->getText() : selectionNoText();
}

} // namespace ql
