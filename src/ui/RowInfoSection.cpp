/*
 * Builds two screen parts from popup clips in their constructors, stopping early when a clip or
 * child they need is missing. The section fills its texts, turns the placeholder's bounds into a
 * scroll view and stacks the entry clips in it. It owns these clips while the parent and the view
 * merely list them, so its destructor detaches them before they are freed. The marker row writes
 * its texts first, because the marker's place is measured from the first one.
 */
#include "ui/RowInfoSection.h"

#include <cmath>

#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/Popup.h"
#include "ui/PopupParts.h"
#include "ui/ScreenTextHelpers.h"
#include "ui/TextField.h"

namespace ql {

RowInfoSection::RowInfoSection(const String& rowTextKey, const std::vector<String>& entries, Sprite& parent)
    : parent_(&parent), clip_(instantiatePopupPart(row_info_section::kExport)) {
    if (clip_ == nullptr) {
        return;
    }
    parent.addChild(clip_.get());
    setClipFieldText(clip_.get(), row_info_section::kTitleField, popupPartsText("row_info.title", "About"));
    setClipFieldText(clip_.get(), row_info_section::kLineField,
                     popupPartsText("row_info.line", "This is %1.")
                         .replace(String(row_info_section::kToken), popupPartsText(rowTextKey.c_str(), rowTextKey.c_str())));
    setClipFieldText(clip_.get(), row_info_section::kFooterField, popupPartsText("row_info.footer", "Scroll for more."));
    DisplayObject* placeholder = clip_->getChildByName(row_info_section::kPlaceholder);
    // Without the placeholder the texts still show, but no view or entries are made, so
    // scrollView() can be null while clip() is not.
    if (placeholder == nullptr) {
        return;
    }
    view_ = ScrollView::createFromBounds(*placeholder);
    placeholder->setVisible(false);
    view_->setScrollX(false);
    view_->setScrollY(true);
    view_->setScrollerIntOption(row_info_section::kScrollOption);
    view_->setExtraOption(1);
    clip_->addChild(view_.get());
    // The entries, one under the other.
    float y = 0.0f;
    for (const String& entry : entries) {
        std::unique_ptr<MovieClip> line = instantiatePopupPart(row_info_section::kEntryExport);
        if (line == nullptr) {
            // The first entry that gets no clip ends the list, so entryCount() may be lower than
            // the number of entries given.
            break;
        }
        setClipFieldText(line.get(), "section_title", entry);
        line->setPosition(0.0f, y);
        // The running y relies on bounds that include the line's position, so the line is filled
        // and placed first. A first line with its bottom at 30 puts the next one at 34.
        const QuadRect box = line->getBounds();
        y = box.bottom + 4.0f;
        view_->addContent(line.get());
        entries_.push_back(std::move(line));
    }
    // y still carries the gap of 4 after the last line, and is 0 without entries.
    view_->updateContentSize(view_->getClipRect().right, y);
}

RowInfoSection::~RowInfoSection() {
    // Members are destroyed in reverse order, the entries before the view and the view before the
    // clip, so the links between them are cut here while all of them exist.
    if (view_ != nullptr) {
        view_->clearContent();
        view_->removeFromParent();
    }
    if (clip_ != nullptr && clip_->getParent() == parent_) {
        clip_->removeFromParent();
    }
}

String RowInfoSection::lineText() const {
    const TextField* field = clip_ != nullptr ? clip_->findTextField(row_info_section::kLineField) : nullptr;
    return field != nullptr ? field->getText() : String();
}

CentredMarkerRow::CentredMarkerRow(const String& first, const String& second) {
    setClip(instantiatePopupPart(centred_marker_row::kExport));
    MovieClip* clip = getClip();
    if (clip == nullptr) {
        return;
    }
    TextField* firstField = setClipFieldText(clip, centred_marker_row::kFirstField, String(centred_marker_row::kPlaceholderText));
    setClipFieldText(clip, centred_marker_row::kSecondField, String(centred_marker_row::kPlaceholderText));
    if (firstField != nullptr) {
        firstField->setText(first);
    }
    setClipFieldText(clip, centred_marker_row::kSecondField, second);
    marker_ = clip->getChildByName(centred_marker_row::kMarker);
    if (marker_ == nullptr || firstField == nullptr) {
        return;
    }
    // Read before setPosition below overwrites the x the marker was made with.
    madeX_ = marker_->getX();
    markerScale_ = marker_->getScaleX();
    const float textLeft = firstField->getX() + firstField->getBox().left;
    // The width is that of the final text, not of the placeholder. A left edge of 102 and a width
    // of 51 give 127.5, floored to 127.
    centredX_ = std::floor(textLeft + firstField->measureTextWidth() * 0.5f);
    marker_->setPosition(centredX_, marker_->getY());
    marker_->setVisible(false);
}

CentredMarkerRow::~CentredMarkerRow() = default;

} // namespace ql
