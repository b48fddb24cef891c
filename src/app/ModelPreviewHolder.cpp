/*
 * Puts a model viewport over a hidden anchor and keeps it in a map under a numeric id. The map
 * owns the view and its optional model, while the display tree only gets a raw pointer. Dropping
 * an id therefore detaches the view first and then frees both.
 */
#include "app/ModelPreviewHolder.h"

#include <climits>

#include "app/ModelViewportDisplay.h"
#include "ui/DisplayObject.h"

namespace ql {

namespace {

ModelPreviewHolder::ModelMaker gPreviewModelMaker = nullptr;

} // namespace

void ModelPreviewHolder::setPreviewModelMaker(ModelMaker maker) { gPreviewModelMaker = maker; }

ModelPreviewHolder::ModelMaker ModelPreviewHolder::previewModelMaker() { return gPreviewModelMaker; }

ModelPreviewHolder& ModelPreviewHolder::instance() {
    static ModelPreviewHolder holder;
    return holder;
}

int32_t ModelPreviewHolder::showPreview(DisplayObject* anchor, const Table29Data* row) {
    Sprite* parent = anchor != nullptr ? anchor->getParent() : nullptr;
    if (row == nullptr || parent == nullptr) {
        return 0;
    }
    // The size comes from the anchor's own space, the position below from getBounds(): edges 10
    // and 50 give a centre of 30.
    const QuadRect own = anchor->getBoundsIn(anchor);
    std::unique_ptr<ModelViewportDisplay> view =
        createModelViewport(kViewportKind, row, nullptr, false, true, own.right - own.left, own.bottom - own.top);
    if (view == nullptr) {
        return 0;
    }
    view->updateOnDraw = true; // its popup holds no update of its own: the models play as it is drawn
    const QuadRect placed = anchor->getBounds();
    view->setPosition((placed.left + placed.right) / 2.0f, (placed.top + placed.bottom) / 2.0f);
    // One index above the anchor, so the view takes its place in the drawing order.
    parent->addChildAt(view.get(), parent->getChildIndex(anchor) + 1);
    anchor->setVisible(false);
    const int32_t id = nextId_;
    // Wraps to 1 instead of overflowing, and so never yields 0, which callers read as failure.
    nextId_ = nextId_ == INT32_MAX ? 1 : nextId_ + 1;
    Held& held = previews_[id];
    held.view = std::move(view);
    held.model = gPreviewModelMaker != nullptr ? gPreviewModelMaker(row) : nullptr;
    if (held.model != nullptr) held.model->onShown();
    return id;
}

bool ModelPreviewHolder::dropPreview(int32_t id) {
    const auto found = previews_.find(id);
    if (found == previews_.end()) {
        return false;
    }
    // Must come before the erase, which deletes the view.
    found->second.view->removeFromParent();
    previews_.erase(found);
    return true;
}

// The map keeps ownership, so the pointer is good only until that id is dropped.
ModelViewportDisplay* ModelPreviewHolder::findPreview(int32_t id) const {
    const auto found = previews_.find(id);
    return found != previews_.end() ? found->second.view.get() : nullptr;
}

HeldPreviewModel* ModelPreviewHolder::findModel(int32_t id) const {
    const auto found = previews_.find(id);
    return found != previews_.end() ? found->second.model.get() : nullptr;
}

} // namespace ql
