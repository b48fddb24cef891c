/*
 * Checks ModelResource and ModelMaterial on models built in memory: dependency lists, lookup by
 * name and through linked models, shader keys, sorting, pose names and the merging of skeletons.
 * Links are resolved through a process-wide lookup function, which the link test points at its own
 * table and clears at the end. The pose and skeleton tests build part trees with addPosePart, and
 * UnifyFixture adds skinned meshes over them.
 */
#include <gtest/gtest.h>

#include <map>

#include "models/ModelImporter.h"
#include "models/ModelResource.h"

namespace ql {
namespace {

TEST(ModelResource, DependenciesAreCutAtTheMarkerAndKeptOnce) {
    ModelResource resource;
    struct Case {
        const char* path;
        bool added;
    };
    // The order matters: "textures/a.png#repeat" is refused because, cut at the marker, it equals
    // the entry before it. "#x" is refused because nothing is left after the cut.
    const Case cases[] = {
        {"textures/a.png", true}, {"textures/a.png#repeat", false}, {"", false},
        {kModelNoFileText, false}, {"textures/b.png#clamp", true},  {"#x", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(resource.addDependency(c.path), c.added) << c.path;
    }
    EXPECT_EQ(resource.dependencies(), (std::vector<String>{"textures/a.png", "textures/b.png"}));
}

TEST(ModelResource, NamesFindTheFirstPartAndDirectoriesEndWithTheSeparator) {
    ModelResource resource;
    for (const char* name : {"a", "b", "a"}) {
        auto part = std::make_unique<ModelPart>();
        part->name = name;
        resource.addNode(std::move(part));
    }
    EXPECT_EQ(resource.findByName("a"), resource.parts()[0].get());
    EXPECT_EQ(resource.findByName("c"), nullptr);
    // The hash values are fixed literally, so a change to the hash function shows up here.
    EXPECT_EQ(modelNameHash(""), 0xcbf29ce484222325ull);
    EXPECT_EQ(modelNameHash("a"), 0xaf63dc4c8601ec8cull);
    // The cut comes after the last separator of either kind, so "m/n\o.qlm" keeps "m/n\"; a path
    // without a separator has an empty directory.
    const std::pair<const char*, const char*> paths[] = {
        {"models/a.qlm", "models/"}, {"a.qlm", ""}, {"x\\y\\z.qlm", "x\\y\\"}, {"m/n\\o.qlm", "m/n\\"}};
    for (const auto& [path, directory] : paths) {
        EXPECT_EQ(directoryOfPath(path), directory) << path;
    }
}

// Maps paths to models that live in the test using them. The map does not own them, so the
// pointers are good only while that test runs.
std::map<std::string, ModelResource*>& linkedModels() {
    static std::map<std::string, ModelResource*> models;
    return models;
}

// A plain function, so that its address can be installed as the lookup; it gets at the table
// through linkedModels and returns null for an unknown path.
ModelResource* lookUpTestModel(const String& path) {
    const auto found = linkedModels().find(std::string(path.view()));
    return found == linkedModels().end() ? nullptr : found->second;
}

TEST(ModelResource, MaterialsAreFoundThroughLinksDepthFirstAndCyclesEnd) {
    ModelResource first, second, nested, resource;
    auto addMaterial = [](ModelResource& r, const char* name, const char* shader) {
        auto m = std::make_unique<ModelMaterial>(&r);
        m->name = name;
        m->shaderName = shader;
        r.addMaterial(std::move(m));
    };
    addMaterial(second, "wood", "second");
    addMaterial(nested, "wood", "nested");
    AnimationRange firstLinks;
    // Four pieces separated by bars, of which one is empty and one has no resource, which leaves
    // the two links counted below.
    firstLinks.linkedResourceNames = "nested||loop|absent";
    first.setAnimationRange(firstLinks);
    AnimationRange loop;
    loop.linkedResourceNames = "main";
    ModelResource loopBack;
    loopBack.setAnimationRange(loop);
    AnimationRange links;
    links.linkedResourceNames = "first|second";
    resource.setAnimationRange(links);
    // Closes the cycle: the resource links to first, first to loop, and loop back to "main", which
    // is the resource itself.
    linkedModels() = {{"first", &first}, {"second", &second}, {"nested", &nested}, {"loop", &loopBack}, {"main", &resource}};
    setModelResourceLookup(&lookUpTestModel);

    ModelMaterial* found = resource.findMaterial("wood");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->shaderName, "nested"); // the first link is searched in full, its own links included
    EXPECT_EQ(first.linkedCount(), 2);      // empty pieces and paths without a resource are not links
    // No model has this material, so the search has to go through every link, the cycle included,
    // before it can answer null.
    EXPECT_EQ(resource.findMaterial("stone"), nullptr); // the loop back to the resource ends
    ModelResource alone;
    EXPECT_EQ(alone.findMaterial("wood"), nullptr);
    EXPECT_EQ(alone.linkedCount(), 0);
    // Clears the process-wide lookup so that later tests do not reach the models of this one.
    setModelResourceLookup(nullptr);
}

TEST(ModelResource, ShaderKeysFollowFeaturesAndTextures) {
    ModelMaterial material;
    material.shaderName = "model";
    struct Case {
        uint32_t flags;
        const char* texture0;
        const char* key;
    };
    // BASE_TEXTURE appears only if the base flag is set and slot 0 names a texture; without a
    // texture, the vertex colour flag adds BASE_VERTEX_COLOUR instead. The defines follow the
    // shader name directly, each ending with a line break.
    const Case cases[] = {
        {0, "", "model"},
        {ModelMaterialFeature::kBaseTexture, "a.png", "model#define BASE 302\n#define BASE_TEXTURE 303\n"},
        {ModelMaterialFeature::kBaseTexture | ModelMaterialFeature::kVertexColour, "",
         "model#define BASE 302\n#define BASE_VERTEX_COLOUR 304\n"},
        {ModelMaterialFeature::kTint | ModelMaterialFeature::kFog, "", "model#define TINT 301\n#define FOG 326\n"},
    };
    for (const Case& c : cases) {
        material.setFlags(c.flags);
        material.texture(0) = c.texture0;
        // One material serves all cases, so the key must be built afresh on each call and not
        // appended to the last one.
        material.updateShaderKey();
        EXPECT_EQ(material.shaderKey, c.key) << c.flags;
    }
    // A slot number this high reads as an empty name.
    EXPECT_TRUE(material.texture(40).isEmpty());
    // By render mode (its low 3 bits: 8 is mode 0) unless the override decides.
    const bool sortedByMode[9] = {true, false, true, true, false, true, false, false, true};
    // Override 0 leaves the choice to the mode, 1 always sorts and 2 never does, whatever the
    // mode.
    for (int32_t mode = 0; mode < 9; ++mode) {
        material.setRenderMode(mode);
        material.sortOverride = 0;
        EXPECT_EQ(material.needsSorting(), sortedByMode[mode]) << mode;
        material.sortOverride = 1;
        EXPECT_TRUE(material.needsSorting()) << mode;
        material.sortOverride = 2;
        EXPECT_FALSE(material.needsSorting()) << mode;
    }
}

} // namespace
} // namespace ql

