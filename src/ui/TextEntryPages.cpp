/*
 * Runs a two-step text entry inside one popup. openPageStackPopup replaces an open page stack and
 * pushes the page it is given; a text accepted by TextEntryPage::submit pushes a TextConfirmPage
 * on the same popup, and an equal second text goes out through the installed TextPageServices
 * before the popup closes. The popup owns the pages and updates only the top one, while each page
 * owns its entry, whose callbacks point back at the page. Both pages remember a text to compare
 * with, so that update can clear a notice once the entry's text differs from it.
 */
#include "ui/TextEntryPages.h"

#include <utility>

#include "core/LocalizedText.h"
#include "ui/Button.h"
#include "ui/ClipWidget.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/PopupParts.h"
#include "ui/TextField.h"

namespace ql {

namespace {

// Built on the first call, so services can be installed during start-up whatever the order of
// static initialisation.
TextPageServices& textPagesInstalled() {
    static TextPageServices installed;
    return installed;
}

// The parts are registered before a clip is made from them.
String textPagesExport(const char* name) {
    registerPopupParts();
    return String(name);
}

// A key's text in the player's language; a text that is no key shows as it is.
String textPagesLocalized(const String& key) { return localizedTextOr(key.c_str(), key.c_str()); }

// The text is set before the fit, so that the fit is made for the new text and not for the one
// before.
void textPagesShowFitted(TextField* field, const String& text) {
    if (field != nullptr) {
        field->setText(text);
        field->fitToBoxHeight(true);
    }
}

// The pages' update can call this on every frame, so a field that is already empty is left
// untouched.
void textPagesClear(TextField* field) {
    if (field != nullptr && !field->getText().isEmpty()) {
        field->setText(String());
    }
}

// The page's clip from the shared page export and its entry on the entry field (null without one), which
// hands every submitted text to `submit` and blocks the characters a name may not hold.
std::unique_ptr<SubmitInputField> textPagesSetUp(NamedWidget& page, const char* name, int entryMode,
                                                 std::function<void(const String&)> submit) {
    page.setName(String(name));
    page.setClip(instantiatePopupPart(text_pages::kPageExport));
    page.setExportName(String(text_pages::kPageExport));
    TextField* field = page.getClip() != nullptr ? page.getClip()->findTextField(text_pages::kEntryField) : nullptr;
    if (field == nullptr) {
        return nullptr;
    }
    // The entry's second argument is dropped: the pages take only the text.
    auto entry = std::make_unique<SubmitInputField>(
        field, [submit = std::move(submit)](const String& text, int) { submit(text); }, entryMode);
    entry->addStoredCharacters();
    return entry;
}

PopupManager* textPagesManager(PopupManager* given) { return given != nullptr ? given : PopupManager::findInstance(); }

} // namespace

TextPageServices setTextPageServices(TextPageServices services) {
    return std::exchange(textPagesInstalled(), std::move(services));
}

const TextPageServices& textPageServices() { return textPagesInstalled(); }

PageStackPopup::PageStackPopup() : Popup(kKind, textPagesExport(text_pages::kPopupExport)) {
    container_ = std::make_unique<Sprite>(); // on the clip with the first page
    if (getClip() != nullptr) {
        centrePopupOfParts(*this);
    }
    setSize(360.0f, 200.0f);
}

// The pages are owned by pages_, not by the container, so the container lets go of them before the
// members are destroyed; it then leaves the clip before it is deleted itself.
PageStackPopup::~PageStackPopup() {
    if (container_ != nullptr) {
        container_->removeAllChildren();
        container_->removeFromParent();
    }
}

void PageStackPopup::pushPage(std::unique_ptr<NamedWidget> page) {
    if (page != nullptr) {
        if (container_->getParent() == nullptr) {
            addChildToClip(container_.get());
        }
        container_->setVisible(true);
        if (!pages_.empty()) {
            // Taken off before the new page is stored, while back() is still the old top. The old
            // page stays alive in pages_, which matters when a page pushes its successor from its
            // own submit.
            container_->removeChild(pages_.back().get());
        }
        pages_.push_back(std::move(page));
        // The page is reached through the stack because `page` is null after the move.
        applyContentScaleToText(*pages_.back(), getContentScale());
        showTopPage();
    }
    resetButtons();
}

void PageStackPopup::showTopPage() {
    NamedWidget* top = topPage();
    if (top == nullptr) {
        return;
    }
    // The parent test lets this run again for a page already shown without adding it twice;
    // activate still runs on each call.
    if (top->getParent() != container_.get()) {
        container_->addChild(top);
    }
    top->setVisible(true);
    top->activate();
}

void PageStackPopup::update(float dt) {
    Popup::update(dt);
    if (NamedWidget* top = topPage()) {
        top->update(dt);
    }
}

PageStackPopup* findPageStackPopup(const PopupManager* popups) {
    return popups != nullptr ? popups->findOpenPopup<PageStackPopup>(PopupManager::kPageStackPopupKind) : nullptr;
}

PageStackPopup* openPageStackPopup(PopupManager* popups, std::unique_ptr<NamedWidget> page) {
    popups = textPagesManager(popups);
    if (popups == nullptr) {
        return nullptr;
    }
    // The kind is shared: another popup of it refuses the stack; an open stack gives way to the new one.
    if (Popup* open = popups->findPopupByType(text_pages::kPopupKind); open != nullptr && findPageStackPopup(popups) == nullptr) {
        return nullptr;
    }
    popups->closePopupOfKind(text_pages::kPopupKind);
    auto made = std::make_unique<PageStackPopup>();
    // The pointer is kept before ownership moves to the manager, and is used only when showPopup
    // accepts the popup.
    PageStackPopup* popup = made.get();
    if (!popups->showPopup(std::move(made), true)) {
        return nullptr;
    }
    popup->pushPage(std::move(page));
    return popup;
}

// ---------------------------------------------------------------------------------------------------

TextEntryPage::TextEntryPage(int mode, const String& expected, PopupManager* manager)
    : mode_(mode), expected_(expected), manager_(manager) {
    // A submit locks the entry (the keyboard goes down) until the page lets it take a text again.
    entry_ = textPagesSetUp(*this, text_pages::kPageExport, SubmitInputField::kModeOnce,
                            [this](const String& text) { submit(text); });
    MovieClip* clip = getClip();
    if (clip == nullptr) {
        return;
    }
    hint_ = clip->findTextField(text_pages::kHintField);
    if (entry_ != nullptr) {
        entry_->setNoticeHook([this](const String& notice) {
            textPagesShowFitted(hint_, notice);
            // A notice that is not empty unlocks the entry, so the player can type and submit
            // again.
            if (!notice.isEmpty() && entry_ != nullptr) {
                entry_->resetSent();
            }
        });
    }
    accept_ = createGameButton(text_pages::kAcceptButton, 1);
    edit_ = createGameButton(text_pages::kEditButton, 1);
}

TextEntryPage::~TextEntryPage() {
    if (entry_ != nullptr) {
        // The hook captures this page, so it comes off before the entry is deactivated; no notice
        // raised by that step reaches a page being destroyed.
        entry_->setNoticeHook(nullptr);
        entry_->setActive(false);
    }
}

void TextEntryPage::onButtonPressed(Button& button) {
    if (entry_ == nullptr || entry_->isSent()) {
        return; // a locked entry takes no press
    }
    if (&button == edit_) {
        entry_->setActive(true);
        textPagesClear(hint_);
    } else if (&button == accept_) {
        if (mode_ != kNewTextMode) {
            // Remembering the text keeps the notice on screen, since update clears the hint only
            // when the entry differs from entered_. With "abc" expected and "abd" typed, the
            // notice stays while the entry holds "abd" and goes once it becomes "abde".
            entered_ = entry_->text();
            if (entered_ == expected_) {
                entry_->lock();
                entry_->setActive(false);
            } else {
                showMessage(String(text_pages::kWrongTextKey));
            }
        } else {
            entered_ = entry_->text();
            // The old hint goes before the submit, so that a notice raised by the submit is not
            // wiped.
            textPagesClear(hint_);
            entry_->submitText();
        }
    }
}

void TextEntryPage::update(float dt) {
    if (entry_ == nullptr) {
        return;
    }
    // Read before the entry's own update, so a lock set during that update shows on the button in
    // the next frame.
    const bool locked = entry_->isSent();
    if (accept_ != nullptr) {
        if (MovieClip* face = accept_->clip()) {
            face->gotoAndStop(locked ? text_pages::kAcceptLockedFrame : text_pages::kAcceptOpenFrame);
        }
        accept_->setInteractive(!locked);
    }
    entry_->update(dt);
    // Compared after the entry's update, so a change made in this frame clears the hint at once.
    if (entry_->text() != entered_) {
        textPagesClear(hint_);
    }
}

void TextEntryPage::activate() {
    NamedWidget::activate();
    if (entry_ != nullptr) {
        entry_->setActive(true);
        // Reached through showTopPage, so a page that is shown again accepts a text even if its
        // last submit had locked it.
        entry_->resetSent();
    }
}

void TextEntryPage::submit(const String& text) {
    // The new-text mode takes any text; the other only the expected one.
    if (mode_ == kNewTextMode || text == expected_) {
        // On success the entry stays locked, as the return skips resetSent. The page only leaves
        // the container here and is not deleted, so the call can return into it.
        if (PageStackPopup* popup = findPageStackPopup(textPagesManager(manager_))) {
            popup->pushPage(std::make_unique<TextConfirmPage>(text, manager_));
            return;
        }
    }
    if (entry_ != nullptr) {
        entry_->resetSent();
    }
    showMessage(String(text_pages::kWrongTextKey));
}

void TextEntryPage::showMessage(const String& key) { textPagesShowFitted(hint_, textPagesLocalized(key)); }

void TextEntryPage::showText(const String& text) { textPagesShowFitted(hint_, text); }

// ---------------------------------------------------------------------------------------------------

TextConfirmPage::TextConfirmPage(const String& firstText, PopupManager* manager)
    : first_(firstText), manager_(manager) {
    entry_ = textPagesSetUp(*this, "text_confirm_page", 0, [this](const String& text) { submit(text); });
    MovieClip* clip = getClip();
    if (clip == nullptr) {
        return;
    }
    message_ = clip->findTextField(text_pages::kHintField);
    if (entry_ != nullptr) {
        // Goes through showMessage, which also records the current text and unlocks the entry;
        // without that record the next update could clear the notice straight away.
        entry_->setNoticeHook([this](const String& notice) {
            if (!notice.isEmpty()) {
                showMessage(notice);
            }
        });
    }
    send_ = createGameButton(text_pages::kAcceptButton, 1);
    edit_ = createGameButton(text_pages::kEditButton, 1);
    // The pointer is not kept: onButtonPressed treats a button that is neither send nor edit as
    // cancel.
    createGameButton(text_pages::kCancelButton, 0);
}

TextConfirmPage::~TextConfirmPage() {
    if (entry_ != nullptr) {
        entry_->setNoticeHook(nullptr);
        entry_->setActive(false);
    }
}

void TextConfirmPage::onButtonPressed(Button& button) {
    if (&button == send_) {
        submit(entry_ != nullptr ? entry_->text() : String());
    } else if (&button == edit_) {
        if (entry_ != nullptr) {
            entry_->setActive(true);
        }
    } else {
        closePopup();
    }
}

void TextConfirmPage::update(float dt) {
    if (entry_ == nullptr) {
        return;
    }
    // Checked before the entry's update, so a change made there clears the notice one frame later.
    // After "abd" was refused, compared_ is "abd" and the notice stays until the entry holds
    // something else, such as "ab".
    if (entry_->text() != compared_) {
        textPagesClear(message_);
    }
    entry_->update(dt);
}

void TextConfirmPage::activate() {
    NamedWidget::activate();
    if (entry_ != nullptr) {
        entry_->setActive(true);
        entry_->resetSent();
    }
}

void TextConfirmPage::showMessage(const String& key) {
    textPagesShowFitted(message_, textPagesLocalized(key));
    if (entry_ != nullptr) {
        compared_ = entry_->text();
        entry_->resetSent();
    }
}

void TextConfirmPage::submit(const String& text) {
    if (sent_) {
        return; // the text went out once; the popup is closing
    }
    if (text == first_) {
        // Set before the services run, so a submit arriving from within them, or before the popup
        // has gone, sends nothing more.
        sent_ = true;
        const TextPageServices& services = textPageServices();
        // Each service may be empty, and calling an empty std::function throws, hence the separate
        // tests.
        if (services.sendConfirmed) {
            services.sendConfirmed(text);
        }
        if (services.markSent) {
            services.markSent();
        }
        closePopup();
        return;
    }
    textPagesShowFitted(message_, textPagesLocalized(String(text_pages::kMismatchKey)));
    // Lets update keep the mismatch notice until the player edits the text.
    compared_ = entry_ != nullptr ? entry_->text() : text;
}

void TextConfirmPage::closePopup() {
    // The entry is deactivated first, while the page is certainly still there. Closing ends the
    // whole popup with both pages, and nothing of the page is touched after close().
    if (entry_ != nullptr) {
        entry_->setActive(false);
    }
    if (PageStackPopup* popup = findPageStackPopup(textPagesManager(manager_))) {
        popup->close();
    }
}

} // namespace ql
