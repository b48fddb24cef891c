#include "screens/cards/Table64ListController.h"

#include "screens/cards/RowValuesPopup.h"
#include "ui/ListLayout.h"
#include "ui/MovieClip.h"
#include "ui/ScrollView.h"

namespace ql {

Table64ListController::Table64ListController(std::unique_ptr<ListLayout> list, GameButton* stripButton,
                                             std::vector<std::unique_ptr<MovieClip>> clips,
                                             std::unique_ptr<DisplayObject> extra)
    : list_(std::move(list)), stripButton_(stripButton), clips_(std::move(clips)), extra_(std::move(extra)) {
    if (stripButton_ != nullptr) {
        stripButton_->setListener(this);
    }
}

Table64ListController::~Table64ListController() {
    extra_.reset();
    for (std::unique_ptr<MovieClip>& clip : clips_) {
        if (clip != nullptr) {
            clip->removeFromParent();
        }
        clip.reset();
    }
    clips_.clear();
    if (list_ != nullptr) {
        list_->removeAll();
        list_.reset();
    }
    if (stripButton_ != nullptr && stripButton_->getListener() == this) {
        stripButton_->setListener(nullptr);
    }
    stripButton_ = nullptr;
}

void Table64ListController::onButtonPressed(Button& button) {
    if (stripButton_ == nullptr || &button != stripButton_) {
        return;
    }
    ++popupsOpened_;
    openTable64Popup();
}

} // namespace ql
