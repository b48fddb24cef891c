/*
 * Builds a popup with a scrolling column of section widgets and acts on its confirm button. The
 * constructor lays the column out in one pass: header sections when the map-edit mode is off, then
 * the fixed kinds through addSection, with nextY_ as the running top edge for both. The popup owns
 * the widgets while the view is handed raw pointers, so the destructor empties the view first. The
 * callbacks in source_ may be unset; each is tested before it is called.
 */
#include "ui/SectionListPopup.h"

#include <cmath>

#include "core/Log.h"
#include "ui/Button.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/PopupParts.h"
#include "ui/TextField.h"

namespace ql {

namespace {

// Called as a base-class argument, because a registration in the constructor's body would come
// only after Popup's own constructor.
String sectionListPopupExport() {
    registerPopupParts(); // the parts are registered before the popup's clip is made from them
    return String(section_list_popup::kExport);
}

String sectionListPartsFile() {
    registerPopupParts();
    return String(Popup::kPopupClipFile);
}

} // namespace

// Without a clip the width and height stay 0, and the list then moves down by the gap alone.
SectionWidget::SectionWidget(int kind, const String& title)
    : kind_(kind) {
    setClip(instantiatePanelPart(sectionListPartsFile(), String(section_list_popup::kSectionExport)));
    MovieClip* clip = getClip();
    if (clip == nullptr) {
        return;
    }
    setUpPopupFields(*clip);
    if (TextField* field = clip->findTextField(section_list_popup::kSectionTitle)) {
        field->setText(title);
    }
    const QuadRect box = clip->getBounds();
    width_ = box.right - box.left;
    height_ = box.bottom - box.top;
}

SectionWidget::~SectionWidget() = default;

SectionListPopup::SectionListPopup(SectionListSource source)
    : Popup(section_list_popup::kKind, sectionListPopupExport()), source_(std::move(source)) {
    MovieClip* clip = getClip();
    if (clip == nullptr) {
        return;
    }
    centrePopupOfParts(*this);
    if (TextField* title = findPopupField(*this, "title")) {
        title->setText(popupPartsText("popup.sections.title", "Choose your sections"));
    }
    confirm_ = addButtonWithId(section_list_popup::kConfirmButton, 0);
    setPopupButtonLabel(confirm_, "ok_label", popupPartsText("popup.sections.confirm", "Confirm"));
    DisplayObject* placeholder = clip->getChildByName(section_list_popup::kPlaceholder);
    if (placeholder == nullptr) {
        reportError(String("the section list popup has no place for its sections"));
        return;
    }
    view_ = ScrollView::createFromBounds(*placeholder);
    placeholder->setVisible(false);
    view_->setScrollX(false);
    view_->setScrollY(true);
    view_->setExtraOption(1);
    view_->setScrollerIntOption(section_list_popup::kScrollOption);
    const bool mapEdit = source_.mapEditCurrent && source_.mapEditCurrent();
    if (!mapEdit) {
        if (source_.headerSections) {
            headers_ = source_.headerSections();
        }
        const float viewWidth = view_->getClipRect().right;
        for (auto& header : headers_) {
            // Rounded down to a whole point: a view 360 wide and a section 301 wide give 29.5, so
            // x is 29.
            header->setPosition(std::floor((viewWidth - header->sectionWidth()) * 0.5f), nextY_);
            nextY_ += header->sectionHeight() + section_list_popup::kGap;
            view_->addContent(header.get());
        }
        // Added even when there are no headers: the first kind then starts at 5 + 10 = 15, against
        // 5 in the map-edit mode.
        nextY_ += section_list_popup::kGap;
        const int value = source_.homeValue ? source_.homeValue() : 0;
        // Other values, and the 0 used when homeValue is unset, leave headerValue_ at 30.
        if (value >= 30 && value <= 32) {
            headerValue_ = value;
        }
    }
    for (const int kind : section_list_popup::kSectionKinds) {
        addSection(kind);
    }
    // nextY_ already includes the gap after the last section, so the content ends 10 points below
    // it.
    view_->updateContentSize(view_->getClipRect().right, nextY_);
    clip->play();
    clip->addChild(view_.get());
    setSize(360.0f, 200.0f);
}

SectionListPopup::~SectionListPopup() {
    if (view_ != nullptr) {
        view_->clearContent(); // the sections go before the view that shows them
        view_->removeFromParent();
    }
}

// The returned widget stays owned by sections_; null means there is no view. The content size is
// not touched here: the constructor sets it once, after its loop.
SectionWidget* SectionListPopup::addSection(int kind) {
    if (view_ == nullptr) {
        return nullptr;
    }
    String title = source_.sectionTitle ? source_.sectionTitle(kind) : String();
    if (title.isEmpty()) {
        title = String::format("Section %d", kind);
    }
    auto section = std::make_unique<SectionWidget>(kind, title);
    section->setPosition(std::floor((view_->getClipRect().right - section->sectionWidth()) * 0.5f), nextY_);
    nextY_ += section->sectionHeight() + section_list_popup::kGap;
    view_->addContent(section.get());
    sections_.push_back(std::move(section));
    return sections_.back().get();
}

void SectionListPopup::onButtonPressed(Button& button) {
    if (!isOpenOrIdle()) {
        return; // a closing popup acts once
    }
    // The mode is asked for again at the press, not remembered from the constructor.
    if (&button == confirm_ && !(source_.mapEditCurrent && source_.mapEditCurrent())) {
        if (source_.applySelection) {
            source_.applySelection();
        }
        if (source_.markHomeForRefresh) {
            source_.markHomeForRefresh();
        }
    }
    close();
}

} // namespace ql
