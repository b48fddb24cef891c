#include "main/HomeTourShellHelpers.h"

#include <memory>

#include "app/RowModelView.h"
#include "data/rows/Table29Data.h"
#include "main/HomeTourLine.h"
#include "scene3d/ModelHolder.h"
#include "ui/MovieClip.h"
#include "ui/PopupParts.h"
#include "ui/TextField.h"
#include "ui/TextTemplate.h"

namespace {

size_t nodeMaskTourShownParts(const ql::ModelView& view) {
    size_t shown = 0;
    for (size_t i = 0; i < view.drawList.partCount(); ++i) shown += view.drawList.isVisible(i) ? 1 : 0;
    return shown;
}

// The first part of the model that is some other part's parent (null: none).
const ql::ModelPart* nodeMaskTourParentPart(const ql::ModelResource& resource) {
    for (const auto& part : resource.parts()) {
        for (const auto& other : resource.parts()) {
            if (other->parent == part.get()) return part.get();
        }
    }
    return resource.parts().empty() ? nullptr : resource.parts().front().get();
}

} // namespace

namespace {

void shellHelpersTourNodeMask(double seconds) {
    const ql::Table29Data* shown = ql::findInTable29(ql::String("archer_signature"), nullptr);
    std::unique_ptr<ql::MovieClip> card = ql::instantiatePopupPart("row_model_card");
    std::unique_ptr<ql::ModelViewportDisplay> display =
        card != nullptr && shown != nullptr ? ql::createRowModelView(nullptr, shown, card.get()) : nullptr;
    ql::ModelView* view = display != nullptr ? display->firstModel() : nullptr;
    if (view == nullptr || view->resource == nullptr) {
        printHomeTourLine(seconds, "model node mask: no model");
        return;
    }
    // The part that drives the first drawn mesh, and the first part that holds others (a bone chain).
    const ql::ModelPart* drawn = view->drawList.partCount() > 0 ? view->drawList.parts.front().node : nullptr;
    const ql::ModelPart* parent = nodeMaskTourParentPart(*view->resource);
    const ql::String drawnName = drawn != nullptr ? drawn->name : ql::String();
    const ql::String parentName = parent != nullptr ? parent->name : ql::String();
    const size_t all = nodeMaskTourShownParts(*view);
    // Hidden by its name in capitals: the names compare ignoring case.
    ql::String upper;
    upper.copyConvertedCase(drawnName, 1);
    view->setNodeVisible(upper, false);
    const size_t hidden = nodeMaskTourShownParts(*view);
    view->setNodeVisible(drawnName, true);
    const size_t again = nodeMaskTourShownParts(*view);
    view->showOnlyNodes({parentName});
    const size_t onlyParent = nodeMaskTourShownParts(*view);
    view->showOnlyNodes({parentName, drawnName});
    const size_t both = nodeMaskTourShownParts(*view);
    printHomeTourLine(seconds,
                      "model node mask of %s: %zu node(s), %zu of %zu part(s) drawn, %zu with \"%s\" hidden, %zu shown "
                      "again, %zu with only \"%s\" (a parent) shown, %zu with it and \"%s\"",
                      view->resource->name().c_str(), view->nodeMask.nodes().size(), all, view->drawList.partCount(),
                      hidden, upper.c_str(), again, onlyParent, parentName.c_str(), both, drawnName.c_str());
}

void shellHelpersTourTextTemplate(double seconds) {
    ql::TextField field;
    field.setMarkup(false);
    constexpr int32_t kShown = 6;
    ql::fillTextTemplate(field, "TID_TERMS_INFO", "TID_CATEGORY_TAB_%d", "TID_GAME_MODE_%d", kShown, 3, 250);
    printHomeTourLine(seconds, "text template filled for %d: \"%s\" (markup %s)", kShown, field.getText().c_str(),
                      field.isMarkup() ? "on" : "off");
}

} // namespace

void runHomeTourShellHelpers(double seconds) {
    shellHelpersTourNodeMask(seconds);
    shellHelpersTourTextTemplate(seconds);
}
