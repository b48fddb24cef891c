/*
 * Builds the message, follow-up, navigation and information popups from named parts of clip
 * exports and answers their buttons. A constructor passes an export to Popup and returns early
 * when no clip came of it, which leaves the part pointers null and the lists empty for the later
 * methods. Hidden parts are remembered while the popup is built, because showing it goes through
 * setVisible, which hides them again after the base class has run. Presses are told apart by
 * button address or by action id, and the rest go on to Popup.
 */
#include "ui/ScreenPopups.h"

#include "core/LocalizedText.h"
#include "core/Log.h"
#include "ui/Button.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/PopupParts.h"
#include "ui/ScreenPopupParts.h"
#include "ui/TextField.h"

namespace ql {

namespace {

// Runs as a base-class argument, so the shared parts are registered before Popup looks for the
// export.
const String& screenPopupQuestionExport() {
    registerPopupParts();
    static const String name(popup_parts::kQuestionExport);
    return name;
}

const String& screenPopupGalleryExport() {
    registerPopupParts();
    static const String name(popup_parts::kGalleryExport);
    return name;
}

PanelLook screenPopupFullScreen() {
    PanelLook look;
    look.fullScreen = true;
    return look;
}

// A text field that is a direct child of `clip` by name (null for another kind of child or none).
TextField* screenPopupField(MovieClip* clip, const char* name) {
    // The kind is tested before the static_cast, since a child of this name may be something other
    // than a text field.
    DisplayObject* child = clip != nullptr ? clip->getChildByName(name) : nullptr;
    return child != nullptr && child->isTextField() ? static_cast<TextField*>(child) : nullptr;
}

} // namespace

String screenPopupText(const String& key, const char* fallback) { return localizedTextOr(key.c_str(), fallback); }

bool setScreenPopupTitle(const Popup& popup, const String& key, const char* fallback) {
    TextField* field = findPopupField(popup, "title");
    if (field != nullptr) {
        field->setText(screenPopupText(key, fallback));
    }
    return field != nullptr;
}

// ---- MessagePopup ----

MessagePopup::MessagePopup(const String& title, const String& message, const String& buttonKey, int kind)
    : Popup(kind, screenPopupQuestionExport()) {
    // Without a clip, button_ stays null and hidden_ empty, so setVisible and the actions still
    // work.
    if (getClip() == nullptr) {
        return;
    }
    centrePopupOfParts(*this);
    setPopupTexts(*this, title, message);
    button_ = addButtonWithIdAndLabel("ok_btn", kButtonId, String());
    setPopupButtonLabel(button_, "ok_label", screenPopupText(buttonKey, "OK"));
    // The unused buttons may sit on the popup's own clip or on the clip of its content, so both
    // are searched; a name found in both is hidden in both.
    MovieClip* inner = content() != nullptr ? content()->getClip() : nullptr;
    for (MovieClip* clip : {getClip(), inner}) {
        for (const char* name : {"cancel_btn", "info_btn", "close_btn", "back_btn"}) {
            if (DisplayObject* part = clip != nullptr ? clip->getChildByName(name) : nullptr) {
                part->setVisible(false);
                hidden_.push_back(part);
            }
        }
    }
    for (const char* name : {"title", "message"}) {
        if (TextField* field = findPopupField(*this, name)) {
            field->refreshLayout(false, true, true);
        }
    }
}

// The call is virtual: here id 0 matches nothing and the popup stays open, while in FollowUpPopup
// the same call reaches its override, which closes for every id.
void MessagePopup::onBackButton(Button& /*button*/) { onActionButton(nullptr, 0); }

// The base call comes first, so whatever it shows is overruled by the loop. hidden_ holds plain
// pointers to parts of the popup's clip and owns none of them.
void MessagePopup::setVisible(bool visible) {
    Popup::setVisible(visible);
    for (DisplayObject* part : hidden_) {
        part->setVisible(false);
    }
}

void MessagePopup::onActionButton(Button* /*button*/, int id) {
    if (id == kButtonId) {
        close();
    }
}

// ---- FollowUpPopup ----

namespace {
// Function-local, so the hooks exist on first use, whatever the order of static initialisation.
FollowUpPopup::Hooks& installedFollowUpHooks() {
    static FollowUpPopup::Hooks hooks;
    return hooks;
}
} // namespace

void FollowUpPopup::setInstalledHooks(Hooks hooks) { installedFollowUpHooks() = std::move(hooks); }

// Takes a copy of the installed hooks, so a later setInstalledHooks changes only popups made after
// it.
FollowUpPopup::FollowUpPopup(const String& title, const String& message)
    : FollowUpPopup(title, message, installedFollowUpHooks()) {}

FollowUpPopup::FollowUpPopup(const String& title, const String& message, Hooks hooks)
    : MessagePopup(title, message, String(kDefaultButtonKey), kKind), hooks_(std::move(hooks)) {}

// The order is home action, follow-up made and shown, then close. Either hook may be empty and is
// then skipped.
void FollowUpPopup::onActionButton(Button* /*button*/, int id) {
    if (id == kButtonId) {
        if (hooks_.homeAction) {
            hooks_.homeAction();
        }
        std::unique_ptr<Popup> next = hooks_.followUp ? hooks_.followUp() : nullptr;
        // The manager is asked for only when there is a popup to show. Without a manager, next
        // still owns the popup and destroys it at the end of this block.
        PopupManager* manager = next != nullptr ? getPopupManager() : nullptr;
        if (manager != nullptr) {
            manager->showPopup(std::move(next));
        }
    }
    close();
}

// ---- DirectNavPopup ----

DirectNavPopup::DirectNavPopup(const String& titleKey)
    : Popup(kKind, screenPopupGalleryExport(), screenPopupFullScreen()) {
    if (getClip() == nullptr) {
        return;
    }
    centrePopupOfParts(*this);
    if (TextField* title = findPopupField(*this, "gallery_title")) {
        title->setText(screenPopupText(titleKey, "Details"));
    }
    showHeader();
}

// Compares addresses, so a header button that is null can never match and the press falls through
// to Popup.
void DirectNavPopup::onButtonPressed(Button& button) {
    if (&button == homeButton_) {
        onHomeButton(button);
    } else if (&button == backButton_) {
        onBackButton(button);
    } else {
        Popup::onButtonPressed(button);
    }
}

// ---- TopBarPopup ----

TopBarPopup::TopBarPopup(int32_t value, const char* exportName)
    : Popup(kKind, screenPopupsFile(),
            String(exportName != nullptr ? exportName : screen_popups::kInfoSectionsExport), PanelLook()),
      value_(value) {
    MovieClip* clip = getClip();
    if (clip == nullptr) {
        return;
    }
    centrePopupOfParts(*this);
    setScreenPopupTitle(*this, String("TID_INFO_POPUP_TITLE"), "How it works");
    // Without a text for the key the fallback is the bare token, so a value of 25 gives the note
    // "25".
    note_ = screenPopupText(String("TID_INFO_SECTION_NOTE"), "<VALUE>")
                .replace(String(kValueToken), String::format("%d", static_cast<int>(value_)));
    for (int s = 1; s <= kSectionCount; ++s) {
        const String name = String::format(kSectionFormat, s);
        // A missing section leaves its slot in sections_ null and its row count 0; the numbering
        // of the others does not move, so section 3 is always at index 2.
        MovieClip* section = clip->findMovieClip(name.c_str());
        if (section == nullptr) {
            debugLog(String::format("info popup: no section %s", name.c_str()));
            continue;
        }
        setUpPopupFields(*section);
        sections_[s - 1] = section;
        ++sectionsFound_;
        if (TextField* field = screenPopupField(section, "section_title")) {
            field->setText(screenPopupText(String::format("TID_INFO_SECTION_%d_TITLE", s)));
        }
        if (TextField* field = screenPopupField(section, "section_text")) {
            field->setText(screenPopupText(String::format("TID_INFO_SECTION_%d_TEXT", s)));
        }
        bool ended = false; // the rows end at the first key without a text
        // ended stays set once a text is missing. With texts for rows 1, 2 and 4, rows 1 and 2 are
        // shown, rows_ becomes 2, and rows 3 to 10 go to emptyRows_, row 4 included. A missing row
        // field stops the loop at once.
        for (int r = 1; r <= kMaxRows; ++r) {
            TextField* row = screenPopupField(section, String::format("row_%d", r).c_str());
            if (row == nullptr) {
                break;
            }
            const String text = ended ? String() : screenPopupText(String::format("TID_INFO_SECTION_%d_ROW_%d", s, r));
            ended = text.isEmpty();
            row->setVisible(!ended);
            if (ended) {
                emptyRows_.push_back(row);
            } else {
                row->setText(text);
                row->shrinkToHeight();
                // Shown rows have no gaps, so the number of the last one is also their count.
                rows_[s - 1] = r;
            }
        }
        if (TextField* field = screenPopupField(section, "section_note")) {
            field->setText(note_);
        }
    }
    previous_ = createGameButton("prev_btn", 1);
    next_ = createGameButton("next_btn", 1);
    ok_ = createGameButton("ok_btn", 1);
    if ((more_ = adoptGameButton(*clip, "more_btn")) != nullptr) {
        setPopupButtonLabel(more_, "more_label", screenPopupText(String("TID_INFO_MORE"), "More"));
    }
    for (int e = 1; e <= kEntryCount; ++e) {
        if (TextField* field = screenPopupField(clip, String::format("entry_%d", e).c_str())) {
            field->setText(screenPopupText(String::format("TID_INFO_ENTRY_%d", e)));
        }
    }
}

TopBarPopup::~TopBarPopup() = default;

// Sections count from 1; a number outside the range gives 0 instead of reading past the array.
int TopBarPopup::rowsShown(int section) const {
    return section >= 1 && section <= kSectionCount ? rows_[section - 1] : 0;
}

// Section 0 shows all sections. The empty rows are hidden last, so that showing a section cannot
// bring them back.
void TopBarPopup::showSection(int section) {
    current_ = section;
    for (int s = 1; s <= kSectionCount; ++s) {
        if (sections_[s - 1] != nullptr) {
            sections_[s - 1]->setVisible(section == 0 || section == s);
        }
    }
    for (DisplayObject* row : emptyRows_) {
        row->setVisible(false);
    }
}

// Only showing restores the section; current_ is kept while the popup is hidden, so it comes back
// on the same one.
void TopBarPopup::setVisible(bool visible) {
    Popup::setVisible(visible);
    if (visible) {
        showSection(current_);
    }
}

void TopBarPopup::onButtonPressed(Button& button) {
    // With no section found there is nothing to step to, and the press goes on to Popup.
    if (sectionsFound_ > 0 && (&button == previous_ || &button == next_)) {
        // The next section the clip has, cycling (from "all": the first or the last).
        int section = current_;
        // Four steps visit every section number once, so a found section is always reached, if
        // need be the current one again. Next goes from 4 to 4 % 4 + 1 = 1, and from 0 to 1.
        // Previous goes from 1 to (1 + 2) % 4 + 1 = 4, from 3 to 2, and from 0 to 4. With section
        // 4 missing, next from 3 passes over 4 and stops at 1.
        for (int step = 0; step < kSectionCount; ++step) {
            if (&button == next_) {
                section = section % kSectionCount + 1;
            } else {
                section = (section == 0 ? kSectionCount - 1 : section + kSectionCount - 2) % kSectionCount + 1;
            }
            if (sections_[section - 1] != nullptr) {
                break;
            }
        }
        showSection(section);
    } else if (&button == more_ && more_ != nullptr) {
        showSection(0);
    } else if (&button == ok_ && ok_ != nullptr) {
        close();
    } else {
        Popup::onButtonPressed(button);
    }
}

bool TopBarPopup::onTouchBegin(const TouchEvent& event) {
    if (PopupManager* popups = PopupManager::findInstance()) {
        popups->refreshTopPopup();
    }
    return Popup::onTouchBegin(event);
}

} // namespace ql
