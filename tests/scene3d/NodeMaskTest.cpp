#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "models/ModelResource.h"
#include "models/Skeleton.h"
#include "scene3d/ModelHolder.h"
#include "scene3d/NodeMask.h"
#include "scene3d/SceneDrawLists.h"

namespace ql {
namespace {

// Body (0) holds Arm (1), which holds Hand (2); Head (3) hangs on Body too; Tail (4) is a second root.
struct MaskTestModel {
    ModelResource resource;
    MaskTestModel() {
        const char* names[] = {"Body", "Arm", "Hand", "Head", "Tail"};
        const int parents[] = {-1, 0, 1, 0, -1};
        std::vector<ModelPart*> made;
        for (int i = 0; i < 5; ++i) {
            auto part = std::make_unique<ModelPart>();
            part->name = names[i];
            part->parent = parents[i] >= 0 ? made[static_cast<size_t>(parents[i])] : nullptr;
            made.push_back(part.get());
            resource.addNode(std::move(part));
        }
    }
    const ModelPart* part(size_t i) const { return resource.parts()[i].get(); }
};

std::string maskText(const NodeMask& mask) {
    std::string text;
    for (uint8_t byte : mask.bytes()) text += static_cast<char>('0' + byte);
    return text;
}

TEST(NodeMaskTest, SettingANodeSetsItsWholeSubtree) {
    struct Case {
        std::vector<std::pair<const char*, bool>> steps;
        const char* bytes;
    };
    const Case cases[] = {
        {{{"arm", false}}, "10011"},                 // no bytes yet: all shown first, then Arm and Hand hidden
        {{{"ARM", true}}, "01100"},                  // showing first: all hidden, Arm and Hand shown
        {{{"body", false}}, "00001"},                // the root takes its three descendants along
        {{{"Wing", false}}, "11111"},                // an unknown name: only the bytes are made
        {{{"Tail", false}, {"tail", true}}, "11111"}, // the second change finds the bytes there
        {{{"Body", false}, {"Arm", true}}, "01101"},  // Tail, outside the tree of Body, stays shown
    };
    MaskTestModel model;
    for (const Case& c : cases) {
        NodeMask mask = NodeMask::ofParts(model.resource);
        EXPECT_FALSE(mask.hasBytes());
        for (const auto& [name, visible] : c.steps) setNodeVisibleByName(mask, String(name), visible);
        EXPECT_EQ(maskText(mask), c.bytes) << c.steps.front().first;
    }
}

TEST(NodeMaskTest, ShowOnlyAndResetReplaceEveryByte) {
    struct Case {
        std::vector<String> names;
        const char* bytes;
    };
    const Case cases[] = {
        {{String("arm"), String("HEAD")}, "01010"}, // only the named nodes, not their subtrees
        {{String("Body"), String("Body")}, "10000"},
        {{String("Wing")}, "00000"},
        {{}, "00000"},
    };
    MaskTestModel model;
    for (const Case& c : cases) {
        NodeMask mask = NodeMask::ofParts(model.resource);
        setNodeVisibleByName(mask, String("Tail"), false);
        showOnlyNamedNodes(mask, c.names);
        EXPECT_EQ(maskText(mask), c.bytes);
    }
    NodeMask mask = NodeMask::ofParts(model.resource);
    resetNodeMask(mask, 1);
    EXPECT_EQ(maskText(mask), "11111");
    resetNodeMask(mask, 0);
    EXPECT_EQ(maskText(mask), "00000");
}

TEST(NodeMaskTest, SkeletonNodesByTextAndALoopedChainEnds) {
    Skeleton skeleton;
    for (const auto& [name, parent] : std::vector<std::pair<const char*, int32_t>>{
             {"hips", -1}, {"Spine", 0}, {"neck", 1}, {"loopA", 4}, {"loopB", 3}}) {
        SkeletonNode node;
        node.name = name;
        node.parentIndex = parent;
        skeleton.nodes.push_back(node);
    }
    NodeMask mask = NodeMask::ofSkeleton(skeleton);
    EXPECT_EQ(mask.nameKind(), NodeMask::NameKind::kText);
    setNodeVisibleByName(mask, String("SPINE"), false);
    EXPECT_EQ(maskText(mask), "10011");
    // Two nodes that are each other's parent: the walk up stops instead of running forever.
    setNodeVisibleByName(mask, String("loopa"), false);
    EXPECT_EQ(maskText(mask), "10000");
}

TEST(NodeMaskTest, TheDrawListShowsOnlyTheMaskedParts) {
    MaskTestModel model;
    ModelView view;
    view.resource = &model.resource;
    for (size_t i : {0u, 2u, 3u}) view.drawList.addMesh(nullptr, model.part(i), nullptr);
    view.drawList.addMesh(nullptr, nullptr, nullptr); // a part no node drives
    view.drawList.parts.back().visible = false;

    view.setNodeVisible(String("arm"), false);
    EXPECT_EQ((std::vector<bool>{view.drawList.isVisible(0), view.drawList.isVisible(1), view.drawList.isVisible(2),
                                 view.drawList.isVisible(3)}),
              (std::vector<bool>{true, false, true, false}));
    view.showOnlyNodes({String("hand")});
    EXPECT_EQ((std::vector<bool>{view.drawList.isVisible(0), view.drawList.isVisible(1), view.drawList.isVisible(2),
                                 view.drawList.isVisible(3)}),
              (std::vector<bool>{false, true, false, false}));

    ModelView bare; // no resource: nothing to name
    bare.drawList.addMesh(nullptr, model.part(0), nullptr);
    bare.setNodeVisible(String("Body"), false);
    EXPECT_TRUE(bare.drawList.isVisible(0));
    EXPECT_FALSE(bare.nodeMask.hasBytes());
}

} // namespace
} // namespace ql
