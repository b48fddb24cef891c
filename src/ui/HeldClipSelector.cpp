/*
 * Keeps one exchangeable object inside a frame clip, wraps existing clips in widgets and measures
 * the text of fields. A HeldClipSelector has raw pointers to an object its frame owns, so
 * replaceHeldClip renews held_ and heldClip_ together and then calls select to show the current
 * entry on the new object. setupTextAndWidget swaps a clip for a widget in the display tree and
 * then puts that clip inside the widget. The metrics are cached by text: TextModelMetrics::follow
 * calls refreshModelMetrics when the text has changed or nothing was measured.
 */
#include "ui/HeldClipSelector.h"

#include <algorithm>
#include <cmath>

#include "core/Log.h"
#include "text/Font.h"
#include "text/ITextLayout.h"
#include "ui/ClipWidget.h"
#include "ui/TextField.h"

namespace ql {

// ---- HeldClipSelector

HeldClipSelector::HeldClipSelector(std::unique_ptr<MovieClip> frame) : frame_(std::move(frame)) {
    if (frame_ == nullptr) {
        return;
    }
    addChild(frame_.get());
    held_ = frame_->getInstanceCount() > 0 ? frame_->getInstance(0) : nullptr;
    heldClip_ = held_ != nullptr && held_->isMovieClip() ? static_cast<MovieClip*>(held_) : nullptr;
}

HeldClipSelector::~HeldClipSelector() {
    if (frame_ != nullptr) {
        // The frame was added as a raw pointer, so it leaves the tree before frame_ deletes it.
        frame_->removeFromParent();
    }
}

bool HeldClipSelector::select(int index) {
    if (index < 0 || index >= static_cast<int>(entries_.size())) {
        return false;
    }
    current_ = index;
    if (heldClip_ != nullptr && heldClip_->getFrameCount() > 0) {
        // Entries beyond the last frame share it: index 5 on a clip of 3 frames shows frame 2,
        // while current_ stays 5.
        heldClip_->gotoAndStop(std::min(index, heldClip_->getFrameCount() - 1));
    }
    return true;
}

bool replaceHeldClip(HeldClipSelector& holder, std::unique_ptr<DisplayObject> object) {
    if (object == nullptr) {
        reportError("no object to hold");
        return false;
    }
    if (holder.frame_ == nullptr || holder.held_ == nullptr || !holder.frame_->isInstance(holder.held_)) {
        reportError("the holder's frame has no place for an object");
        return false;
    }
    DisplayObject* placed = object.get();
    std::unique_ptr<DisplayObject> old = holder.frame_->replaceChild(holder.held_, std::move(object));
    if (old == nullptr) {
        reportError("the holder's object could not be replaced");
        return false;
    }
    old.reset();
    holder.held_ = placed;
    holder.heldClip_ = nullptr;
    if (placed->isMovieClip()) {
        holder.heldClip_ = static_cast<MovieClip*>(placed);
        holder.heldClip_->setInteractive(true);
    }
    // select is virtual and reads heldClip_, so it runs after both pointers are renewed; with
    // current_ still -1 there is no entry to show.
    if (holder.current_ >= 0) {
        holder.select(holder.current_);
    }
    return true;
}

// ---- a widget around a clip at hand

std::unique_ptr<ClipWidget> makeWidgetAroundClip(std::unique_ptr<MovieClip> clip, const String& exportName) {
    auto widget = std::make_unique<ClipWidget>();
    widget->setExportName(exportName);
    widget->setClip(std::move(clip));
    return widget;
}

ClipWidget* setupTextAndWidget(MovieClip& part, const char* clipName, const char* textName, const String& textKey,
                               const String& titleKey, const String& bodyKey) {
    // The text is handled on its own: a missing field is logged and the clip is still wrapped, and
    // a null return can follow a text already changed.
    DisplayObject* named = textName != nullptr ? part.findDescendantByName(String(textName)) : nullptr;
    if (named != nullptr && named->isTextField()) {
        auto* field = static_cast<TextField*>(named);
        field->setLocalizedText(textKey);
        field->setVisible(true);
    } else {
        debugLog(String::format("no text field %s in %s", textName != nullptr ? textName : "(null)",
                                part.getExportName().c_str()));
    }
    DisplayObject* child = clipName != nullptr ? part.findDescendantByName(String(clipName)) : nullptr;
    if (child == nullptr || !child->isMovieClip() || child->getParent() == nullptr ||
        !child->getParent()->isMovieClip()) {
        debugLog(String::format("no clip %s in %s", clipName != nullptr ? clipName : "(null)",
                                part.getExportName().c_str()));
        return nullptr;
    }
    auto* owner = static_cast<MovieClip*>(child->getParent());
    auto* clip = static_cast<MovieClip*>(child);
    auto made = std::make_unique<ClipWidget>();
    ClipWidget* widget = made.get();
    std::unique_ptr<DisplayObject> taken = owner->replaceChild(clip, std::move(made));
    if (taken == nullptr) {
        debugLog(String::format("clip %s is not an instance of its clip", clipName));
        return nullptr;
    }
    // The widget took the clip's place, transform and colour: the clip sits at identity inside it.
    taken->setMatrix(Matrix2x3());
    taken->setColorTransform(ColorTransform());
    taken->setVisible(true);
    const String exportName = clip->getExportName().isEmpty() ? String(clipName) : clip->getExportName();
    widget->setExportName(exportName);
    widget->setClip(std::unique_ptr<MovieClip>(static_cast<MovieClip*>(taken.release())));
    widget->setVisible(true);
    if (TextField* title = widget->getClip()->findTextField(clip_widget_texts::kTitleField)) {
        title->setLocalizedText(titleKey);
    }
    if (TextField* body = widget->getClip()->findTextField(clip_widget_texts::kTextField)) {
        body->setLocalizedText(bodyKey);
    }
    return widget;
}

// ---- text metrics

void refreshModelMetrics(TextField& field, TextModelMetrics& metrics) {
    metrics.measuredText = field.getText();
    metrics.measured = true;
    Font* font = field.getFont();
    // measured and measuredText are already set, so an empty or fontless field counts as measured
    // and follow leaves it alone until its text changes.
    if (font == nullptr || field.getText().isEmpty()) {
        metrics.width = 0.0f;
        metrics.lines = 1;
        return;
    }
    metrics.width = field.measureTextWidth();
    // The lines: a layout without extra spacing is as high as its lines times the line height.
    const float scale = field.getGlyphScale() > 0.0f ? field.getGlyphScale() : 1.0f;
    // The box width is brought into the layout's unscaled units: 200 at a glyph scale of 0.5 gives
    // 400 to lay out in.
    const float inner = std::max(field.getInnerBoxWidth(), 1.0f) / scale;
    std::unique_ptr<ITextLayout> layout(font->createLayout(field.getText(), field.layoutFlags(), field.isMultiline(),
                                                           field.getLayoutOption(), inner, 1e6f, 1.0f, 0.0f));
    metrics.lines = 1;
    if (layout != nullptr && layout->lineHeight() > 0.0f) {
        // Rounding absorbs small float errors: a height of 59.9 over a line height of 20 gives 3
        // lines. The cap below keeps the cast within int.
        const float lines = std::round(layout->textHeight() / layout->lineHeight());
        metrics.lines = std::max(1, static_cast<int>(std::min(lines, 1e6f)));
    }
}

// Compares the text alone; after a change of font, scale or box width, call refreshModelMetrics
// directly to get new values.
bool TextModelMetrics::follow(TextField& field) {
    if (measured && measuredText == field.getText()) {
        return false;
    }
    refreshModelMetrics(field, *this);
    return true;
}

} // namespace ql