namespace ql {
namespace {

// Adds a part and returns a plain pointer that stays valid while the resource lives, for use as
// the parent of later parts. A negative kind means no component; any other kind becomes a
// component without a mesh.
ModelPart* addPosePart(ModelResource& resource, const char* name, ModelPart* parent, int32_t componentKind) {
    auto part = std::make_unique<ModelPart>();
    part->name = name;
    part->parent = parent;
    if (componentKind >= 0) {
        part->addComponent(std::make_unique<MeshComponent>(componentKind));
    }
    ModelPart* raw = part.get();
    resource.addNode(std::move(part));
    return raw;
}

TEST(ModelResource, PoseNamesAreSortedWithEveryPartBeforeItsDescendants) {
    ModelResource resource;
    ModelPart* b = addPosePart(resource, "B", nullptr, -1);
    ModelPart* a = addPosePart(resource, "A", b, -1);
    addPosePart(resource, "C", a, PartComponent::kMesh);       // a rigid mesh: listed
    addPosePart(resource, "D", nullptr, PartComponent::kSkinnedMesh); // skinned only: not listed by itself
    addPosePart(resource, "E", nullptr, PartComponent::kLight);
    // The bone lists are A, A, ghost and B, A, ghost, so names repeat within a mesh and across
    // meshes but are expected once. B comes before A because it is A's parent, and "ghost", which
    // names no part, is still listed, at the end.
    for (const char* bones : {"A", "B"}) {
        auto mesh = std::make_unique<ModelMesh>();
        for (const char* name : {bones, "A", "ghost"}) {
            auto bone = std::make_unique<Bone>();
            bone->name = name;
            mesh->bones.push_back(std::move(bone));
        }
        resource.addMesh(std::move(mesh));
    }
    EXPECT_EQ(resource.getPoseNames(), (std::vector<String>{"B", "A", "C", "ghost"}));
    ModelResource empty;
    EXPECT_TRUE(empty.getPoseNames().empty());
}

} // namespace
} // namespace ql

