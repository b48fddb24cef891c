/*
 * Builds four small models, enters two of them into a world view as objects and a third as a
 * fading node, then takes them all out again. The fourth joins the first as its second view.
 * Counts and flags are copied into locals between the stages, because the bookkeeping they come
 * from is a live reference that changes with each entry, draw and removal. The single printed line
 * sets those copies beside what is left at the end.
 */
#include "main/HomeTourWorldObjects.h"

#include "main/HomeTourLine.h"
#include "models/ModelMaterial.h"
#include "models/ModelMaterialBinding.h"
#include "scene3d/ModelHolder.h"
#include "scene3d/ScenePasses.h"
#include "ui/ShapeKinds.h"
#include "views3d/ModelCards.h"
#include "views3d/WorldView.h"

namespace {

// A model of one visible, unposed part drawn with its own material.
struct WalkModel {
    // The draw list and the node hold the addresses of this object's own members, so a WalkModel
    // must stay where it was built: a copy would still point into the first one.
    WalkModel() {
        material.shaderName = "model_lit";
        material.updateShaderKey();
        // The lookup answers null for every name, which lets the binding be built without any
        // shader program.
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
    // Declared before the world, so they are destroyed after it and the views it was given outlive
    // it.
    WalkModel wall, banner, crate, tent;
    // Their values are not used: the addresses identify the objects on entry and again on removal.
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
    // Clears the wall's fields, otherwise the crate would enter with the banner as its second view
    // and the name "wall".
    entering = {};
    entering.object = &crateObject;
    entering.view = &crate.view;
    entering.logicX = 900;
    entering.logicY = 300;
    entering.rowKind = 13;
    // The crate's name tag over it, sized by its distance from the camera and tinted by its second display
    // object; its visual fades it out later.
    ql::WorldObjectVisual crateVisual;
    crateVisual.hasDisplayObject = true;
    crateVisual.overlayBaseSize = 2.0f;
    crateVisual.tintColour.setMultiplyRgb(1.0f, 0.5f, 0.0f);
    ql::TexturedQuadShape tagPicture;
    ql::SceneOverlaySprite crateTag;
    ql::TexturedQuadShape* tagImage = &tagPicture;
    crateTag.addChild(tagImage);
    entering.visual = &crateVisual;
    entering.overlay = &crateTag;
    ql::SceneNode* crateNode = world.addObjectModel(entering, false);
    // A reference, not a copy: read again in the final print, it shows the state after the
    // removals.
    const ql::WorldModelCards& cards = world.modelCards();
    const size_t objects = cards.objects.size();
    const size_t registered = cards.registeredItems.size();
    // The wall entered first, so its record is index 0; the emptiness test comes before each such
    // access.
    const bool wallCarded = !cards.objects.empty() && cards.objects[0].card != nullptr;
    const size_t wallShows = wallCarded ? cards.objects[0].card->shownNodes.size() : 0;
    const bool wallCasts = !cards.objects.empty() && cards.objects[0].staticCaster;
    // The wall's card is the one counted here. A count of 2 would mean that the crate had been
    // given a card too.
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
    // The camera 6000 units from the crate: its tag 2 x 12000 / 6000 = 4 pixels, tinted orange.
    crateNode->setPosition(0.0f, 0.0f, 0.0f);
    world.draw(ql::Matrix4::fromTranslation(0.0f, 0.0f, -6000.0f), projection, 0.1f, nullptr, nullptr);
    const int tagPixels = crateTag.pixelSize;
    // The half green multiplier set above reads back as 127 on the 0 to 255 scale (0.5 x 255 =
    // 127.5, cut off), and the zero blue as 0.
    const bool tagTinted = crateTag.isVisible() && crateTag.getColorTransform().multiplyGreen == 127 &&
                           crateTag.getColorTransform().multiplyBlue == 0;
    // The faded alpha reaches the tag during a draw, so another frame has to run before its
    // visibility is read.
    crateVisual.displayColour.multiplyAlpha = 0;
    world.draw(ql::Matrix4::fromTranslation(0.0f, 0.0f, -6000.0f), projection, 0.1f, nullptr, nullptr);
    const bool tagHiddenFaded = !crateTag.isVisible();
    // Taken after the earlier frames, so the difference further down covers just the removals and
    // the one draw that follows them.
    const int passesBefore = world.shadowPasses();
    // Everything leaves: the wall leaves its place to be drawn into the shadow map again.
    const bool wallLeft = world.removeObjectModel(&wallObject);
    // Read before the next draw, so it shows what the removal itself did to the focus points.
    const size_t focusLeft = cards.shadowFocusPoints.size();
    world.removeNode(tent.view.node, true);
    // Both halves are needed: the node has to be visible again and no card may still stand in for
    // it.
    const bool tentShown = tent.view.node.isVisible() && world.modelCard(&tent.view.node) == nullptr;
    // The crate's visual and tag were declared after the world and are destroyed before it, so the
    // crate has to leave while they still exist.
    world.removeObjectModel(&crateObject);
    world.draw(ql::Matrix4{}, projection, 0.1f, nullptr, nullptr);
    const int redrawn = world.shadowPasses() - passesBefore;
    printHomeTourLine(seconds,
                      "world objects: %zu object(s) entered (%s), the wall %s showing %zu model(s) and casting a static "
                      "shadow: %s; the crate shown as itself: %s; %zu material item(s) registered; the tent behind %zu "
                      "node card(s), hidden: %s; %zu card(s) in the batch; the wall left: %s (%zu focus point(s), the "
                      "shadow map drawn %d more time(s)); the tent shown again: %s; %zu object(s), %zu card(s) and %zu "
                      "item(s) left; the crate's tag %d pixel(s) from 6000 units, tinted by its second display object: %s, "
                      "hidden once the crate faded out: %s",
                      objects, wallNode != nullptr && crateNode != nullptr ? "both" : "not both",
                      wallCarded ? "carded" : "not carded", wallShows, wallCasts ? "yes" : "no", crateShown ? "yes" : "no",
                      registered, nodeCards, tentHidden ? "yes" : "no", batchCards, wallLeft ? "yes" : "no", focusLeft,
                      redrawn, tentShown ? "yes" : "no", cards.objects.size(), world.cardBatch()->entries().size(),
                      cards.registeredItems.size(), tagPixels, tagTinted ? "yes" : "no", tagHiddenFaded ? "yes" : "no");
}
