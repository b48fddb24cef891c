/*
 * Runs models through the importer, as binary files and as glTF text, and checks the resource that
 * comes out or the message of a refusal. The inputs are the committed samples, JSON text put
 * together here, or an object tree that a fixture serializes after the test has changed it, so a
 * single field can be broken at a time. Small helpers do the import inside a wrapper that counts
 * reported errors. The budget tests feed small files that ask for large expansions and pair
 * refused files with accepted ones. An installed object factory and the capture of standard error
 * are state that a test must hand back before it ends.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/TextCodecs.h"
#include "json/gltf/GltfLoader.h"
#include "models/GltfModelImporter.h"
#include "models/ModelFileWriter.h"
#include "models/ModelImporter.h"
#include "models/ModelObjectFactory.h"
#include "models/RuntimeModel.h"
#include "ModelTestFiles.h"
#include "LogCapture.h"

namespace ql {
namespace {

// The fixture is serialized here, so a test has to finish its changes before the call. The result
// leaves the lambda through the captured variable because errorsDuring returns the number of
// reported errors, which this helper drops. Without a source, materials come from the file alone.
ImportResult importFixture(const test::ModelFixture& fixture, ModelResource& resource, MaterialSource* source = nullptr) {
    const std::vector<uint8_t> bytes = fixture.bytes();
    ImportResult result;
    test::errorsDuring([&] { result = ModelImporter::importBytes(bytes.data(), bytes.size(), "models/t.qlm", resource, source); });
    return result;
}

// The relative path is used twice, to read the sample and as the name given to the importer, so
// the importer sees the extension that the file has on disk.
ImportResult importSample(const std::string& relative, ModelResource& resource) {
    const std::vector<uint8_t> bytes = test::readSampleBytes(relative);
    ImportResult result;
    test::errorsDuring([&] {
        result = ModelImporter::importBytes(bytes.data(), bytes.size(), String(relative.c_str()), resource);
    });
    return result;
}

// Times and poses are compared with a tolerance of a few units in the last place, since two
// importers may round differently on the way to the same key. The checks are not fatal, so one run
// reports all the differing components, and the text in where tells which part and key they belong
// to.
void expectKeyframesEqual(const Keyframe& a, const Keyframe& b, const std::string& where) {
    EXPECT_FLOAT_EQ(a.time, b.time) << where;
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(a.translation[i], b.translation[i]) << where;
        EXPECT_FLOAT_EQ(a.scale[i], b.scale[i]) << where;
    }
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(a.rotation[i], b.rotation[i]) << where;
    }
}

// Everything a resource holds, compared field by field.
void expectSameResources(const ModelResource& a, const ModelResource& b) {
    EXPECT_EQ(a.animationRange().framesPerSecond, b.animationRange().framesPerSecond);
    EXPECT_FLOAT_EQ(a.animationRange().startFrame, b.animationRange().startFrame);
    EXPECT_FLOAT_EQ(a.animationRange().endFrame, b.animationRange().endFrame);
    // The sizes are compared with fatal checks before the loops, because the loops index both
    // lists by the length of the first. A fatal check leaves only this helper; the calling test
    // goes on.
    ASSERT_EQ(a.materials().size(), b.materials().size());
    for (size_t i = 0; i < a.materials().size(); ++i) {
        const ModelMaterial& x = *a.materials()[i];
        const ModelMaterial& y = *b.materials()[i];
        EXPECT_EQ(x.name, y.name);
        EXPECT_EQ(x.kindPath, y.kindPath);
        EXPECT_EQ(x.shaderKey, y.shaderKey);
        EXPECT_EQ(x.mode, y.mode);
        EXPECT_EQ(x.flags, y.flags);
        EXPECT_EQ(x.colour1, y.colour1);
        EXPECT_EQ(x.texture(0), y.texture(0));
        EXPECT_EQ(x.textureParameters, y.textureParameters);
    }
    EXPECT_EQ(a.dependencies(), b.dependencies());
    ASSERT_EQ(a.cameras().size(), b.cameras().size());
    for (size_t i = 0; i < a.cameras().size(); ++i) {
        EXPECT_FLOAT_EQ(a.cameras()[i]->fovDegrees, b.cameras()[i]->fovDegrees);
        EXPECT_FLOAT_EQ(a.cameras()[i]->nearPlane, b.cameras()[i]->nearPlane);
    }
    ASSERT_EQ(a.meshes().size(), b.meshes().size());
    for (size_t m = 0; m < a.meshes().size(); ++m) {
        const ModelMesh& x = *a.meshes()[m];
        const ModelMesh& y = *b.meshes()[m];
        EXPECT_EQ(x.name, y.name);
        ASSERT_EQ(x.streams.size(), y.streams.size());
        for (size_t s = 0; s < x.streams.size(); ++s) {
            EXPECT_EQ(x.streams[s]->name, y.streams[s]->name);
            // Stream values are compared exactly, unlike keyframes: both importers have to deliver
            // the same floats, with no room for rounding.
            EXPECT_EQ(x.streams[s]->floats, y.streams[s]->floats);
        }
        ASSERT_EQ(x.indexGroups.size(), y.indexGroups.size());
        for (size_t g = 0; g < x.indexGroups.size(); ++g) {
            EXPECT_EQ(x.indexGroups[g]->materialName, y.indexGroups[g]->materialName);
            EXPECT_EQ(x.indexGroups[g]->bytesPerIndex, y.indexGroups[g]->bytesPerIndex);
            EXPECT_EQ(x.indexGroups[g]->data, y.indexGroups[g]->data);
        }
        EXPECT_EQ(x.jointWords, y.jointWords);
        EXPECT_EQ(x.weights, y.weights);
        ASSERT_EQ(x.bones.size(), y.bones.size());
        for (size_t j = 0; j < x.bones.size(); ++j) {
            EXPECT_EQ(x.bones[j]->name, y.bones[j]->name);
            // The 64 bytes are sixteen floats of four bytes. A byte comparison is stricter than
            // ==, as it also tells 0 from -0.
            EXPECT_EQ(0, std::memcmp(x.bones[j]->inverseBindMatrix.m, y.bones[j]->inverseBindMatrix.m, 64));
        }
    }
    ASSERT_EQ(a.parts().size(), b.parts().size());
    for (size_t p = 0; p < a.parts().size(); ++p) {
        const ModelPart& x = *a.parts()[p];
        const ModelPart& y = *b.parts()[p];
        EXPECT_EQ(x.name, y.name);
        // Parents are compared by name because the pointers lead into two different resources and
        // could never be equal. A part without parent stands as an empty name.
        EXPECT_EQ(x.parent == nullptr ? String() : x.parent->name, y.parent == nullptr ? String() : y.parent->name);
        ASSERT_EQ(x.components.size(), y.components.size());
        for (size_t c = 0; c < x.components.size(); ++c) {
            EXPECT_EQ(x.components[c]->kind, y.components[c]->kind);
        }
        ASSERT_EQ(x.keyframes.size(), y.keyframes.size());
        for (size_t k = 0; k < x.keyframes.size(); ++k) {
            expectKeyframesEqual(x.keyframes[k], y.keyframes[k], std::string(x.name.view()) + " key " + std::to_string(k));
        }
    }
}

TEST(ModelImporter, EachSampleModelGivesEqualResourcesThroughBothImporters) {
    for (const char* name : {"content/models/character", "content/models/prop"}) {
        ModelResource binary, text;
        const ImportResult a = importSample(std::string(name) + ".qlm", binary);
        const ImportResult b = importSample(std::string(name) + ".gltf", text);
        ASSERT_TRUE(a.ok) << a.message.c_str();
        ASSERT_TRUE(b.ok) << b.message.c_str();
        SCOPED_TRACE(name);
        // Two empty resources would compare equal, so the binary one must have parts before the
        // comparison means anything.
        EXPECT_FALSE(binary.parts().empty());
        expectSameResources(binary, text);
    }
}

// Converting the text sample again must give the committed binary byte for byte. A change to the
// converter that alters its output, even in layout only, therefore fails here until the samples
// are written anew.
TEST(ModelImporter, TheContentToolWritesTheCommittedSampleFiles) {
    for (const char* name : {"content/models/character", "content/models/prop"}) {
        const std::vector<uint8_t> text = test::readSampleBytes(std::string(name) + ".gltf");
        GltfLoadContext context;
        GltfDocument document;
        ASSERT_TRUE(parseGltfText(text.data(), text.size(), context, document)) << name;
        EXPECT_EQ(convertGltfToModelFile(document), test::readSampleBytes(std::string(name) + ".qlm"))
            << name << ": rerun content/tools/make_models.py and ql-model-convert";
    }
}

TEST(ModelImporter, SampleCharacterIsSkinnedAnimatedAndSkipsItsOrthographicCamera) {
    ModelResource model;
    ASSERT_TRUE(importSample("content/models/character.qlm", model).ok);
    // Node 0 is an orthographic camera: no part, so parts are numbered one lower than nodes, and parents
    // and animation targets still find the right parts.
    ASSERT_EQ(model.parts().size(), 3u);
    EXPECT_EQ(model.findByName("overview"), nullptr);
    ModelPart* upper = model.findByName("upper");
    ModelPart* root = model.findByName("root");
    ASSERT_NE(upper, nullptr);
    EXPECT_EQ(upper->parent, root);
    EXPECT_EQ(model.findByName("body")->parent, nullptr);
    EXPECT_EQ(model.animationRange().framesPerSecond, 30);
    EXPECT_FLOAT_EQ(model.animationRange().startFrame, 0.0f);
    EXPECT_FLOAT_EQ(model.animationRange().endFrame, 30.0f);
    ASSERT_EQ(upper->keyframeCount(), 3);
    // Key times are held in frames, not seconds: at 30 frames per second, frame 15 lies at 0.5 s
    // and the end frame 30 at 1 s.
    EXPECT_FLOAT_EQ(upper->keyframes[1].time, 15.0f);
    // A quaternion holds the sine of half the angle, so a z part of sin(π/12), about 0.2588, is a
    // turn of π/6 or 30 degrees about the z axis.
    EXPECT_NEAR(upper->keyframes[1].rotation[2], std::sin(M_PI / 12), 1e-6);
    EXPECT_FLOAT_EQ(upper->keyframes[1].translation[1], 1.0f); // the rest translation is kept
    EXPECT_EQ(root->keyframeCount(), 1);

    ASSERT_EQ(model.meshes().size(), 1u);
    const ModelMesh& body = *model.meshes()[0];
    EXPECT_EQ(model.findByName("body")->components[0]->kind, PartComponent::kSkinnedMesh);
    ASSERT_EQ(body.bones.size(), 2u);
    EXPECT_EQ(body.bones[1]->name, "upper");
    // Elements 12 to 14 of a matrix are its translation, so element 13 is the y part. The value -1
    // moves a vertex down by one, the opposite of the rest translation of 1 that the part "upper"
    // has above.
    EXPECT_FLOAT_EQ(body.bones[1]->inverseBindMatrix.m[13], -1.0f);
    EXPECT_EQ(body.skinVertexCount, 12);
    EXPECT_EQ(body.jointWords[0], 0x00010000u); // joints 0, 1, 0, 0 with joint 0 in the top byte
    // A full weight is 65535 in this sample. Weights stored as bytes only reach 255 × 255 = 65025,
    // as the test of packed skins shows, so code that reads weights must not expect one fixed
    // value for "full".
    EXPECT_EQ(body.weights[0], 65535);
    ASSERT_EQ(body.indexGroups.size(), 1u);
    EXPECT_EQ(body.indexGroups[0]->materialName, "body_skin");
    EXPECT_EQ(body.indexGroups[0]->triangleCount, 20);

    // The material came from its description, through the shared material builder.
    ASSERT_EQ(model.materials().size(), 1u);
    const ModelMaterial& material = *model.materials()[0];
    EXPECT_EQ(material.kindPath, "shaders/standard.shader");
    EXPECT_EQ(material.flags, 0x3u); // skinned | culling, as the description lists them
    EXPECT_EQ(model.dependencies(), std::vector<String>{"textures/hero.png"});
}

TEST(ModelImporter, SamplePropWidensItsByteIndicesAndKeepsItsPerspectiveCamera) {
    ModelResource model;
    ASSERT_TRUE(importSample("content/models/prop.qlm", model).ok);
    ASSERT_EQ(model.meshes().size(), 1u);
    const IndexGroup& group = *model.meshes()[0]->indexGroups[0];
    // The file's one-byte indices come out as two-byte ones, so indexAt has to step by two bytes.
    // Left unwidened, two neighbouring indices would be read as one number; the check of index 1
    // below would catch that.
    EXPECT_EQ(group.bytesPerIndex, 2);
    EXPECT_EQ(group.triangleCount, 12);
    EXPECT_EQ(group.indexAt(1), 2u);
    ASSERT_EQ(model.cameras().size(), 1u);
    // glTF gives the field of view in radians and the resource holds degrees: 0.8 × 57.295826 is
    // about 45.84.
    EXPECT_NEAR(model.cameras()[0]->fovDegrees, 0.8f * 57.295826f, 1e-4f);
    EXPECT_EQ(model.findByName("portrait_view")->components[0]->kind, PartComponent::kCamera);
    // A material without description is the default one, its texture from the base colour.
    const ModelMaterial& material = *model.materials()[0];
    EXPECT_EQ(material.shaderName, kDefaultModelShader);
    EXPECT_EQ(material.renderMode(), 4);
    EXPECT_EQ(material.texture(0), "textures/checker.png#repeat");
    // The dependency names only the file to load. The "#repeat" ending belongs to the material's
    // texture name above and must be cut off here.
    EXPECT_EQ(model.dependencies(), std::vector<String>{"textures/checker.png"});
}

// Each case breaks one reference, count or range in an otherwise small model, which then goes
// through serialization and import like a real file. The damage functions capture nothing, so they
// convert to plain function pointers and the table can hold them.
TEST(ModelImporter, FilesThatBreakTheFormatFailWithoutReadingOutside) {
    struct Case {
        const char* what;
        void (*damage)(test::ModelFixture&);
    };
    const Case cases[] = {
        {"index names no vertex", [](test::ModelFixture& f) { f.addNode("a").mesh = f.addTriangleMesh(-1, false, {0, 1, 3}); }},
        {"node names no mesh", [](test::ModelFixture& f) { f.addNode("a").mesh = 4; }},
        {"child names no node", [](test::ModelFixture& f) { f.addNode("a").children = {7}; }},
        {"skin joint names no node", [](test::ModelFixture& f) {
             f.root.skins.push_back(std::make_unique<modelfile::SkinT>());
             // Joint 0 names the node added on the next line and is valid, so the refusal has to
             // come from the second entry. The nodes may be added after the skin because they are
             // named by index and nothing is looked up before the import.
             f.root.skins[0]->joints = {0, 9};
             f.addNode("a");
         }},
        {"skin of 257 joints", [](test::ModelFixture& f) {
             f.addNode("a");
             f.root.skins.push_back(std::make_unique<modelfile::SkinT>());
             // All 257 entries name the existing node 0, so only their number is wrong. A vertex
             // packs each joint into one byte, which can name joints 0 to 255; joint 256 of this
             // skin would not fit.
             f.root.skins[0]->joints.assign(257, 0);
         }},
        {"primitive names no material", [](test::ModelFixture& f) { f.addNode("a").mesh = f.addTriangleMesh(3); }},
        {"channel names no sampler", [](test::ModelFixture& f) {
             f.addNode("a");
             f.root.animations.push_back(std::make_unique<modelfile::AnimationT>());
             f.root.animations[0]->channels.push_back(std::make_unique<modelfile::AnimationChannelT>());
             // The list of samplers stays empty, so even index 0 is out of range.
             f.root.animations[0]->channels[0]->sampler = 0;
             f.root.animations[0]->channels[0]->target = std::make_unique<modelfile::ChannelTargetT>();
         }},
        {"more nodes than the limit", [](test::ModelFixture& f) {
             // The loop includes the limit itself and so makes kMaxNodes + 1 nodes, one more than
             // allowed.
             for (uint32_t i = 0; i <= ModelImportLimits::kMaxNodes; ++i) f.root.nodes.push_back(std::make_unique<modelfile::NodeT>());
         }},
        {"positions past the chunk", [](test::ModelFixture& f) {
             f.addNode("a").mesh = f.addTriangleMesh();
             // The count is raised after the vertex data has been laid down, so the accessor
             // claims 1000 positions where the data holds three.
             f.root.accessors[0]->count = 1000;
         }},
    };
    for (const Case& c : cases) {
        test::ModelFixture fixture;
        c.damage(fixture);
        ModelResource resource;
        const ImportResult result = importFixture(fixture, resource);
        EXPECT_FALSE(result.ok) << c.what;
        EXPECT_NE(std::string(result.message.view()).find("models/t.qlm"), std::string::npos) << c.what;
        // A refused file must leave no half-built model behind: whatever the importer made before
        // it met the damage may not show in the resource.
        EXPECT_TRUE(resource.parts().empty() && resource.meshes().empty()) << c.what;
    }
}

TEST(ModelImporter, AFileThatDoesNotOpenFailsNamingItsPath) {
    ModelResource resource;
    const ImportResult result = ModelImporter::importFile(String("models/no_such_model.qlm"), resource);
    EXPECT_FALSE(result.ok);
    // The whole message is compared, since it separates a file that cannot be opened from one that
    // opens but yields no reader, which is reported as "could not be read".
    EXPECT_EQ(std::string(result.message.view()), "model file 'models/no_such_model.qlm': the file could not be opened");
    EXPECT_TRUE(resource.parts().empty() && resource.meshes().empty() && resource.dependencies().empty());
}

TEST(ModelImporter, SkinsPackJointsAndWeightsAndCheckJointIndices) {
    // Builds one triangle whose three vertices each take four joint bytes and four weight bytes,
    // twelve of either in all. The node with the mesh is node 0 and the two joints are nodes 1 and
    // 2. Leaving out the inverse bind matrices is a choice of the caller, so both forms of a skin
    // share this code.
    auto build = [](std::vector<uint8_t> joints, std::vector<uint8_t> weights, bool withInverseBinds) {
        auto fixture = std::make_unique<test::ModelFixture>();
        test::ModelFixture& f = *fixture;
        const int32_t positions = f.addAccessor(std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0}, 5126, 2, 3);
        const int32_t indices = f.addAccessor(std::vector<uint16_t>{0, 1, 2}, 5123, 0, 3);
        const int32_t j = f.addAccessor(joints, 5121, 3, 3);
        const int32_t w = f.addAccessor(weights, 5121, 3, 3);
        f.addMesh(test::ModelFixture::attributes({{"POSITION", positions}, {"JOINTS_0", j}, {"WEIGHTS_0", w}}), indices, -1);
        modelfile::NodeT& node = f.addNode("skinned");
        node.mesh = 0;
        node.skin = 0;
        f.addNode("j0");
        f.addNode("j1");
        f.root.skins.push_back(std::make_unique<modelfile::SkinT>());
        // The list holds node numbers, while JOINTS_0 holds positions in this list. Joint 1 of a
        // vertex is therefore entry 1, node 2, which is "j1"; using the number as a node directly
        // would pick "j0".
        f.root.skins[0]->joints = {1, 2};
        if (withInverseBinds) {
            std::vector<float> matrices(32, 0.0f);
            // Elements 0, 5, 10 and 15 are the diagonal of the first matrix, and the same places
            // plus 16 that of the second. The diagonals differ, 2 and 3, so bones that took each
            // other's matrix would be noticed.
            matrices[0] = matrices[5] = matrices[10] = matrices[15] = 2.0f;
            matrices[16] = matrices[21] = matrices[26] = matrices[31] = 3.0f;
            f.root.skins[0]->inverseBindMatrices = f.addAccessor(matrices, 5126, 6, 2);
        }
        return fixture;
    };
    {
        auto fixture = build({1, 0, 1, 0, 0, 1, 0, 0, 1, 1, 1, 1}, {255, 0, 0, 0, 128, 127, 0, 0, 64, 64, 64, 63}, true);
        ModelResource resource;
        const ImportResult result = importFixture(*fixture, resource);
        ASSERT_TRUE(result.ok) << result.message.c_str();
        const ModelMesh& mesh = *resource.meshes()[0];
        // The first joint of a vertex lands in the top byte: 1, 0, 1, 0 gives 0x01000100, then 0,
        // 1, 0, 0 gives 0x00010000, and four ones give 0x01010101.
        EXPECT_EQ(mesh.jointWords, (std::vector<uint32_t>{0x01000100u, 0x00010000u, 0x01010101u}));
        EXPECT_EQ(mesh.weights[0], 65025); // a full byte × 255
        // Weights stay separate numbers, four to a vertex, so entry 4 is the first weight of the
        // second vertex: 128 × 255 = 32640.
        EXPECT_EQ(mesh.weights[4], 128 * 255);
        EXPECT_FLOAT_EQ(mesh.bones[1]->inverseBindMatrix.m[0], 3.0f);
        EXPECT_EQ(mesh.indexGroups[0]->materialName, ""); // no material: an empty name
    }
    {
        // Without inverse bind matrices every bone keeps an identity placeholder.
        auto fixture = build({0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}, std::vector<uint8_t>(12, 0), false);
        ModelResource resource;
        ASSERT_TRUE(importFixture(*fixture, resource).ok);
        ASSERT_EQ(resource.meshes()[0]->bones.size(), 2u);
        // The matrix is compared byte for byte with the identity, so a bone without a stored
        // matrix has to be filled in and not left as zeros.
        EXPECT_EQ(0, std::memcmp(resource.meshes()[0]->bones[1]->inverseBindMatrix.m, Matrix4::identity().m, 64));
        EXPECT_EQ(resource.meshes()[0]->bones[1]->name, "j1");
    }
    {
        // Joint 2 of a skin of two joints.
        auto fixture = build({0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0}, std::vector<uint8_t>(12, 0), true);
        ModelResource resource;
        const ImportResult result = importFixture(*fixture, resource);
        EXPECT_FALSE(result.ok);
        EXPECT_NE(std::string(result.message.view()).find("joint"), std::string::npos);
    }
}

// Three nodes cover the choice of the rest pose. With an identity matrix the separate translation
// and scale count, with another matrix they are ignored, and a node with neither gets the neutral
// pose. Unanimated parts hold that pose as their first keyframe, which is where it is read here.
TEST(ModelImporter, RestPosesComeFromTheMatrixUnlessItIsTheIdentity) {
    test::ModelFixture fixture;
    modelfile::NodeT& fields = fixture.addNode("fields");
    fields.matrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    fields.translation = {1, 2, 3};
    fields.scale = {2, 2, 2};
    modelfile::NodeT& matrix = fixture.addNode("matrix");
    // The matrix is stored by columns, so the translation 4, 5, 6 is in elements 12 to 14 and the
    // scale of 2 on the diagonal. The translation of 9, 9, 9 set next is a decoy: it would show up
    // if the importer preferred the fields.
    matrix.matrix = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 4, 5, 6, 1};
    matrix.translation = {9, 9, 9};
    fixture.addNode("plain");
    ModelResource resource;
    ASSERT_TRUE(importFixture(fixture, resource).ok);
    const Keyframe& a = resource.findByName("fields")->keyframes[0];
    EXPECT_FLOAT_EQ(a.translation[2], 3.0f);
    EXPECT_FLOAT_EQ(a.scale[0], 2.0f);
    const Keyframe& b = resource.findByName("matrix")->keyframes[0];
    EXPECT_FLOAT_EQ(b.translation[0], 4.0f);
    EXPECT_FLOAT_EQ(b.scale[1], 2.0f);
    const Keyframe& c = resource.findByName("plain")->keyframes[0];
    // The quaternion keeps its w part last, so a 1 at index 3 with no other part set is no
    // rotation.
    EXPECT_FLOAT_EQ(c.rotation[3], 1.0f);
    EXPECT_FLOAT_EQ(c.scale[2], 1.0f);
    // A node without mesh or camera still gets one component, of the group kind, so code may look
    // at the first component of such a part.
    EXPECT_EQ(resource.findByName("plain")->components[0]->kind, PartComponent::kGroup);
}

TEST(ModelImporter, TheLaterAnimationOfAPartWinsAndRatesFollowTheKeySteps) {
    // Adds one more animation on node 0, with a single sampler and channel. Every key has the same
    // value (x, 0, 0), so the x of a keyframe tells which animation it came from.
    auto animate = [](test::ModelFixture& f, std::vector<float> times, float x) {
        const int32_t input = f.addAccessor(times, 5126, 0, static_cast<int32_t>(times.size()));
        std::vector<float> values;
        for (size_t i = 0; i < times.size(); ++i) values.insert(values.end(), {x, 0, 0});
        const int32_t output = f.addAccessor(values, 5126, 2, static_cast<int32_t>(times.size()));
        auto animation = std::make_unique<modelfile::AnimationT>();
        animation->samplers.push_back(std::make_unique<modelfile::AnimationSamplerT>());
        animation->samplers[0]->input = input;
        animation->samplers[0]->output = output;
        animation->channels.push_back(std::make_unique<modelfile::AnimationChannelT>());
        animation->channels[0]->sampler = 0;
        animation->channels[0]->target = std::make_unique<modelfile::ChannelTargetT>();
        animation->channels[0]->target->node = 0;
        f.root.animations.push_back(std::move(animation));
    };
    {
        test::ModelFixture fixture;
        fixture.addNode("moved");
        animate(fixture, {0.0f, 1.0f / 60.0f, 2.0f / 60.0f}, 1.0f);
        animate(fixture, {0.0f, 1.0f / 60.0f}, 7.0f);
        ModelResource resource;
        ASSERT_TRUE(importFixture(fixture, resource).ok);
        // The key step of 1/60 s gives the rate. Of the two animations on the part the second one
        // stays whole: two keys with x = 7, not the three keys of the first and not a mixture of
        // both.
        EXPECT_EQ(resource.animationRange().framesPerSecond, 60);
        const ModelPart& part = *resource.findByName("moved");
        ASSERT_EQ(part.keyframeCount(), 2);
        EXPECT_FLOAT_EQ(part.keyframes[1].translation[0], 7.0f);
        // The range spans both animations, although the keys of the first were replaced: its last
        // time, 2/60 s, is frame 2 at 60 frames per second, while the part's own last key is at
        // frame 1.
        EXPECT_NEAR(resource.animationRange().endFrame, 2.0f, 1e-4f);
    }
    struct Rate {
        std::vector<std::vector<float>> times;
        int32_t rate;
    };
    // The rate is one over the step between keys: 1/30 s gives 30, and 0.5/60 s, which is 1/120 s,
    // gives 120. Without a step to measure (no times, or a single time) it falls back to 30, and
    // so does 0.001 s, which would otherwise ask for 1000 frames per second.
    const Rate rates[] = {
        {{}, 30},
        {{{0.0f, 1.0f / 30.0f, 2.0f / 30.0f}}, 30},
        {{{0.0f, 0.5f / 60.0f}}, 120},
        {{{0.0f, 0.001f}}, 30}, // a step shorter than 1/240 s
        {{{0.0f}}, 30},
    };
    for (const Rate& r : rates) {
        EXPECT_EQ(detectFrameRate(r.times), r.rate);
    }
}

class NamedMaterialSource final : public MaterialSource {
public:
    // Returning null is a normal answer, not an error: it tells the importer to make the material
    // from the file instead. A material that is found passes to the caller through the unique_ptr.
    // The count goes up before the name is checked, so refused names are counted too.
    std::unique_ptr<ModelMaterial> findMaterial(ModelResource& resource, const String& name) override {
        ++asked;
        if (name != "library") return nullptr;
        auto material = std::make_unique<ModelMaterial>(&resource);
        material->name = name;
        material->shaderName = "from_library";
        return material;
    }
    int asked = 0;
};

TEST(ModelImporter, MaterialsComeFromTheSourceFirstThenTheDescriptionThenTheDefault) {
    test::ModelFixture fixture;
    for (const char* name : {"library", "plain"}) {
        fixture.root.materials.push_back(std::make_unique<modelfile::MaterialT>());
        fixture.root.materials.back()->name = name;
    }
    // A description that is no map: the default material is made.
    flexbuffers::Builder number;
    number.Int(5);
    // A FlexBuffers builder must be finished before its buffer may be taken. The loop above ended
    // with "plain", so back() is that material and "library" keeps no description.
    number.Finish();
    fixture.root.materials.back()->extensions = number.GetBuffer();
    fixture.addNode("a").mesh = fixture.addTriangleMesh(1);
    NamedMaterialSource source;
    ModelResource resource;
    ASSERT_TRUE(importFixture(fixture, resource, &source).ok);
    // The source is asked for both materials, although the only primitive uses the second: the
    // import goes by the file's list of materials, not by their use.
    EXPECT_EQ(source.asked, 2);
    ASSERT_EQ(resource.materials().size(), 2u);
    EXPECT_EQ(resource.materials()[0]->shaderName, "from_library");
    EXPECT_EQ(resource.materials()[1]->shaderName, kDefaultModelShader);
    // The default material belongs to the resource it was made for, unlike one made by an
    // installed factory, which has no owner.
    EXPECT_EQ(resource.materials()[1]->owner, &resource);
    EXPECT_EQ(resource.meshes()[0]->indexGroups[0]->materialName, "plain");
}

TEST(ModelImporter, AnInstalledFactoryMakesTheObjects) {
    struct CountingFactory final : ModelObjectFactory {
        // Counts the call and leaves the work to the base class, so the mesh is the usual one and
        // the import runs on as it would without the factory.
        std::unique_ptr<ModelMesh> createMesh(ModelResource* resource) override {
            ++meshes;
            return ModelObjectFactory::createMesh(resource);
        }
        int meshes = 0;
    } factory;
    test::ModelFixture fixture;
    fixture.root.materials.push_back(std::make_unique<modelfile::MaterialT>());
    fixture.addNode("a").mesh = fixture.addTriangleMesh(0);
    installModelObjectFactory(&factory);
    ModelResource resource;
    const ImportResult result = importFixture(fixture, resource);
    // The factory is a local object installed by its bare address, so it is taken back straight
    // after the import, before the fatal check below could end the test and leave the address of a
    // dead object installed. The second take shows that the first one emptied the place.
    EXPECT_EQ(takeModelObjectFactory(), &factory);
    EXPECT_EQ(takeModelObjectFactory(), nullptr);
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(factory.meshes, 1);
    EXPECT_EQ(resource.materials()[0]->owner, nullptr); // a factory's material has no owner
    // Feature bits can be asked for after the factory has been taken back, so the free function
    // does not depend on an installed one. A name that is not known gives 0, which sets no flag.
    EXPECT_EQ(modelFeatureBit("vertexAO"), 0x80u);
    EXPECT_EQ(factory.featureBit("unknown"), 0u);
}

// A triangle document: one node "triangle" whose primitive has positions, indices and, as written, material 0.
std::string triangleGltf(const std::string& primitiveTail) {
    // The tail goes in right after the indices, inside the primitive, so it has to begin with a
    // comma or be empty. The buffer of 44 bytes holds three positions of 12 bytes (36), three
    // indices of 2 bytes (6) and 2 bytes that no view covers. A change to the counts must be
    // carried through the views and the buffer length alike.
    return std::string(R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],)"
                       R"("nodes":[{"name":"triangle","mesh":0}],)"
                       R"("meshes":[{"name":"tri","primitives":[{"attributes":{"POSITION":0},"indices":1)") +
           primitiveTail +
           R"(}]}],"materials":[{"name":"flat"}],)"
           R"("accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3","min":[0,0,0],"max":[1,1,0]},)"
           R"({"bufferView":1,"componentType":5123,"count":3,"type":"SCALAR"}],)"
           R"("bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":36},{"buffer":0,"byteOffset":36,"byteLength":6}],)"
           R"("buffers":[{"byteLength":44,"uri":"data:application/octet-stream;base64,)"
           R"(AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAAAAABAAIAAAA="}]})";
}

TEST(ModelImporter, GltfPrimitivesWithoutMaterialOrWithAnUndecodedExtensionAreReported) {
    struct Case {
        const char* what;
        std::string tail;
        int errors;           // reported errors
        bool stderrLines;     // the two lines on standard error
        bool meshFilled;      // the mesh has its streams
        const char* material; // the mesh's material name
    };
    // The two reports take different ways: a missing material is counted as an error and writes
    // none of the lines looked for, while an extension that is not decoded writes them to standard
    // error and counts no error. Neither makes the import fail.
    const Case cases[] = {
        {"with its material", R"(,"material":0)", 0, false, true, "flat"},
        {"without material", "", 1, false, true, ""},
        {"an undecoded extension", R"(,"material":0,"extensions":{"KHR_draco_mesh_compression":{}})", 0, true, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = triangleGltf(c.tail);
        ModelResource resource;
        ImportResult result;
        testing::internal::CaptureStderr();
        const int errors = test::errorsDuring([&] {
            result = ModelImporter::importBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size(),
                                                "models/tri.gltf", resource);
        });
        // Fetching the text also ends the capture, so it is done before the first fatal check.
        // Otherwise a failed import would leave standard error captured for the tests that follow.
        const std::string written = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(result.ok) << result.message.view();
        EXPECT_EQ(errors, c.errors);
        EXPECT_EQ(written.find("models/tri.gltf: node 'triangle'") != std::string::npos, c.stderrLines) << written;
        EXPECT_EQ(written.find("does not decode; its mesh stays empty\n") != std::string::npos, c.stderrLines) << written;
        ASSERT_EQ(resource.meshes().size(), 1u);
        // With an undecoded extension the mesh is still there but has no streams, so the node
        // keeps its mesh and users of a resource must expect an empty one.
        EXPECT_EQ(!resource.meshes()[0]->streams.empty(), c.meshFilled);
        if (c.meshFilled) {
            ASSERT_EQ(resource.meshes()[0]->indexGroups.size(), 1u);
            EXPECT_EQ(std::string(resource.meshes()[0]->indexGroups[0]->materialName.view()), c.material);
        }
    }
}

// Animated files of a few dozen kilobytes whose tables name far more keys than they hold: one sampler named
// by hundreds of channels (each channel would copy its keys). Both the importer and the run-time builder
// refuse them by the file's size. Sparse keying (every node keyed at times of its own, so that every
// animated node takes a keyframe at every time of the animation) asks for many more keyframes than the
// file holds keys, yet far less memory than the budget bounds, and loads like a file that holds its keys.
namespace keys {

// Gives the node a sampler of its own and a channel that names it. The sampler is appended first,
// since the channel names it as the last entry, size - 1.
void addChannel(modelfile::AnimationT& animation, int32_t node, int32_t input, int32_t output) {
    auto sampler = std::make_unique<modelfile::AnimationSamplerT>();
    sampler->input = input;
    sampler->output = output;
    animation.samplers.push_back(std::move(sampler));
    auto channel = std::make_unique<modelfile::AnimationChannelT>();
    channel->sampler = static_cast<int32_t>(animation.samplers.size() - 1);
    channel->target = std::make_unique<modelfile::ChannelTargetT>();
    channel->target->node = node;
    channel->target->path = 0;
    animation.channels.push_back(std::move(channel));
}

std::vector<float> times(size_t n, float first, float step) {
    std::vector<float> t(n);
    // Each time is worked out from its index instead of added to the one before, so rounding does
    // not build up over thousands of keys, and equal arguments give equal times for every node
    // that shares them.
    for (size_t i = 0; i < n; ++i) t[i] = first + step * static_cast<float>(i);
    return t;
}

// 600 channels on one node, all naming the one sampler of 4000 keys.
test::ModelFixture sharedSampler() {
    // The file stores 4000 keys once, 16 bytes each for time and translation, about 64 KB. Copied
    // for each of the 600 channels they would become 2,400,000 keys.
    test::ModelFixture f;
    f.addNode("moved");
    const int32_t input = f.addAccessor(times(4000, 0.0f, 1.0f / 30.0f), 5126, 0, 4000);
    const int32_t output = f.addAccessor(std::vector<float>(12000, 1.0f), 5126, 2, 4000);
    auto animation = std::make_unique<modelfile::AnimationT>();
    addChannel(*animation, 0, input, output);
    // The loop starts at 1 because addChannel has already made the first channel together with the
    // sampler. The others name sampler 0 again instead of adding their own, which keeps the file
    // small.
    for (int i = 1; i < 600; ++i) {
        auto channel = std::make_unique<modelfile::AnimationChannelT>();
        channel->sampler = 0;
        channel->target = std::make_unique<modelfile::ChannelTargetT>();
        channel->target->node = 0;
        animation->channels.push_back(std::move(channel));
    }
    f.root.animations.push_back(std::move(animation));
    return f;
}

// `nodes` nodes, each keyed by a sampler of its own: node i at `keyCount` frames from firstFrame * i on,
// `stepFrames` apart, with the value i (firstFrame 0: times shared by all).
test::ModelFixture nodesKeyed(int nodes, size_t keyCount, int firstFrame, int stepFrames) {
    // With firstFrame 2, two keys and a step of 1, node i is keyed at frames 2i and 2i + 1, so 200
    // nodes give 400 different times. With firstFrame 1, 36 keys and a step of 100, node i takes
    // frames i, i + 100 and so on to i + 3500, and 100 nodes fill all the frames from 0 to 3599.
    test::ModelFixture f;
    auto animation = std::make_unique<modelfile::AnimationT>();
    for (int i = 0; i < nodes; ++i) {
        f.addNode("node" + std::to_string(i));
        const float first = static_cast<float>(firstFrame * i) / 30.0f;
        const int32_t input =
            f.addAccessor(times(keyCount, first, static_cast<float>(stepFrames) / 30.0f), 5126, 0, static_cast<int32_t>(keyCount));
        const int32_t output =
            f.addAccessor(std::vector<float>(keyCount * 3, static_cast<float>(i)), 5126, 2, static_cast<int32_t>(keyCount));
        addChannel(*animation, i, input, output);
    }
    f.root.animations.push_back(std::move(animation));
    return f;
}

} // namespace keys

TEST(ModelImporter, AnimationsAskingForMoreKeysThanTheFileHoldsAreRefused) {
    struct Case {
        const char* what;
        test::ModelFixture fixture;
        bool refused;
        size_t nodes = 0;
        size_t keyTimes = 0; // of the animation: every animated node takes a keyframe at each
    };
    // The accepted cases also grow a lot: 800 nodes with a keyframe at each of 1600 times make
    // 1,280,000 keyframes from 1600 stored keys. They guard against a budget drawn so tight that
    // sparse keying is refused along with the shared sampler.
    Case cases[] = {
        {"one sampler named by 600 channels", keys::sharedSampler(), true},
        {"200 nodes keyed at two times of their own", keys::nodesKeyed(200, 2, 2, 1), false, 200, 400},
        {"800 nodes keyed at two times of their own", keys::nodesKeyed(800, 2, 2, 1), false, 800, 1600},
        {"100 bones keyed at 36 frames of their own out of 3600", keys::nodesKeyed(100, 36, 1, 100), false, 100, 3600},
        {"60 nodes keyed at the same 1000 times from keys of their own", keys::nodesKeyed(60, 1000, 0, 1), false, 60, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> bytes = c.fixture.bytes();
        // The file is far below the 32 MiB size limit, so a refusal can only come from what its
        // tables ask for.
        ASSERT_LT(bytes.size(), 1024u * 1024u);
        ModelResource resource;
        ImportResult result;
        test::errorsDuring([&] { result = ModelImporter::importBytes(bytes.data(), bytes.size(), "models/t.qlm", resource); });
        std::string problem;
        std::shared_ptr<RuntimeModel> model;
        // The run-time builder reads the same bytes on a path of its own, giving null and a text
        // instead of a result. Both must come to the same verdict, or a model could import and
        // then fail to build.
        test::errorsDuring([&] { model = buildRuntimeModel(bytes.data(), bytes.size(), "models/t.qlm", problem, nullptr); });
        EXPECT_EQ(result.ok, !c.refused) << result.message.view();
        EXPECT_EQ(model != nullptr, !c.refused) << problem;
        if (c.refused) {
            EXPECT_NE(std::string(result.message.view()).find(kModelKeysOverBudgetText), std::string::npos);
            EXPECT_TRUE(resource.parts().empty());
            // The builder gives the bare text, so it is compared whole; the importer's message is
            // only searched for it, as other words may stand around it.
            EXPECT_EQ(problem, kModelKeysOverBudgetText);
            continue;
        }
        // The last node's last key is the last time of the animation.
        ASSERT_EQ(resource.parts().size(), c.nodes);
        const ModelPart& last = *resource.parts().back();
        ASSERT_EQ(static_cast<size_t>(last.keyframeCount()), c.keyTimes);
        // Node i holds the value i in all its keys, so the last of 800 nodes must still read 799
        // at the last time, long after or exactly at its own last key.
        EXPECT_FLOAT_EQ(last.keyframes[c.keyTimes - 1].translation[0], static_cast<float>(c.nodes - 1));
        ASSERT_NE(model, nullptr);
        ASSERT_NE(model->animation, nullptr);
        ASSERT_EQ(model->animation->tracks.size(), c.nodes);
        EXPECT_EQ(model->animation->tracks.back().size(), c.keyTimes);
    }

    // The glTF importer counts the document and its buffers: 100 channels naming one sampler of 4000 keys.
    std::vector<uint8_t> buffer(4000 * 16);
    const std::vector<float> keyTimes = keys::times(4000, 0.0f, 1.0f / 30.0f);
    std::memcpy(buffer.data(), keyTimes.data(), 4000 * 4);
    std::string base64(static_cast<size_t>(base64EncodedSize(static_cast<int>(buffer.size()))), '\0');
    encodeBase64(base64.data(), buffer.data(), static_cast<int>(buffer.size()));
    // The space given to the encoder is one character longer than the text that is used, so the
    // last character is cut off before the rest goes into a JSON string.
    base64.resize(base64.size() - 1);
    std::string channels;
    // 100 channels naming the one sampler ask for 400,000 keys where 4000 are stored. The comma
    // goes before each entry but the first, as JSON allows none at the end.
    for (int i = 0; i < 100; ++i) channels += std::string(i == 0 ? "" : ",") + R"({"sampler":0,"target":{"node":0,"path":"translation"}})";
    const std::string text =
        R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"name":"moved"}],)"
        R"("animations":[{"samplers":[{"input":0,"output":1}],"channels":[)" + channels + R"(]}],)"
        R"("accessors":[{"bufferView":0,"componentType":5126,"count":4000,"type":"SCALAR","min":[0],"max":[134]},)"
        R"({"bufferView":1,"componentType":5126,"count":4000,"type":"VEC3"}],)"
        R"("bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":16000},{"buffer":0,"byteOffset":16000,"byteLength":48000}],)"
        R"("buffers":[{"byteLength":64000,"uri":"data:application/octet-stream;base64,)" + base64 + R"("}]})";
    ModelResource gltf;
    ImportResult result;
    test::errorsDuring([&] {
        result = ModelImporter::importBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size(), "models/t.gltf", gltf);
    });
    EXPECT_FALSE(result.ok);
    EXPECT_NE(std::string(result.message.view()).find(kModelKeysOverBudgetText), std::string::npos) << result.message.view();
}

// One mesh of `primitives` primitives over one accessor of `vertices` positions, named by `nodes` nodes: each
// node takes a copy of every primitive, so a file of a few dozen kilobytes can name gigabytes of meshes.
namespace instanced {

// Builds the file whose size hardly depends on what it asks for: the vertex data is stored once,
// and each further primitive or node adds only a small record naming it. The index list has a
// fourth value beyond the count of 3, which makes its data 8 bytes long.
std::vector<uint8_t> binaryFile(int nodes, int primitives, int vertices) {
    test::ModelFixture f;
    f.root.materials.push_back(std::make_unique<modelfile::MaterialT>());
    const int32_t positions = f.addAccessor(std::vector<float>(static_cast<size_t>(vertices) * 3, 1.0f), 5126, 2, vertices);
    const int32_t indices = f.addAccessor(std::vector<uint16_t>{0, 1, 2, 0}, 5123, 0, 3);
    const int32_t mesh = f.addMesh(test::ModelFixture::attributes({{"POSITION", positions}}), indices, 0);
    for (int p = 1; p < primitives; ++p) {
        // The new primitive is a copy of the first and so names the same accessors and material.
        // It becomes a mesh of its own for each node, but adds no vertex data to the file.
        auto primitive = std::make_unique<modelfile::PrimitiveT>(*f.root.meshes[0]->primitives[0]);
        f.root.meshes[0]->primitives.push_back(std::move(primitive));
    }
    for (int n = 0; n < nodes; ++n) f.addNode("copy").mesh = mesh;
    return f.bytes();
}

// Writes the same model as binaryFile as a glTF document, with the data in a base64 URI. The
// buffer is 12 bytes per vertex followed by 8 bytes for four indices, so 1000 vertices take 12008
// bytes. The index view starts where the positions end, which is why the byte offset of the second
// view is the byte length of the first.
std::vector<uint8_t> gltfFile(int nodes, int primitives, int vertices) {
    std::vector<uint8_t> buffer(static_cast<size_t>(vertices) * 12 + 8);
    const std::vector<float> ones(static_cast<size_t>(vertices) * 3, 1.0f);
    std::memcpy(buffer.data(), ones.data(), ones.size() * 4);
    const uint16_t triangle[4] = {0, 1, 2, 0};
    std::memcpy(buffer.data() + ones.size() * 4, triangle, sizeof triangle);
    std::string base64(static_cast<size_t>(base64EncodedSize(static_cast<int>(buffer.size()))), '\0');
    encodeBase64(base64.data(), buffer.data(), static_cast<int>(buffer.size()));
    base64.resize(base64.size() - 1);
    std::string primitiveList, nodeList, sceneList;
    for (int p = 0; p < primitives; ++p) {
        primitiveList += std::string(p == 0 ? "" : ",") + R"({"attributes":{"POSITION":0},"indices":1,"material":0})";
    }
    for (int n = 0; n < nodes; ++n) {
        // The nodes all name mesh 0, and each is also listed in the scene. The two lists are
        // filled in one loop so that they stay equally long.
        nodeList += std::string(n == 0 ? "" : ",") + R"({"name":"copy","mesh":0})";
        sceneList += (n == 0 ? "" : ",") + std::to_string(n);
    }
    const std::string v = std::to_string(vertices), positionBytes = std::to_string(vertices * 12);
    const std::string text =
        R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[)" + sceneList + R"(]}],"nodes":[)" + nodeList +
        R"(],"materials":[{"name":"m"}],"meshes":[{"primitives":[)" + primitiveList + R"(]}],)"
        R"("accessors":[{"bufferView":0,"componentType":5126,"count":)" + v + R"(,"type":"VEC3","min":[1,1,1],"max":[1,1,1]},)"
        R"({"bufferView":1,"componentType":5123,"count":3,"type":"SCALAR"}],)"
        R"("bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":)" + positionBytes + R"(},)"
        R"({"buffer":0,"byteOffset":)" + positionBytes + R"(,"byteLength":8}],)"
        R"("buffers":[{"byteLength":)" + std::to_string(buffer.size()) +
        R"(,"uri":"data:application/octet-stream;base64,)" + base64 + R"("}]})";
    return std::vector<uint8_t>(text.begin(), text.end());
}

} // namespace instanced

TEST(ModelImporter, MeshesCopiedPerNodeBeyondTheFilesBudgetAreRefused) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* path;
        bool refused;
        size_t meshes;
    };
    // 300 nodes with 300 primitives make 90,000 meshes; at 1000 vertices of 12 bytes that is
    // 1,080,000,000 bytes of positions out of 12,000 stored. The smaller model makes 20 × 10 = 200
    // meshes, about 2.4 MB, and has to load. Both sizes go through both importers, so neither can
    // lack the limit.
    const Case cases[] = {
        {"300 nodes naming 300 primitives of 1000 vertices", instanced::binaryFile(300, 300, 1000), "models/t.qlm", true, 0},
        {"the same as a glTF document", instanced::gltfFile(300, 300, 1000), "models/t.gltf", true, 0},
        {"20 nodes naming 10 primitives of 1000 vertices", instanced::binaryFile(20, 10, 1000), "models/t.qlm", false, 200},
        {"the same as a glTF document", instanced::gltfFile(20, 10, 1000), "models/t.gltf", false, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The files stay under 64 KiB, which shows that the refusal follows from the copies asked
        // for and not from the length of the file.
        ASSERT_LT(c.bytes.size(), 64u * 1024u);
        ModelResource resource;
        ImportResult result;
        test::errorsDuring([&] { result = ModelImporter::importBytes(c.bytes.data(), c.bytes.size(), c.path, resource); });
        EXPECT_EQ(result.ok, !c.refused) << result.message.view();
        if (c.refused) {
            EXPECT_NE(std::string(result.message.view()).find(kModelMeshesOverBudgetText), std::string::npos)
                << result.message.view();
            EXPECT_TRUE(resource.meshes().empty() && resource.parts().empty());
            continue;
        }
        ASSERT_EQ(resource.meshes().size(), c.meshes);
        // The last mesh is looked at because a budget that ran out along the way would show there
        // first: it must hold its full 1000 vertices.
        EXPECT_EQ(resource.meshes().back()->findStream("POSITION")->vertexCount, 1000);
    }
}

TEST(ModelImporter, GltfDocumentsThatDoNotReadOrHaveNoSceneFail) {
    struct Case {
        const char* what;
        std::string text;
    };
    // The first text fails as JSON. The second parses but lists no scene, and the third has a node
    // naming mesh 3 in a document without meshes. The three are turned down for different reasons
    // yet must leave the resource in the same state.
    const Case cases[] = {
        {"not JSON", "{nope, these bytes are no glTF document"}, // long enough to reach the glTF reader
        {"no scene", R"({"asset":{"version":"2.0"},"nodes":[{"name":"a"}]})"},
        {"index out of range", R"({"asset":{"version":"2.0"},"scenes":[{"nodes":[0]}],"nodes":[{"mesh":3}]})"},
    };
    for (const Case& c : cases) {
        ModelResource resource;
        ImportResult result;
        test::errorsDuring([&] {
            result = ModelImporter::importBytes(reinterpret_cast<const uint8_t*>(c.text.data()), c.text.size(),
                                                "models/t.gltf", resource);
        });
        EXPECT_FALSE(result.ok) << c.what;
        EXPECT_NE(std::string(result.message.view()).find("models/t.gltf"), std::string::npos) << c.what;
        EXPECT_TRUE(resource.parts().empty()) << c.what;
        // The refused document leaves the resource with nothing but its name.
        EXPECT_EQ(resource.name(), String("models/t.gltf")) << c.what;
        EXPECT_TRUE(resource.materials().empty() && resource.meshes().empty()) << c.what;
    }
}

} // namespace
} // namespace ql

namespace ql {
namespace {

// A material description whose last map key has no terminating zero inside the buffer (found by the
// material description fuzz target): the FlexBuffers verifier accepts it, the reader must not.
constexpr char kUnterminatedKeyDescription[] =
    "UUxfZW5naW5lX21hdGVyaWFsAGJsZW5kTW9kZQAGb3BhzEw/mpllYXR1cmVzAAdza2lubmVkAAdjdWxsaW5nAAISChQU3GFtZQAJYm9keV9z"
    "a2luAHBhcmFtZXRlcnMAY29sb3JUZXh0dXJlAGluZGV4AAEHAQEBAARkaWZmdXNlAAAABAAAAM3MTD+amRk/zdbMPgAQgD8ODg4OAj0kAgEC"
    "KhskKnNoYWRlcgAIc3RuYWEAZGRyBaWUdWYWBQEFooB3IRYUKBQkFAEPAQEBDyQCJAE=";

TEST(ModelImporter, DescriptionsWithKeysRunningPastTheBufferAreRefused) {
    std::vector<uint8_t> bytes;
    // The length leaves out the zero that ends the string literal, as it is not part of the base64
    // text.
    ASSERT_TRUE(decodeBase64Buffer(kUnterminatedKeyDescription, sizeof(kUnterminatedKeyDescription) - 1, bytes));
    GltfMaterial material;
    std::string problem;
    // Starts as true so that the false expected below can only come from the call itself.
    bool read = true;
    EXPECT_EQ(test::errorsDuring([&] { read = gltfMaterialFromDescription(bytes.data(), bytes.size(), material, problem); }), 1);
    EXPECT_FALSE(read);
    // The same bytes as a primitive's attribute map bind no attribute.
    test::ModelFixture fixture;
    fixture.addAccessor(std::vector<float>(9, 0.0f), 5126, 2, 3);
    // The broken map now stands where the importer looks up attribute names, with -1 for no
    // indices and no material. The accessor added before gives the mesh real positions that a
    // wrongly read name could have bound.
    fixture.addMesh(bytes, -1, -1);
    fixture.addNode("a").mesh = 0;
    ModelResource resource;
    const ImportResult result = importFixture(fixture, resource);
    // Refusing the file and importing it are both accepted. Only a mesh that took a stream from
    // the broken map would be wrong.
    if (result.ok) {
        EXPECT_TRUE(resource.meshes()[0]->streams.empty());
    }
}


TEST(ModelImporter, OnlyTriangleListPrimitivesKeepTheirIndices) {
    struct Case {
        uint8_t mode;
        size_t indexGroups;
    };
    // Only mode 4 gives an index group. The other modes do not fail the import; their mesh is
    // still made, but without indices, so no group may be taken for a list of triangles by
    // mistake.
    const Case cases[] = {{4, 1}, {0, 0}, {1, 0}, {3, 0}, {5, 0}, {6, 0}};
    for (const Case& c : cases) {
        test::ModelFixture fixture;
        fixture.addNode("a").mesh = fixture.addTriangleMesh();
        // The mode is changed on the object tree, before importFixture serializes it, so all the
        // cases share the same vertices and indices and differ in this one byte.
        fixture.root.meshes[0]->primitives[0]->mode = c.mode;
        ModelResource resource;
        ASSERT_TRUE(importFixture(fixture, resource).ok) << int(c.mode);
        ASSERT_EQ(resource.meshes().size(), 1u) << int(c.mode);
        EXPECT_EQ(resource.meshes()[0]->indexGroups.size(), c.indexGroups) << "mode " << int(c.mode);
    }
}

} // namespace
} // namespace ql
