/*
 * Replaces a clip's placeholder with a live model viewport of the same size and place. All lookups
 * are checked before the clip is changed, so a failed call leaves it as it was.
 */
#include "screens/RowModelView.h"

#include <cstdlib>

#include "data/rows/Table29Data.h"
#include "ui/MovieClip.h"

namespace ql {

std::unique_ptr<ModelViewportDisplay> createRowModelView(const Table29Data* rowA, const Table29Data* rowB,
                                                         MovieClip* clip) {
    namespace rmv = row_model_view;
    MovieClip* container = clip != nullptr ? clip->findMovieClip(rmv::kContainerName) : nullptr;
    DisplayObject* placeholder = container != nullptr ? container->getChildByName(rmv::kPlaceholderName) : nullptr;
    // The placeholder must be a direct child of the container, because its child index there
    // decides where the viewport goes.
    if (rowB == nullptr || placeholder == nullptr || placeholder->getParent() != container) {
        return nullptr;
    }
    // The size comes from the placeholder's own space, while the centre below uses its bounds as
    // placed in the container.
    const QuadRect own = placeholder->getBoundsIn(placeholder);
    std::unique_ptr<ModelViewportDisplay> view = createModelViewport(
        rmv::kViewportKind, rowB, nullptr, false, true, own.right - own.left, own.bottom - own.top);
    // Centred where the placeholder's box is.
    const QuadRect placed = placeholder->getBounds();
    view->setPosition((placed.left + placed.right) / 2.0f, (placed.top + placed.bottom) / 2.0f);
    container->addChildAt(view.get(), container->getChildIndex(placeholder) + 1);
    placeholder->setVisible(false);
    if (rowB->isViewAnimated()) {
        view->setAnimation(rmv::kAnimation, rmv::kAnimation);
    } else {
        view->playAnimation(rmv::kAnimation, 0.0f);
    }
    // Comes after the animation is chosen, so the random advance applies to it.
    view->update(static_cast<float>(std::rand() % 100) * rmv::kStartStep);
    if (ModelView* model = view->firstModel()) {
        // A missing row A counts as offset 0. Offsets of 0.5 and 0.25 add up to 0.75 and move the
        // model by 25.8 units.
        const float x = ((rowA != nullptr ? rowA->getViewOffsetX() : 0.0f) + rowB->getViewOffsetX()) * rmv::kOffsetUnit;
        const float z = ((rowA != nullptr ? rowA->getViewOffsetZ() : 0.0f) + rowB->getViewOffsetZ()) * rmv::kOffsetUnit;
        model->node.setPosition(x, 0.0f, z);
        model->node.setScalarAndInvalidate(rmv::kOffsetUnit);
        model->node.updateTransform(true);
    }
    return view;
}

} // namespace ql
