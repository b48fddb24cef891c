/*
 * Exercises five independent helpers in turn, each of which prints its own line and gives up early
 * when what it needs is absent. The two model steps build the same card and model view from
 * scratch, so neither depends on what the other did to its view. The texture step undoes its own
 * load, and the promise step waits for its tasks with a time limit. No results pass between the
 * steps, so their order affects just the order of the printed lines.
 */
#include "main/HomeTourShellHelpers.h"

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "screens/RowModelView.h"
#include "core/Log.h"
#include "core/NamedObjectSet.h"
#include "core/PromiseTask.h"
#include "data/rows/Table29Data.h"
#include "main/HomeTourLine.h"
#include "scene3d/ModelHolder.h"
#include "ui/MovieClip.h"
#include "ui/PopupParts.h"
#include "ui/TextField.h"
#include "ui/TextureResources.h"
#include "data/ResourceRegistry.h"
#include "ui/TextTemplate.h"

namespace {

// Counts the visible entries of the draw list. It is called again after each mask change, so the
// differences between the counts show what that change did.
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
    // When no part is another's parent, the first part stands in, so null comes back just for a
    // model without parts.
    return resource.parts().empty() ? nullptr : resource.parts().front().get();
}

} // namespace

namespace {

void shellHelpersTourNodeMask(double seconds) {
    const ql::Table29Data* shown = ql::findInTable29(ql::String("archer_signature"), nullptr);
    std::unique_ptr<ql::MovieClip> card = ql::instantiatePopupPart("row_model_card");
    // Built from the card's raw pointer and declared after it, so the display is destroyed before
    // the card. Keep this order of declarations.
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
    // Copies of the names, with an empty string where no part was found, so the calls below need
    // no null checks.
    const ql::String drawnName = drawn != nullptr ? drawn->name : ql::String();
    const ql::String parentName = parent != nullptr ? parent->name : ql::String();
    const size_t all = nodeMaskTourShownParts(*view);
    // Hidden by its name in capitals: the names compare ignoring case.
    ql::String upper;
    upper.copyConvertedCase(drawnName, 1);
    // Hidden under the capitalised name and shown again under the original one. If the names
    // matched by case, the first call would find nothing and `hidden` would equal `all`.
    view->setNodeVisible(upper, false);
    const size_t hidden = nodeMaskTourShownParts(*view);
    view->setNodeVisible(drawnName, true);
    const size_t again = nodeMaskTourShownParts(*view);
    // First the parent alone, then the parent together with the drawn part. Each count has to be
    // taken before the next call changes the mask.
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
    // Markup is switched off before filling, and the printed line reads the flag afterwards, so it
    // shows whether filling the template left the setting alone.
    field.setMarkup(false);
    constexpr int32_t kShown = 6;
    // The number goes into both key patterns, so 6 asks for TID_CATEGORY_TAB_6 and
    // TID_GAME_MODE_6. The values 3 and 250 are the template's two plain numbers.
    ql::fillTextTemplate(field, "TID_TERMS_INFO", "TID_CATEGORY_TAB_%d", "TID_GAME_MODE_%d", kShown, 3, 250);
    printHomeTourLine(seconds, "text template filled for %d: \"%s\" (markup %s)", kShown, field.getText().c_str(),
                      field.isMarkup() ? "on" : "off");
}

// A texture file loaded through the resource registry is listed under its name in the client's
// loaded-texture registry while it is loaded, and leaves the list when it is unloaded.
void shellHelpersTourLoadedTextures(double seconds) {
    const ql::LoadedTextureRegistry* registry = ql::loadedTextureRegistry();
    constexpr const char* kFile = "textures/hero-mask.png";
    // A file some screen holds already is left loaded: only the walk's own load is undone.
    const bool heldBefore = ql::ResourceRegistry::instance().loadedEntry(kFile) != nullptr;
    // Without a registry the load is never attempted, so that way out leaves nothing to unload.
    if (registry == nullptr || !ql::loadNowAndWait(kFile)) {
        printHomeTourLine(seconds, "loaded textures: %s", registry == nullptr ? "no registry" : "not loaded");
        return;
    }
    // Both counts are taken while the file is loaded. The last argument of the final print
    // searches again after the unload, for comparison.
    const size_t listed = registry->find(ql::String(kFile)).size();
    const size_t all = registry->count();
    if (heldBefore) {
        printHomeTourLine(seconds, "loaded textures: %s listed %zu time(s) among %zu, held elsewhere", kFile, listed,
                          all);
        return;
    }
    ql::unloadResource(kFile);
    printHomeTourLine(seconds, "loaded textures: %s listed %zu time(s) among %zu, %zu time(s) once unloaded", kFile,
                      listed, all, registry->find(ql::String(kFile)).size());
}

// A task that completes a promise, run on the worker pool, and one with an empty callable.
void shellHelpersTourPromiseTask(double seconds) {
    ql::WorkerPool* pool = ql::WorkerPool::getInstance();
    int counted = 0;
    // The callable writes to a local by reference, so the result is read below only once the
    // future is ready. The wait is limited to five seconds to keep a stalled pool from hanging the
    // walk.
    auto task = ql::PromiseTask::post(*pool, "home tour count", [&counted] { counted = 7; });
    const bool ready = task->future().wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    // Calling an empty std::function throws std::bad_function_call. The step checks that this
    // error arrives through the future, where get() rethrows it on this thread.
    auto empty = ql::PromiseTask::post(*pool, "home tour empty", std::function<void()>());
    const char* emptyAnswer = "no answer";
    if (empty->future().wait_for(std::chrono::seconds(5)) == std::future_status::ready) {
        try {
            empty->future().get();
            emptyAnswer = "a value";
        } catch (const std::bad_function_call&) {
            emptyAnswer = "the bad-function-call error";
        } catch (...) {
            emptyAnswer = "another error";
        }
    }
    // When the task has not finished, -1 is printed in place of `counted`, which the worker could
    // still be writing.
    printHomeTourLine(seconds, "promise task \"%s\" on the worker pool: %s, counted %d, an empty one answers %s",
                      task->name().c_str(), ready ? "done" : "not done", ready ? counted : -1, emptyAnswer);
}

// The archer's model parts entered into a set of named objects: names two parts share are reported once each.
struct TourNamedPart : ql::NamedObject {
    // Adapts a model part to the named-object interface without owning it. The returned name is a
    // view into the part's own string, so the model must outlive this object.
    explicit TourNamedPart(const ql::ModelPart& p) : part(&p) {}
    std::string_view objectName() const override { return part->name.view(); }
    const ql::ModelPart* part;
};

void shellHelpersTourNamedParts(double seconds) {
    const ql::Table29Data* shown = ql::findInTable29(ql::String("archer_signature"), nullptr);
    std::unique_ptr<ql::MovieClip> card = ql::instantiatePopupPart("row_model_card");
    std::unique_ptr<ql::ModelViewportDisplay> display =
        card != nullptr && shown != nullptr ? ql::createRowModelView(nullptr, shown, card.get()) : nullptr;
    ql::ModelView* view = display != nullptr ? display->firstModel() : nullptr;
    if (view == nullptr || view->resource == nullptr || view->resource->parts().empty()) {
        printHomeTourLine(seconds, "named model parts: no model");
        return;
    }
    std::vector<TourNamedPart> parts;
    // The set is given the addresses of these elements. The vector is therefore filled completely
    // before the first add, since growing it later would move them.
    parts.reserve(view->resource->parts().size());
    for (const auto& part : view->resource->parts()) parts.emplace_back(*part);
    ql::NamedObjectSet set;
    // Duplicate names are counted through the global error counter, as the difference before and
    // after the adds. Anything else that logged an error in between would be counted too.
    const int before = ql::getErrorCount();
    for (const TourNamedPart& part : parts) set.add(&part);
    const int reported = ql::getErrorCount() - before;
    const ql::String& firstName = view->resource->parts().front()->name;
    // Looks up a name known to be in the model, so "missing" would mean that the set lost it.
    const ql::NamedObject* found = set.findByName(firstName.view());
    printHomeTourLine(seconds, "named model parts of %s: %zu in the set, %d name report(s), \"%s\" %s",
                      view->resource->name().c_str(), set.size(), reported, firstName.c_str(),
                      found != nullptr ? "found" : "missing");
}

} // namespace

void runHomeTourShellHelpers(double seconds) {
    shellHelpersTourNodeMask(seconds);
    shellHelpersTourTextTemplate(seconds);
    shellHelpersTourLoadedTextures(seconds);
    shellHelpersTourPromiseTask(seconds);
    shellHelpersTourNamedParts(seconds);
}
