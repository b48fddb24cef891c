#include "main/HomeTourWorldObjects.h"

#include "main/HomeTourLine.h"
#include "models/ModelMaterial.h"
#include "models/ModelMaterialBinding.h"
#include "scene3d/ModelHolder.h"
#include "views3d/ModelCards.h"
#include "views3d/WorldView.h"

namespace {

// A model of one visible, unposed part drawn with its own material.
struct WalkModel {
    WalkModel() {
        material.shaderName = "model_lit";
        material.updateShaderKey();
        binding.setProgramLookup([](const std::string&) { return std::shared_ptr<ql::ProgramPair>(); });
        binding.build("model_lit", material); // no programs on the walk: only the material is bound
        ql::DrawListPart part;
        part.visible = true;
        part.materials.push_back(&binding);
        view.drawList.parts.push_back(part);
        view.node.view = &view;
    }
    ql::ModelMaterial material;
    ql::ModelMaterialBinding binding{nullptr};
    ql::ModelView view;
};

} // namespace

void runHomeTourWorldObjects(double seconds) {
    WalkModel wall, banner, crate, tent;
    int wallObject = 0, crateObject = 0;
    ql::WorldView world(1024.0f, 576.0f);
    ql::WorldObjectModel entering;
    entering.object = &wallObject;
    entering.view = &wall.view;
    entering.secondView = &banner.view;
    entering.logicX = 600;
    entering.logicY = 300;
    entering.rowKind = 6;
    entering.rowName = ql::String("wall");
    ql::SceneNode* wallNode = world.addObjectModel(entering, false);
    entering = {};
    entering.object = &crateObject;
    entering.view = &crate.view;
    entering.logicX = 900;
    entering.logicY = 300;
    entering.rowKind = 13;
    ql::SceneNode* crateNode = world.addObjectModel(entering, false);
    const ql::WorldModelCards& cards = world.modelCards();
    const size_t objects = cards.objects.size();
    const size_t registered = cards.registeredItems.size();
    const bool wallCarded = !cards.objects.empty() && cards.objects[0].card != nullptr;
    const size_t wallShows = wallCarded ? cards.objects[0].card->shownNodes.size() : 0;
    const bool wallCasts = !cards.objects.empty() && cards.objects[0].staticCaster;
    const bool crateShown = crateNode != nullptr && crateNode->isVisible() && world.cardCount() == 1;
    // The tent fades: a card stands in for it; asked twice, it keeps that one card.
    world.addNodeCard(tent.view.node, 0.5f);
    world.addNodeCard(tent.view.node, 0.25f);
    const size_t nodeCards = cards.nodeCards.size();
    const bool tentHidden = !tent.view.node.isVisible();
    const size_t batchCards = world.cardBatch()->entries().size();
    // A frame hands the static wall's place to the shadow fit.
    const ql::Matrix4 projection = ql::Matrix4::perspective(60.0f, 16.0f / 9.0f, 1.0f, 5000.0f);
    world.draw(ql::Matrix4{}, projection, 0.1f, nullptr, nullptr);
    world.draw(ql::Matrix4{}, projection, 0.1f, nullptr, nullptr);
    const int passesBefore = world.shadowPasses();
    // Everything leaves: the wall leaves its place to be drawn into the shadow map again.
    const bool wallLeft = world.removeObjectModel(&wallObject);
    const size_t focusLeft = cards.shadowFocusPoints.size();
    world.removeNode(tent.view.node, true);
    const bool tentShown = tent.view.node.isVisible() && world.modelCard(&tent.view.node) == nullptr;
    world.removeObjectModel(&crateObject);
    world.draw(ql::Matrix4{}, projection, 0.1f, nullptr, nullptr);
    const int redrawn = world.shadowPasses() - passesBefore;
    printHomeTourLine(seconds,
                      "world objects: %zu object(s) entered (%s), the wall %s showing %zu model(s) and casting a static "
                      "shadow: %s; the crate shown as itself: %s; %zu material item(s) registered; the tent behind %zu "
                      "node card(s), hidden: %s; %zu card(s) in the batch; the wall left: %s (%zu focus point(s), the "
                      "shadow map drawn %d more time(s)); the tent shown again: %s; %zu object(s), %zu card(s) and %zu "
                      "item(s) left",
                      objects, wallNode != nullptr && crateNode != nullptr ? "both" : "not both",
                      wallCarded ? "carded" : "not carded", wallShows, wallCasts ? "yes" : "no", crateShown ? "yes" : "no",
                      registered, nodeCards, tentHidden ? "yes" : "no", batchCards, wallLeft ? "yes" : "no", focusLeft,
                      redrawn, tentShown ? "yes" : "no", cards.objects.size(), world.cardBatch()->entries().size(),
                      cards.registeredItems.size());
}
