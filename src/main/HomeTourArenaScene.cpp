#include "main/HomeTourArenaScene.h"

#include <memory>

#include "main/HomeTourLine.h"
#include "models/ModelResource.h"
#include "scene3d/ModelHolder.h"
#include "views3d/WorldView.h"

void runHomeTourArenaScene(double seconds) {
    // The gate: a base, a torch whose flame hangs under its marker part, and the left flag.
    ql::ModelPart base;
    base.name = ql::String("base");
    ql::ModelPart marker;
    marker.name = ql::String("torch_marker");
    ql::ModelPart flame;
    flame.name = ql::String("flame");
    flame.parent = &marker;
    ql::ModelPart flag;
    flag.name = ql::String("flag_left");
    ql::ModelView gate;
    for (ql::ModelPart* part : {&base, &flame, &flag}) {
        ql::DrawListPart drawn;
        drawn.node = part;
        gate.drawList.parts.push_back(drawn);
    }
    // A stand-in for a model not shown yet: every part of it posed by animation.
    ql::ModelView standIn;
    ql::DrawListPart moving;
    moving.node = &base;
    moving.animated = true;
    standIn.drawList.parts.push_back(moving);

    ql::WorldView world(1024.0f, 576.0f);
    world.setMapSize(4, 3);
    const size_t focusBefore = world.shadowFit().shadowFocusPoints.size();
    ql::SceneNode* shown = world.addModelNode(&gate, 1, true, false, true, true, 2.0f, 1.0f, 90.0f);
    const size_t focusAfterGate = world.shadowFit().shadowFocusPoints.size();
    ql::SceneNode* hidden = world.addModelNode(&standIn, 2, false, false, true, true, 0.5f, 0.5f, 0.0f);
    const size_t focusAfterStandIn = world.shadowFit().shadowFocusPoints.size();
    ql::SceneNode* refused = world.addModelNode(&gate, 5, true, false, false, false, 0.0f, 0.0f, 0.0f);
    world.rebuildTileTable();
    const auto& markers = world.markers(1);
    printHomeTourLine(seconds,
                      "arena scene: gate at %.0f,%.0f,%.0f turned %.0f, stand-in at z %.0f; shadow focus points +%zu "
                      "then +%zu; %zu marker(s) in scene 1 (%s over %zu part(s)); key part slot 0 %s; tiles: gate on "
                      "2,1 %s, stand-in on 0,0 %s; scene 5 %s",
                      shown != nullptr ? shown->position.x : 0.0f, shown != nullptr ? shown->position.y : 0.0f,
                      shown != nullptr ? shown->position.z : 0.0f, shown != nullptr ? shown->rotationZ : 0.0f,
                      hidden != nullptr ? hidden->position.z : 0.0f, focusAfterGate - focusBefore,
                      focusAfterStandIn - focusAfterGate, markers.size(),
                      markers.empty() ? "none" : markers[0].marker->name.c_str(),
                      markers.empty() ? size_t{0} : markers[0].partIndices.size(),
                      world.keyPart(0) != nullptr ? world.keyPart(0)->name.c_str() : "empty",
                      world.tileModel(2, 1) == shown ? "yes" : "no", world.tileModel(0, 0) == hidden ? "yes" : "no",
                      refused == nullptr ? "refused" : "taken");
}
