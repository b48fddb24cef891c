/*
 * Looks up two table rows, makes a model view inside a card and draws that card once, then reports
 * the state it finds. Without the card or the shown row nothing is made, while a missing placed
 * row is passed on as null and printed as "no item". The card is created before the view and so
 * outlives it, since locals are destroyed in reverse order.
 */
#include "main/HomeTourRowModel.h"

#include <memory>

#include "screens/RowModelView.h"
#include "data/rows/Table29Data.h"
#include "main/HomeTourLine.h"
#include "ui/DrawContext.h"
#include "ui/MovieClip.h"
#include "ui/PopupParts.h"
#include "views3d/ModelViewportView.h"

void runHomeTourRowModel(double seconds) {
    const ql::Table29Data* placed = ql::findInTable29(ql::String("bow"), nullptr);
    const ql::Table29Data* shown = ql::findInTable29(ql::String("archer_signature"), nullptr);
    std::unique_ptr<ql::MovieClip> card = ql::instantiatePopupPart("row_model_card");
    if (card == nullptr || shown == nullptr) {
        printHomeTourLine(seconds, "row model view: no card or no row");
        return;
    }
    const ql::ModelViewportServices& services = ql::modelViewportServices();
    // The size callbacks may be unset; a size of 0 then puts the card at the origin and gives the
    // draw an empty viewport.
    const int screenWidth = services.screenWidth ? services.screenWidth() : 0;
    const int screenHeight = services.screenHeight ? services.screenHeight() : 0;
    ql::Matrix2x3 middle;
    // Half the screen in each direction: 1280 by 720 puts the card's origin at (640, 360).
    middle.tx = static_cast<float>(screenWidth) / 2.0f;
    middle.ty = static_cast<float>(screenHeight) / 2.0f;
    card->setMatrix(middle);
    std::unique_ptr<ql::ModelViewportDisplay> view = ql::createRowModelView(placed, shown, card.get());
    // Looked up after the view is made, because the print tells whether the placeholder is hidden
    // by then; a card without the container gives null here and a "no" below.
    const ql::DisplayObject* placeholder =
        card->findMovieClip(ql::row_model_view::kContainerName) != nullptr
            ? card->findMovieClip(ql::row_model_view::kContainerName)->getChildByName(ql::row_model_view::kPlaceholderName)
            : nullptr;
    if (view == nullptr || view->firstModel() == nullptr) {
        printHomeTourLine(seconds, "row model view: not made");
        return;
    }
    // One frame of the screen: the card drawn where the screen shows it.
    ql::DrawContext context;
    context.viewport = {0.0f, 0.0f, static_cast<float>(screenWidth), static_cast<float>(screenHeight)};
    card->draw(context, ql::Matrix2x3{}, ql::ColorTransform{}, 0, 1.0f / 30.0f);
    // Content of another type casts to null, and the frame and pass counts then print as 0.
    const auto* content = dynamic_cast<const ql::ModelViewportContent*>(view->getContent().get());
    const ql::QuadRect& bounds = view->localBounds();
    const ql::ModelView& model = *view->firstModel();
    printHomeTourLine(seconds,
                      "row model view of %s over %s: %.0fx%.0f viewport \"%s\" of kind %d, placeholder hidden %s, "
                      "model at (%.1f, %.1f, %.1f) with %s, animation %d, window mode %d of %dx%d; drawn %d frame(s) in "
                      "%zu pass(es)",
                      shown->getName().c_str(), placed != nullptr ? placed->getName().c_str() : "no item",
                      static_cast<double>(bounds.right - bounds.left), static_cast<double>(bounds.bottom - bounds.top),
                      view->viewport()->name.c_str(), model.scaleKind,
                      placeholder != nullptr && !placeholder->isVisible() ? "yes" : "no",
                      static_cast<double>(model.node.position.x), static_cast<double>(model.node.position.y),
                      static_cast<double>(model.node.position.z),
                      model.resource != nullptr ? "its model loaded" : "no model", model.animation,
                      view->renderArea.kind, view->renderArea.right, view->renderArea.top,
                      content != nullptr ? content->framesDrawn : 0, content != nullptr ? content->lastPasses.size() : 0);
}
