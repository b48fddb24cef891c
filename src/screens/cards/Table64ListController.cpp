#include "screens/cards/Table64ListController.h"

#include "screens/cards/RowValuesPopup.h"
#include "ui/ClipFile.h"
#include "ui/ListLayout.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/ScrollView.h"

namespace ql {

Table64ListController::Table64ListController(std::unique_ptr<ListLayout> list, GameButton* stripButton, Clips clips,
                                             std::unique_ptr<DisplayObject> first,
                                             std::unique_ptr<DisplayObject> second)
    : list_(std::move(list)), stripButton_(stripButton), clips_(std::move(clips)), first_(std::move(first)),
      second_(std::move(second)) {
    if (stripButton_ != nullptr) {
        stripButton_->setListener(this);
    }
}

Table64ListController::~Table64ListController() {
    // The strip button usually lives in one of the objects below: let go of it before any of them goes.
    if (stripButton_ != nullptr && stripButton_->getListener() == this) {
        stripButton_->setListener(nullptr);
    }
    stripButton_ = nullptr;
    first_.reset();
    for (std::unique_ptr<MovieClip>& clip : clips_) {
        // A clip of a built-in file goes back to that file as one of a loaded file does.
        releasePanelPart(std::move(clip));
    }
    second_.reset();
    if (list_ != nullptr) {
        list_->removeAll();
        list_.reset();
    }
    popupsOpened_ = 0;
}

void Table64ListController::onButtonPressed(Button& button) {
    if (stripButton_ == nullptr || &button != stripButton_) {
        return;
    }
    ++popupsOpened_;
    openTable64Popup();
}

} // namespace ql