namespace ql {
namespace {

// Two skinned meshes over the parts root > arm > hand, and a rigid part.
struct UnifyFixture {
    ModelResource resource;
    UnifyFixture() {
        ModelPart* root = addPosePart(resource, "root", nullptr, -1);
        ModelPart* arm = addPosePart(resource, "arm", root, -1);
        addPosePart(resource, "hand", arm, -1);
        addPosePart(resource, "sword", nullptr, PartComponent::kMesh);
    }
    // Each joint word holds four one-byte bone indices for one vertex, hence the four weights per
    // word. armScale changes a single matrix element of the bone "arm", which lets two meshes
    // disagree about it.
    ModelMesh& addMesh(std::vector<const char*> bones, std::vector<uint32_t> jointWords, float armScale = 1.0f) {
        auto mesh = std::make_unique<ModelMesh>();
        for (const char* name : bones) {
            auto bone = std::make_unique<Bone>();
            bone->name = name;
            if (std::string(name) == "arm") bone->inverseBindMatrix.m[0] = armScale;
            mesh->bones.push_back(std::move(bone));
        }
        mesh->jointWords = jointWords;
        mesh->weights.assign(jointWords.size() * 4, 0);
        for (size_t v = 0; v < jointWords.size(); ++v) mesh->weights[v * 4] = 65535; // only the first pair counts
        mesh->skinVertexCount = static_cast<int32_t>(jointWords.size());
        // The reference outlives the move, because only ownership passes to the resource.
        ModelMesh& raw = *mesh;
        resource.addMesh(std::move(mesh));
        return raw;
    }
    static std::vector<String> names(const ModelMesh& mesh) {
        std::vector<String> out;
        for (const auto& bone : mesh.bones) out.push_back(bone->name);
        return out;
    }
};

TEST(ModelResource, SkeletonsUnifyIntoOneParentFirstListAndJointsAreRenumbered) {
    UnifyFixture f;
    // Vertex 0 is weighted to bone 0, hand, and vertex 1 to bone 1, arm, through the top byte of
    // its word; no word names bone 2.
    ModelMesh& first = f.addMesh({"hand", "arm", "unused"}, {0x00000000u, 0x01000000u});
    ModelMesh& second = f.addMesh({"root", "arm"}, {0x01000000u, 0x00000000u});
    EXPECT_TRUE(f.resource.unifySkeletons({}, true));
    // arm goes before hand (its descendant); root, met in the second mesh, before arm; the bone no vertex
    // weights is dropped; the rigid part is an identity bone at the end.
    EXPECT_EQ(UnifyFixture::names(first), (std::vector<String>{"root", "arm", "hand", "sword"}));
    // Both meshes get the full list, including bones they did not have before: root for the first,
    // hand for the second.
    EXPECT_EQ(UnifyFixture::names(second), UnifyFixture::names(first));
    // hand 0 -> 2, arm 1 -> 1: every byte of a word goes through the table, unweighted ones too.
    EXPECT_EQ(first.jointWords, (std::vector<uint32_t>{0x02020202u, 0x01020202u}));
    // In the second mesh root and arm already had the numbers 0 and 1, so its words stay the same.
    EXPECT_EQ(second.jointWords, (std::vector<uint32_t>{0x01000000u, 0x00000000u}));
    EXPECT_TRUE(f.resource.unifySkeletons({}, true)); // kept
    EXPECT_TRUE(f.resource.hasParts({"root", "hand"}));
    EXPECT_FALSE(f.resource.hasParts({"root", "tail"}));
}

TEST(ModelResource, StrictUnificationComparesInverseBindMatrices) {
    struct Case {
        float scale;
        bool unified;
    };
    // The two scales lie on either side of the tolerance: a difference of 0.0005 passes as equal,
    // 0.002 does not.
    const Case cases[] = {{1.0005f, true}, {1.002f, false}};
    for (const Case& c : cases) {
        UnifyFixture f;
        f.addMesh({"arm"}, {0});
        f.addMesh({"arm"}, {0}, c.scale);
        EXPECT_EQ(f.resource.unifySkeletons({}, true), c.unified) << c.scale;
        // The looser call does not try again: for 1.002 it still returns false, though a first
        // call without strictness accepts even 1.5, as shown below.
        EXPECT_EQ(f.resource.unifySkeletons({}, false), c.unified) << "the first result is final";
    }
    // A new fixture is needed because the result is kept per resource.
    UnifyFixture loose;
    loose.addMesh({"arm"}, {0});
    loose.addMesh({"arm"}, {0}, 1.5f);
    EXPECT_TRUE(loose.resource.unifySkeletons({"hand"}, false));
}

} // namespace
} // namespace ql
