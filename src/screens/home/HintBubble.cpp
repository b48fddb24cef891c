#include "screens/home/HintBubble.h"

#include "screens/SampleScreenClips.h"
#include "ui/DisplayObject.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/PopupManager.h"
#include "ui/TextField.h"

namespace ql {

HintBubble::~HintBubble() { remove(); }

void HintBubble::remove() {
    if (bubble_ != nullptr && bubble_->getParent() != nullptr) {
        bubble_->removeFromParent();
    }
    bubble_.reset();
    anchor_.reset(nullptr);
    shownExport_ = -1;
}

int HintBubble::exportFor(float left, float top, float right, float /*bottom*/) {
    float width = 0.0f;
    float height = 0.0f;
    PopupManager::usableScreen(width, height);
    const float centreX = (left + right) * 0.5f;
    if (centreX < kLeftEdge) {
        return 0;
    }
    if (top > kLowerPart * height) {
        return centreX > width * 0.5f ? 1 : 2;
    }
    return 3;
}

void HintBubble::show(DisplayObject* anchor, bool show, const String& text, bool choosePlacement) {
    if (!show || anchor == nullptr) {
        remove();
        return;
    }
    if (anchor_.is(anchor) && bubble_ != nullptr) {
        return;
    }
    remove();
    const QuadRect bounds = anchor->getStageBounds();
    const int index = choosePlacement ? exportFor(bounds.left, bounds.top, bounds.right, bounds.bottom) : 4;
    registerSampleScreenClips();
    bubble_ = instantiatePanelPart(String(sample_clips::kHomePanelsFile), String(kExports[index]));
    if (bubble_ == nullptr) {
        return;
    }
    Sprite& layer = popups_.layer(kLayer);
    layer.addChild(bubble_.get());
    float x = 0.0f;
    float y = 0.0f;
    layer.stageToLocal((bounds.left + bounds.right) * 0.5f, (bounds.top + bounds.bottom) * 0.5f, x, y);
    bubble_->setPosition(x, y);
    anchor_.reset(anchor);
    shownExport_ = index;

    DisplayObject* part = bubble_->getChildByName(kTextPart);
    TextField* field = part != nullptr && part->isMovieClip() ? static_cast<MovieClip*>(part)->findTextField(kTextField)
                                                              : bubble_->findTextField(kTextField);
    if (field != nullptr) {
        field->setText(text);
    }
    if (!choosePlacement || part == nullptr) {
        return; // the default bubble only takes the text
    }
    part->setVisible(!text.isEmpty());
    if (text.isEmpty()) {
        return;
    }
    float width = 0.0f;
    float height = 0.0f;
    PopupManager::usableScreen(width, height);
    const QuadRect box = part->getStageBounds();
    if (box.right > width) {
        part->setPosition(part->getX() - (box.right - width), part->getY());
    } else if (box.left < 0.0f) {
        part->setPosition(part->getX() - box.left, part->getY());
    }
}

} // namespace ql
