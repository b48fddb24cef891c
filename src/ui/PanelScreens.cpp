/*
 * Builds the panels' clip file in memory, registers it under its name and runs a panel that shows
 * a stack of pages. The panel owns its pages, and a container sprite inside its clip holds only
 * the top one as a child. Pushing a page and going back both end in showTopPage, which refreshes
 * the container, back button and title together. Since the container doesn't own the pages, a page
 * must leave it before being destroyed. Without a clip the panel still stores pages but shows
 * none.
 */
#include "ui/PanelScreens.h"

#include <cmath>
#include <vector>

#include "core/LocalizedText.h"
#include "core/Log.h"
#include "text/FontManager.h"
#include "ui/Button.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/InputField.h"
#include "ui/PopupManager.h"
#include "ui/TextField.h"

namespace ql {

namespace {

using namespace panel_screens;

// The panels' clip file: the page stack (a card with a title and its icon, a close cross, a back button
// at the bottom left, the page area), a plain page (one text), the type-the-word confirmation (message,
// word field with the button under it, the time left, two labelled buttons and the confirm button).
std::shared_ptr<ClipFile> makePanelScreensFile() {
    // Each shape gives its left, top, right and bottom edges, then its colour. The card runs from
    // -200 to 200 and from -140 to 140, so its origin is its middle, and loadPanelScreenPart
    // relies on this to centre it. Ids tie the parts together: timelines name the shapes, fields
    // or timelines they hold by id, so a changed id must be changed in each place that uses it.
    ClipFileWriter w;
    w.addShape(1, {{-200, -140, 200, 140, 60, 80, 130, 255}});
    w.addShape(2, {{172, -136, 196, -112, 200, 60, 60, 255}});
    w.addShape(3, {{-190, 100, -90, 132, 150, 150, 160, 255}});
    w.addShape(4, {{-194, -136, -170, -112, 230, 200, 80, 255}});
    w.addShape(5, {{90, 100, 190, 132, 90, 200, 110, 255}});
    w.addShape(6, {{-100, 100, -10, 132, 150, 150, 160, 255}});
    w.addTextField(8, String(), {-160, -132, 160, -108});
    w.addTextField(9, String(), {-180, -90, 180, 90});
    w.addTextField(10, String(), {-180, -100, 180, 0});
    w.addTextField(11, String(), {-120, 20, 120, 60});
    w.addTextField(12, String(), {-40, 4, 40, 28}); // a button's label
    w.addTextField(13, String(), {-180, 64, 180, 94});
    // Same bounds as the word field, id 11, so the whole field area can be pressed.
    w.addShape(14, {{-120, 20, 120, 60, 70, 90, 140, 255}});
    // Timelines 20 to 25 wrap single shapes into named parts; the three with a label share text
    // field 12.
    w.addTimeline(20, {{2, "face"}});
    w.addTimeline(21, {{3, "face"}, {12, "label"}});
    w.addTimeline(22, {{5, "face"}, {12, "label"}});
    w.addTimeline(23, {{6, "face"}, {12, "label"}});
    w.addTimeline(24, {{4, "face"}});
    w.addTimeline(25, {{14, "face"}});
    // The child names are what the panel code looks up later, so they come from shared constants
    // rather than literals.
    w.addTimeline(30, {{1, "bg"}, {8, kTitleField}, {24, kTitleIcon}, {20, kCloseName}, {21, kBackName}});
    w.addTimeline(31, {{9, kPageText}});
    w.addTimeline(32, {{1, "bg"},
                       {10, kMessageField},
                       {25, kEditName},
                       {11, kWordField},
                       {13, kTimeLeftField},
                       {20, kCloseName},
                       {21, kCancelName},
                       {23, kKeepName},
                       {22, kConfirmName}});
    w.addExport(kPageStackExport, 30);
    w.addExport(kStackPageExport, 31);
    w.addExport(kConfirmWordExport, 32);
    const std::vector<uint8_t> bytes = w.write();
    return std::shared_ptr<ClipFile>(ClipFile::fromBytes(bytes.data(), bytes.size(), String(kClipFile)));
}

// A text field with the first font when it has none, then the text.
} // namespace

void showPanelScreenText(TextField* field, const String& text) {
    if (field == nullptr) {
        return;
    }
    // A font the field already has is kept.
    if (field->getFont() == nullptr) {
        field->setFont(FontManager::firstFont());
    }
    field->setText(text);
}

// The panel's clip from the built-in file, centred on the usable screen.
void loadPanelScreenPart(Popup& panel, const char* exportName) {
    // Registered before the part is instantiated, because the part is found through the file's
    // name.
    registerPanelScreenParts();
    panel.setExportName(String(exportName));
    // The qualified call runs ScalableWidget's own setClip, bypassing any override in a derived
    // class.
    panel.ScalableWidget::setClip(instantiatePanelPart(String(kClipFile), String(exportName)));
    if (MovieClip* clip = panel.getClip()) {
        float width = 0.0f, height = 0.0f;
        PopupManager::usableScreen(width, height);
        // Rounded down to whole units: a usable width of 1025 gives x = 512, not 512.5.
        clip->setPosition(std::floor(width * 0.5f), std::floor(height * 0.5f));
    }
}

void registerPanelScreenParts() {
    // Built on the first call and kept for the life of the process; later calls register the same
    // file again.
    static const std::shared_ptr<ClipFile> file = makePanelScreensFile();
    registerBuiltInClipFile(String(kClipFile), file);
}

// ---- pages ----

StackPage::StackPage(const String& clipFile, const String& exportName) {
    // Done even when the page's clip comes from another file, so a page can be made before any
    // panel exists.
    registerPanelScreenParts();
    setExportName(exportName);
    ScalableWidget::setClip(instantiatePanelPart(clipFile, exportName));
}

TextStackPage::TextStackPage(const String& titleKey, const String& text)
    : StackPage(String(kClipFile), String(kStackPageExport)), titleKey_(titleKey), text_(text) {
    // The base constructor has already set the clip, so the field can be filled here.
    if (MovieClip* clip = getClip()) {
        showPanelScreenText(clip->findTextField(kPageText), text_);
    }
}

// ---- the page stack ----

PageStackPanel::PageStackPanel(bool closeOnLastBack, bool closeButtonShown, int kind) : Popup(kind) {
    loadPanelScreenPart(*this, kPageStackExport);
    // Stored before the early return below, so goBack follows the caller's choice even without a
    // clip.
    closeOnLastBack_ = closeOnLastBack;
    MovieClip* clip = getClip();
    if (clip == nullptr) {
        return;
    }
    close_ = createGameButton(kCloseName, 1);
    if (close_ != nullptr) {
        close_->setVisible(closeButtonShown);
        close_->setInteractive(closeButtonShown);
        close_->setSound(Panel::popupButtonSound());
        closeButton_ = close_; // the panel's close button (showHeader makes no second one)
    }
    title_ = clip->findTextField(kTitleField);
    if (title_ != nullptr) {
        // The built position is remembered because showTopPage puts the title back there for each
        // page.
        titleY_ = title_->getY();
        showPanelScreenText(title_, localized(String(kStackTitleKey)));
    }
    if (DisplayObject* icon = clip->getChildByName(kTitleIcon)) {
        icon->setVisible(false);
    }
    // The panel owns the container while the clip merely has it as a child, which is why the
    // destructor takes it out by hand.
    container_ = std::make_unique<Sprite>();
    clip->addChild(container_.get());
    container_->setVisible(true);
    container_->setInteractive(true);
    back_ = createGameButton(kBackName, 1);
    if (back_ != nullptr) {
        back_->setVisible(false); // no page yet
        back_->setSound(Panel::buttonSound());
    }
}

PageStackPanel::~PageStackPanel() {
    // Pages leave the container, and the container leaves the clip, while all of them still exist.
    // Clearing the pages first would leave the container with children already destroyed.
    if (container_ != nullptr) {
        container_->removeAllChildren();
        if (MovieClip* clip = getClip()) {
            clip->removeChild(container_.get());
        }
    }
    pages_.clear();
}

void PageStackPanel::pushPage(std::unique_ptr<StackPage> page) {
    if (page == nullptr) {
        return;
    }
    pages_.push_back(std::move(page));
    showTopPage();
}

void PageStackPanel::showTopPage() {
    StackPage* page = topPage();
    if (page == nullptr || container_ == nullptr) {
        return;
    }
    // Runs each time a page comes to the top, including when goBack uncovers it again, so a page's
    // set-up must bear repeating.
    page->setUpPage();
    container_->removeAllChildren(); // one page at a time
    container_->addChild(page);
    if (back_ != nullptr) {
        // A lone page never shows the button, and a page higher up can still refuse it.
        back_->setVisible(pages_.size() > 1 && page->showsBackButton());
    }
    if (title_ != nullptr) {
        title_->setY(titleY_);
        const String key = page->pageTitleKey();
        showPanelScreenText(title_, localized(key.isEmpty() ? String(kStackTitleKey) : key));
    }
}

// True means the request was used up, by dropping a page or by closing the panel. With three
// pages, two calls leave the first one; a third closes the panel if closeOnLastBack_ is set and
// otherwise returns false, as an empty stack does.
bool PageStackPanel::goBack() {
    if (pages_.size() >= 2) {
        if (container_ != nullptr) {
            // Must come before pop_back, which destroys the page.
            container_->removeChild(pages_.back().get());
        }
        pages_.pop_back();
        // At this point the old page is gone and the uncovered one hasn't been shown yet.
        onPageDropped();
        showTopPage();
        resetButtons();
        return true;
    }
    if (pages_.size() == 1 && closeOnLastBack_) {
        close();
        return true;
    }
    return false;
}

// Follows the button, not the page count: a second page that hides the button gives false here,
// though goBack would still drop it.
bool PageStackPanel::canGoBack() const { return back_ != nullptr && back_->isVisible(); }

void PageStackPanel::onBackButton(Button&) {
    if (container_ != nullptr && container_->isVisible()) {
        goBack();
    }
}

void PageStackPanel::onButtonPressed(Button& button) {
    // Presses that arrive once closing has begun are ignored, so the page isn't told twice.
    if (isClosing() || isClosed()) {
        return;
    }
    if (close_ != nullptr && &button == close_) {
        // The top page hears of the closing before close() starts it.
        if (StackPage* page = topPage()) {
            page->onPanelClosing();
        }
        close();
        return;
    }
    if (back_ != nullptr && &button == back_) {
        onBackButton(button);
        return;
    }
    Popup::onButtonPressed(button);
}

void PageStackPanel::update(float dt) {
    Popup::update(dt);
    // Only the top page gets time; covered pages stand still until they are uncovered.
    if (StackPage* page = topPage()) {
        page->update(dt);
    }
}

} // namespace ql
