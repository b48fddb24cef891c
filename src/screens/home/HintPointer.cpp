#include "screens/home/HintPointer.h"

#include "core/LocalizedText.h"
#include "home/HomeLogic.h"
#include "home/HomeSettings.h"
#include "home/IndexedValueTable.h"
#include "screens/home/HomeHints.h"
#include "ui/Button.h"
#include "ui/Popup.h"
#include "screens/SampleScreenClips.h"
#include "ui/DisplayObject.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/PopupManager.h"
#include "ui/TextField.h"

namespace ql {

namespace {
// The newest pointer made (one per popup manager: the home screen makes it for the running one).
HintPointer* gNewest = nullptr;
} // namespace

HintPointer::HintPointer(PopupManager& popups) : popups_(popups) { gNewest = this; }

HintPointer::~HintPointer() {
    remove();
    if (gNewest == this) {
        gNewest = nullptr;
    }
}

HintPointer* HintPointer::find() {
    PopupManager* popups = PopupManager::findInstance();
    return gNewest != nullptr && popups != nullptr && &gNewest->manager() == popups ? gNewest : nullptr;
}

void showHintPointer(DisplayObject* target, bool show, const char* textKey, bool anchored, bool forceLeft) {
    if (HintPointer* pointer = HintPointer::find()) {
        pointer->show(target, show, textKey, anchored, forceLeft);
    }
}

void hideHintPointer() { showHintPointer(nullptr, false, "", true, false); }

void updatePopupHintPointer(Popup& popup, Button* hintButton, const HomeLogic* logic, float dt) {
    PopupManager* popups = PopupManager::findInstance();
    Popup* top = popups != nullptr ? popups->getTopPopup() : nullptr;
    if (top != &popup) {
        if (top == nullptr || !top->updateHomeHint(false, dt)) {
            hideHintPointer();
        }
        return;
    }
    if (hintButton == nullptr) {
        return;
    }
    // The stage value (head value B) past 1 while track (6, 0) has no tier reached at its progress.
    constexpr int32_t kStageTrackKind = 6;
    const HomeSettings* context = logic != nullptr ? logic->getProgress() : nullptr;
    bool show = getHintStep() == 3;
    if (!show && context != nullptr && context->headValues[HomeSettings::kValueB] > 1) {
        show = logic->getTierTable().levelFor(kStageTrackKind, 0, context->headValues[HomeSettings::kKind6Progress]) < 0;
    }
    hintButton->setVisible(show);
}

void HintPointer::remove() {
    if (clip_ != nullptr && clip_->getParent() != nullptr) {
        clip_->removeFromParent();
    }
    clip_.reset();
    variant_ = -1;
}

int HintPointer::variantFor(float left, float top, float right, bool forceLeft) {
    float width = 0.0f;
    float height = 0.0f;
    PopupManager::usableScreen(width, height);
    const float centreX = (left + right) * 0.5f;
    if (forceLeft || centreX < kLeftEdge) {
        return kLeft;
    }
    if (top > kLowerPart * height) {
        return centreX > width * 0.5f ? kRight : kMiddle;
    }
    return kUpper;
}

void HintPointer::show(DisplayObject* target, bool show, const char* textKey, bool anchored, bool forceLeft) {
    const String key(textKey != nullptr ? textKey : "");
    showText(target, show, key.isEmpty() ? String() : localizedTextOr(key.c_str(), key.c_str()), anchored, forceLeft);
}

void HintPointer::showText(DisplayObject* target, bool show, const String& text, bool anchored, bool forceLeft) {
    if (!show || target == nullptr) {
        remove();
        target_ = target;
        return;
    }
    if (target == target_ && clip_ != nullptr) {
        return;
    }
    remove();
    const QuadRect bounds = target->getStageBounds();
    const int variant = anchored ? variantFor(bounds.left, bounds.top, bounds.right, forceLeft) : kPlain;
    registerSampleScreenClips();
    clip_ = instantiatePanelPart(String(sample_clips::kHomePanelsFile), String(kExports[variant]));
    target_ = target;
    if (clip_ == nullptr) {
        return;
    }
    Sprite& layer = popups_.layer(kLayer);
    layer.addChild(clip_.get());
    float x = 0.0f;
    float y = 0.0f;
    layer.stageToLocal((bounds.left + bounds.right) * 0.5f, (bounds.top + bounds.bottom) * 0.5f, x, y);
    clip_->setPosition(x, y);
    variant_ = variant;
    DisplayObject* box = clip_->getChildByName(kTextBox);
    TextField* field = box != nullptr && box->isMovieClip() ? static_cast<MovieClip*>(box)->findTextField(kTextField)
                                                            : clip_->findTextField(kTextField);
    if (!anchored || box == nullptr) {
        if (field != nullptr) {
            field->setText(text);
        }
        return;
    }
    box->setVisible(!text.isEmpty());
    if (text.isEmpty()) {
        return;
    }
    float width = 0.0f;
    float height = 0.0f;
    PopupManager::usableScreen(width, height);
    const QuadRect area = box->getStageBounds();
    if (area.right > width) {
        box->setPosition(box->getX() - (area.right - width), box->getY());
    } else if (area.left < 0.0f) {
        box->setPosition(box->getX() - area.left, box->getY());
    }
    if (field != nullptr) {
        field->setText(text);
    }
}

} // namespace ql
