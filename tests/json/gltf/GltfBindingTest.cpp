/*
 * Checks how glTF records and whole documents are filled from JSON: which defaults stay, which
 * conversions are accepted, which members are required and what the error text of a refusal says.
 * A single record goes from text through json() and readGltfRecord, wrapped by readOk and
 * readError so that a case fits in one expression. Whole documents go through readGltfDocument,
 * which also logs a failure and empties its result. The path in an error starts at the record
 * being read, so the same fault has a longer path when it is read from further out.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "LogCapture.h"
#include "json/gltf/GltfDocument.h"
#include "json/gltf/GltfJson.h"

namespace ql {
namespace {

// The cases are about filling records and not about JSON syntax, so the texts given here are
// well-formed JSON.
GltfJson json(const char* text) {
    return GltfJson::parse(text);
}

// Reads a record that must be accepted. EXPECT does not leave the function, so after a failure the
// caller still gets the record, with whatever was filled in, and its own checks fail as well; the
// first message shows the text and the error.
template <class Record>
Record readOk(const char* text) {
    // Starts from the record's own defaults, so reading "{}" shows both what they are and that the
    // reader leaves them alone.
    Record record;
    std::string error;
    EXPECT_TRUE(readGltfRecord(json(text), record, &error)) << text << ": " << error;
    return record;
}

// Reads a record that must be refused and returns the error text, so a table row can compare it as
// a whole. The half-filled record is dropped.
template <class Record>
std::string readError(const char* text) {
    Record record;
    std::string error;
    EXPECT_FALSE(readGltfRecord(json(text), record, &error)) << text;
    return error;
}

// The identity is the same by rows and by columns, so comparing with it says nothing about the
// order in which a matrix is stored.
const std::array<float, 16> kIdentity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// ---- defaults: an empty object keeps every default ----

TEST(GltfRecordDefaults, NodeMeshPrimitiveScene) {
    // References to other records default to -1, because 0 is already the index of the first one.
    const GltfNode node = readOk<GltfNode>("{}");
    EXPECT_EQ(node.camera, -1);
    EXPECT_EQ(node.mesh, -1);
    EXPECT_EQ(node.skin, -1);
    EXPECT_EQ(node.matrix, kIdentity);
    // The components stand in the order x, y, z, w, so the 1 at the end makes this the rotation
    // that turns nothing.
    EXPECT_EQ(node.rotation, (std::array<float, 4>{0, 0, 0, 1}));
    EXPECT_EQ(node.scale, (std::array<float, 3>{1, 1, 1}));
    EXPECT_EQ(node.translation, (std::array<float, 3>{0, 0, 0}));
    EXPECT_TRUE(node.children.empty());
    EXPECT_TRUE(node.weights.empty());
    EXPECT_TRUE(node.name.empty());
    // Null, and not an empty object, stands for a record without extensions and extras.
    EXPECT_TRUE(node.extensionsAndExtras.isNull());

    const GltfMesh mesh = readOk<GltfMesh>("{}");
    EXPECT_TRUE(mesh.primitives.empty());
    EXPECT_TRUE(mesh.weights.empty());
    EXPECT_TRUE(mesh.name.empty());

    const GltfPrimitive primitive = readOk<GltfPrimitive>("{}");
    EXPECT_EQ(primitive.indices, -1);
    EXPECT_EQ(primitive.material, -1);
    EXPECT_EQ(primitive.mode, 4);
    EXPECT_TRUE(primitive.attributes.empty());
    EXPECT_TRUE(primitive.targets.empty());

    const GltfScene scene = readOk<GltfScene>("{}");
    EXPECT_TRUE(scene.name.empty());
    EXPECT_TRUE(scene.nodes.empty());
}

TEST(GltfRecordDefaults, AccessorImageTextureSampler) {
    // These three members are required, so "{}" would be refused. Their own defaults are checked
    // further down on an accessor that was never read.
    const GltfAccessor accessor = readOk<GltfAccessor>(R"({"componentType": 5126, "count": 1, "type": "VEC3"})");
    EXPECT_EQ(accessor.bufferView, -1);
    EXPECT_EQ(accessor.byteOffset, 0u);
    EXPECT_FALSE(accessor.normalized);
    // A count of 0 marks an accessor without a sparse block. The bufferView fields below it cannot
    // show that, since their default 0 is also a valid index.
    EXPECT_EQ(accessor.sparse.count, 0);
    EXPECT_EQ(accessor.sparse.indices.bufferView, 0u);
    EXPECT_EQ(accessor.sparse.indices.componentType, 0);
    EXPECT_EQ(accessor.sparse.values.bufferView, 0u);
    EXPECT_TRUE(accessor.max.empty());
    EXPECT_TRUE(accessor.min.empty());
    EXPECT_TRUE(accessor.name.empty());
    // A newly constructed accessor, the one place where the defaults of the required members can
    // be seen.
    EXPECT_EQ(GltfAccessor().type, GltfAccessorType::None);
    EXPECT_EQ(GltfAccessor().componentType, 0);
    EXPECT_EQ(GltfAccessor().count, 0u);

    const GltfImage image = readOk<GltfImage>("{}");
    EXPECT_EQ(image.bufferView, 0); // not -1
    EXPECT_TRUE(image.uri.empty());
    EXPECT_TRUE(image.mimeType.empty());

    const GltfTexture texture = readOk<GltfTexture>("{}");
    // Both indexes are optional: a texture may name neither a sampler nor an image and is still
    // accepted.
    EXPECT_EQ(texture.sampler, -1);
    EXPECT_EQ(texture.source, -1);

    const GltfSampler sampler = readOk<GltfSampler>("{}");
    EXPECT_EQ(sampler.magFilter, 0);
    EXPECT_EQ(sampler.minFilter, 0);
    EXPECT_EQ(sampler.wrapS, 10497);
    EXPECT_EQ(sampler.wrapT, 10497);
}

TEST(GltfRecordDefaults, MaterialAndItsParts) {
    const GltfMaterial material = readOk<GltfMaterial>("{}");
    EXPECT_FLOAT_EQ(material.alphaCutoff, 0.5f);
    EXPECT_EQ(material.alphaMode, GltfAlphaMode::Opaque);
    EXPECT_FALSE(material.doubleSided);
    // An index of -1 says that the material has no such texture. When the member is present its
    // index is required, so a block that was read does not keep this value by omission.
    EXPECT_EQ(material.normalTexture.index, -1);
    EXPECT_EQ(material.normalTexture.texCoord, 0);
    EXPECT_FLOAT_EQ(material.normalTexture.scale, 1.0f);
    EXPECT_EQ(material.occlusionTexture.index, -1);
    EXPECT_FLOAT_EQ(material.occlusionTexture.strength, 1.0f);
    EXPECT_EQ(material.emissiveTexture.index, -1);
    EXPECT_EQ(material.emissiveFactor, (std::array<float, 3>{0, 0, 0}));
    const GltfPbrMetallicRoughness& pbr = material.pbrMetallicRoughness;
    EXPECT_EQ(pbr.baseColorFactor, (std::array<float, 4>{1, 1, 1, 1}));
    EXPECT_EQ(pbr.baseColorTexture.index, -1);
    EXPECT_EQ(pbr.metallicRoughnessTexture.index, -1);
    EXPECT_FLOAT_EQ(pbr.metallicFactor, 1.0f);
    EXPECT_FLOAT_EQ(pbr.roughnessFactor, 1.0f);

    // Every member of the block is optional: a number or an empty object keeps the defaults.
    for (const char* text : {R"({"pbrMetallicRoughness": 3})", R"({"pbrMetallicRoughness": {}})"}) {
        // A texture reference is stricter: "normalTexture" given a number is refused, because a
        // record with a required member needs an object.
        const GltfMaterial m = readOk<GltfMaterial>(text);
        EXPECT_EQ(m.pbrMetallicRoughness.baseColorFactor, (std::array<float, 4>{1, 1, 1, 1}));
        EXPECT_FLOAT_EQ(m.pbrMetallicRoughness.roughnessFactor, 1.0f);
    }
}

TEST(GltfRecordDefaults, CamerasBuffersSkinsAnimations) {
    // zfar and aspectRatio may be left out and stay 0, while yfov and znear are required.
    const GltfCamera perspective =
        readOk<GltfCamera>(R"({"type": "perspective", "perspective": {"yfov": 0.8, "znear": 0.1}})");
    EXPECT_EQ(perspective.type, GltfCameraType::Perspective);
    EXPECT_FLOAT_EQ(perspective.perspective.zfar, 0.0f);
    EXPECT_FLOAT_EQ(perspective.perspective.aspectRatio, 0.0f);
    // The orthographic block is not read for a perspective camera, so it still shows its own
    // defaults.
    EXPECT_FLOAT_EQ(perspective.orthographic.xmag, 10000.0f);
    EXPECT_FLOAT_EQ(perspective.orthographic.ymag, 10000.0f);
    EXPECT_FLOAT_EQ(perspective.orthographic.zfar, -10000.0f);
    EXPECT_FLOAT_EQ(perspective.orthographic.znear, -10000.0f);

    // The perspective block has no znear, which would be an error if it were read. That the camera
    // is accepted shows that the type decides which block is looked at.
    const GltfCamera ortho = readOk<GltfCamera>(
        R"({"type": "orthographic", "orthographic": {"xmag": 1, "ymag": 2, "zfar": 3, "znear": 4},
            "perspective": {"yfov": 5}})");
    EXPECT_FLOAT_EQ(ortho.orthographic.ymag, 2.0f);
    EXPECT_FLOAT_EQ(ortho.perspective.yfov, 0.0f); // never read for an orthographic camera
    EXPECT_EQ(GltfCamera().type, GltfCameraType::None);

    const GltfBuffer buffer = readOk<GltfBuffer>(R"({"byteLength": 12})");
    EXPECT_EQ(buffer.byteLength, 12u);
    EXPECT_TRUE(buffer.uri.empty());
    EXPECT_TRUE(buffer.data.empty());

    const GltfBufferView view = readOk<GltfBufferView>(R"({"buffer": 0, "byteLength": 4})");
    EXPECT_EQ(view.byteOffset, 0u);
    EXPECT_EQ(view.byteStride, 0u);
    EXPECT_EQ(view.target, 0);
    // Needs a constructed view, because reading one without "buffer" fails.
    EXPECT_EQ(GltfBufferView().buffer, -1);

    // Index lists follow the same conversions as single numbers: 4.0 becomes 4 and true becomes 1.
    const GltfSkin skin = readOk<GltfSkin>(R"({"joints": [3, 4.0, true]})");
    EXPECT_EQ(skin.joints, (std::vector<uint32_t>{3, 4, 1}));
    EXPECT_EQ(skin.inverseBindMatrices, -1);
    EXPECT_EQ(skin.skeleton, -1);

    // The second channel leaves out the node, which is allowed, while the path is required in
    // both.
    const GltfAnimation animation = readOk<GltfAnimation>(
        R"({"channels": [{"sampler": 0, "target": {"path": "rotation", "node": 2}},
                         {"sampler": 0, "target": {"path": "scale"}}],
            "samplers": [{"input": 2.0, "output": 1}]})");
    // ASSERT, because the lines after it index into the list.
    ASSERT_EQ(animation.channels.size(), 2u);
    EXPECT_EQ(animation.channels[0].target.node, 2);
    EXPECT_EQ(animation.channels[0].target.path, "rotation");
    EXPECT_EQ(animation.channels[1].target.node, -1);
    EXPECT_EQ(animation.channels[1].target.path, "scale");
    ASSERT_EQ(animation.samplers.size(), 1u);
    EXPECT_EQ(animation.samplers[0].input, 2);
    // The sampler names no interpolation, so the default shows.
    EXPECT_EQ(animation.samplers[0].interpolation, GltfInterpolation::Linear);
    EXPECT_EQ(GltfAnimationSampler().input, -1);
    EXPECT_EQ(GltfAnimationSampler().output, -1);

    // The default holds for an asset built in code; in a JSON text the version must be given.
    EXPECT_EQ(GltfAsset().version, "2.0");
}

TEST(GltfRecordDefaults, DocumentWithOnlyAsset) {
    GltfDocument document;
    // The asset with its version is the least a document needs; every list may be missing and is
    // then empty.
    ASSERT_TRUE(readGltfDocument(json(R"({"asset": {"version": "2.0", "generator": "test"}})"), document));
    EXPECT_EQ(document.asset.version, "2.0");
    EXPECT_EQ(document.asset.generator, "test");
    EXPECT_TRUE(document.asset.copyright.empty());
    EXPECT_TRUE(document.accessors.empty() && document.animations.empty() && document.buffers.empty() &&
                document.bufferViews.empty() && document.cameras.empty() && document.images.empty() &&
                document.materials.empty() && document.meshes.empty() && document.nodes.empty() &&
                document.samplers.empty() && document.scenes.empty() && document.skins.empty() &&
                document.textures.empty());
    // No scene was chosen. A text with "scene": 0 gives 0 instead, so the two cases can be told
    // apart.
    EXPECT_EQ(document.scene, -1);
    EXPECT_TRUE(document.extensionsUsed.empty());
    EXPECT_TRUE(document.extensionsRequired.empty());
    EXPECT_TRUE(document.extensionsAndExtras.isNull());
}

// ---- conversions ----

TEST(GltfBindingRules, NumbersBooleansAndTruncation) {
    // Plain number fields also take booleans, with true read as 1.
    EXPECT_EQ(readOk<GltfNode>(R"({"camera": true})").camera, 1);
    EXPECT_EQ(readOk<GltfNode>(R"({"camera": 2.7})").camera, 2);
    // Fractions are cut off towards zero: -3.9 gives -3, where rounding down would give -4.
    EXPECT_EQ(readOk<GltfNode>(R"({"camera": -3.9})").camera, -3);
    // The field is an unsigned 32-bit number, so -1 wraps round to 2^32 - 1 = 4294967295 and is
    // not refused.
    EXPECT_EQ(readOk<GltfBufferView>(R"({"buffer": 0, "byteLength": 1, "byteOffset": -1})").byteOffset, 4294967295u);
    EXPECT_EQ(readOk<GltfPrimitive>(R"({"mode": 2.9})").mode, 2);
    // Values are not checked against a list of known constants; an unknown number is kept as it
    // is.
    EXPECT_EQ(readOk<GltfSampler>(R"({"magFilter": 12345})").magFilter, 12345);
    // A number written with a decimal point is accepted for an integer field.
    EXPECT_EQ(readOk<GltfAccessor>(R"({"componentType": 5126.0, "count": 1, "type": "SCALAR"})").componentType, 5126);
    EXPECT_FLOAT_EQ(readOk<GltfMaterial>(R"({"alphaCutoff": true})").alphaCutoff, 1.0f);
    EXPECT_FLOAT_EQ(readOk<GltfMaterial>(R"({"alphaCutoff": 1})").alphaCutoff, 1.0f);
    GltfDocument document;
    // 0.0 is a given scene and gives index 0, not the -1 of an absent member.
    ASSERT_TRUE(readGltfDocument(json(R"({"asset": {"version": "2.0"}, "scene": 0.0})"), document));
    EXPECT_EQ(document.scene, 0);
}

TEST(GltfBindingRules, KindMismatchesFailWithThePath) {
    // A row carries a function and not just a text, because each row reads its own record type and
    // a template argument cannot be stored in a table.
    struct Case {
        const char* name;
        std::function<std::string()> read;
        // The whole text is compared, path and wording, so a changed message in the reader must be
        // changed here too.
        const char* expectedError;
    };
    // Fields that hold an enumeration constant refuse booleans, while plain numbers take them, so
    // the wording differs: "expected a number" against "expected a number or boolean". List
    // positions appear in the path as [1], counted from 0, and member names are joined with dots.
    // When the record itself has the wrong kind there is no path and the message stands alone.
    const Case cases[] = {
        {"float from a string", [] { return readError<GltfMaterial>(R"({"alphaCutoff": "1"})"); },
         "alphaCutoff: expected a number or boolean"},
        {"enumeration from a boolean", [] { return readError<GltfPrimitive>(R"({"mode": true})"); },
         "mode: expected a number"},
        {"buffer view target from a boolean",
         [] { return readError<GltfBufferView>(R"({"buffer": 0, "byteLength": 1, "target": true})"); },
         "target: expected a number"},
        {"sparse component type from a boolean",
         [] {
             // Reads the sparse block on its own, so the path starts at "indices" and has no
             // "sparse" before it.
             return readError<GltfAccessorSparse>(
                 R"({"count": 1, "indices": {"bufferView": 0, "componentType": false}, "values": {"bufferView": 1}})");
         },
         "indices.componentType: expected a number"},
        {"boolean from a number", [] { return readError<GltfMaterial>(R"({"doubleSided": 1})"); },
         "doubleSided: expected a boolean"},
        {"normalized from a number",
         [] { return readError<GltfAccessor>(R"({"componentType": 5126, "count": 1, "type": "VEC2", "normalized": 1})"); },
         "normalized: expected a boolean"},
        {"text from null", [] { return readError<GltfNode>(R"({"name": null})"); }, "name: expected a string"},
        {"alpha mode from a number", [] { return readError<GltfMaterial>(R"({"alphaMode": 1})"); },
         "alphaMode: expected a string"},
        {"interpolation from a number",
         [] { return readError<GltfAnimationSampler>(R"({"input": 0, "output": 1, "interpolation": 1})"); },
         "interpolation: expected a string"},
        {"camera type from a number", [] { return readError<GltfCamera>(R"({"type": 2})"); },
         "type: expected a string"},
        {"list from an object", [] { return readError<GltfNode>(R"({"children": {"a": 1}})"); },
         "children: expected an array"},
        {"list from null", [] { return readError<GltfMesh>(R"({"primitives": null})"); },
         "primitives: expected an array"},
        {"list element of the wrong kind", [] { return readError<GltfNode>(R"({"children": [1, "2"]})"); },
         "children[1]: expected a number or boolean"},
        {"matrix of 15 numbers", [] { return readError<GltfNode>(R"({"matrix": [1,0,0,0,0,1,0,0,0,0,1,0,0,0,0]})"); },
         "matrix: expected an array of at least 16 numbers"},
        {"rotation of 3 numbers", [] { return readError<GltfNode>(R"({"rotation": [0, 0, 1]})"); },
         "rotation: expected an array of at least 4 numbers"},
        {"emissive factor of 2 numbers", [] { return readError<GltfMaterial>(R"({"emissiveFactor": [1, 1]})"); },
         "emissiveFactor: expected an array of at least 3 numbers"},
        {"fixed array element of the wrong kind", [] { return readError<GltfNode>(R"({"scale": [1, "1", 1]})"); },
         "scale[1]: expected a number or boolean"},
        {"attributes from an array", [] { return readError<GltfPrimitive>(R"({"attributes": [0]})"); },
         "attributes: expected an object"},
        {"attribute value from a string", [] { return readError<GltfPrimitive>(R"({"attributes": {"POSITION": "0"}})"); },
         "attributes.POSITION: expected a number or boolean"},
        {"morph target from a number", [] { return readError<GltfPrimitive>(R"({"targets": [{"POSITION": 1}, 2]})"); },
         "targets[1]: expected an object"},
        {"texture reference from a number", [] { return readError<GltfMaterial>(R"({"normalTexture": 2})"); },
         "normalTexture: expected an object"},
        {"texture index from a string",
         [] { return readError<GltfMaterial>(R"({"pbrMetallicRoughness": {"baseColorTexture": {"index": "0"}}})"); },
         "pbrMetallicRoughness.baseColorTexture.index: expected a number or boolean"},
        {"record with required members given a number", [] { return readError<GltfBuffer>("7"); },
         "expected an object"},
    };
    for (const Case& c : cases) {
        // The function runs here, inside the loop, and a failed EXPECT lets the remaining rows
        // run.
        EXPECT_EQ(c.read(), c.expectedError) << c.name;
    }
}

TEST(GltfBindingRules, RequiredMembersMissing) {
    // Has no name field: the expected text already says which member the row is about.
    struct Case {
        std::function<std::string()> read;
        const char* expectedError;
    };
    // Each row leaves out a single required member, so the expected error does not depend on the
    // order in which the reader checks them. Keep to that when adding rows. The camera rows show
    // that a projection block becomes required once the type names it, and the animation rows show
    // the path through a list, as in channels[0].target.path.
    const Case cases[] = {
        {[] { return readError<GltfAsset>("{}"); }, "version: required member missing"},
        {[] { return readError<GltfSkin>(R"({"name": "s"})"); }, "joints: required member missing"},
        {[] { return readError<GltfBuffer>(R"({"uri": "a.bin"})"); }, "byteLength: required member missing"},
        {[] { return readError<GltfBufferView>(R"({"byteLength": 4})"); }, "buffer: required member missing"},
        {[] { return readError<GltfBufferView>(R"({"buffer": 0})"); }, "byteLength: required member missing"},
        {[] { return readError<GltfAccessor>(R"({"count": 1, "type": "VEC3"})"); },
         "componentType: required member missing"},
        {[] { return readError<GltfAccessor>(R"({"componentType": 5126, "type": "VEC3"})"); },
         "count: required member missing"},
        {[] { return readError<GltfAccessor>(R"({"componentType": 5126, "count": 1})"); },
         "type: required member missing"},
        {[] {
             return readError<GltfAccessorSparse>(
                 R"({"indices": {"bufferView": 0, "componentType": 5123}, "values": {"bufferView": 1}})");
         },
         "count: required member missing"},
        {[] { return readError<GltfAccessorSparse>(R"({"count": 1, "values": {"bufferView": 1}})"); },
         "indices: required member missing"},
        {[] { return readError<GltfAccessorSparse>(R"({"count": 1, "indices": {"bufferView": 0, "componentType": 5123}})"); },
         "values: required member missing"},
        {[] {
             // The missing member lies one level down, so the path names the block that should
             // hold it.
             return readError<GltfAccessorSparse>(
                 R"({"count": 1, "indices": {"componentType": 5123}, "values": {"bufferView": 1}})");
         },
         "indices.bufferView: required member missing"},
        {[] { return readError<GltfAccessorSparse>(R"({"count": 1, "indices": {"bufferView": 0}, "values": {"bufferView": 1}})"); },
         "indices.componentType: required member missing"},
        {[] {
             // An empty object counts as present, so the error is about its member and not about
             // "values".
             return readError<GltfAccessorSparse>(
                 R"({"count": 1, "indices": {"bufferView": 0, "componentType": 5123}, "values": {}})");
         },
         "values.bufferView: required member missing"},
        {[] { return readError<GltfTextureInfo>(R"({"texCoord": 1})"); }, "index: required member missing"},
        {[] { return readError<GltfMaterial>(R"({"occlusionTexture": {"strength": 0.5}})"); },
         "occlusionTexture.index: required member missing"},
        {[] { return readError<GltfCamera>(R"({"name": "c"})"); }, "type: required member missing"},
        {[] { return readError<GltfCamera>(R"({"type": "perspective"})"); }, "perspective: required member missing"},
        {[] { return readError<GltfCamera>(R"({"type": "orthographic"})"); }, "orthographic: required member missing"},
        {[] { return readError<GltfCamera>(R"({"type": "perspective", "perspective": {"znear": 1}})"); },
         "perspective.yfov: required member missing"},
        {[] { return readError<GltfCamera>(R"({"type": "perspective", "perspective": {"yfov": 1}})"); },
         "perspective.znear: required member missing"},
        {[] { return readError<GltfCamera>(R"({"type": "orthographic", "orthographic": {"ymag": 1, "zfar": 1, "znear": 1}})"); },
         "orthographic.xmag: required member missing"},
        {[] { return readError<GltfCamera>(R"({"type": "orthographic", "orthographic": {"xmag": 1, "zfar": 1, "znear": 1}})"); },
         "orthographic.ymag: required member missing"},
        {[] { return readError<GltfCamera>(R"({"type": "orthographic", "orthographic": {"xmag": 1, "ymag": 1, "znear": 1}})"); },
         "orthographic.zfar: required member missing"},
        {[] { return readError<GltfCamera>(R"({"type": "orthographic", "orthographic": {"xmag": 1, "ymag": 1, "zfar": 1}})"); },
         "orthographic.znear: required member missing"},
        {[] { return readError<GltfAnimation>(R"({"samplers": []})"); }, "channels: required member missing"},
        {[] { return readError<GltfAnimation>(R"({"channels": []})"); }, "samplers: required member missing"},
        {[] { return readError<GltfAnimation>(R"({"channels": [{"target": {"path": "scale"}}], "samplers": []})"); },
         "channels[0].sampler: required member missing"},
        {[] { return readError<GltfAnimation>(R"({"channels": [{"sampler": 0}], "samplers": []})"); },
         "channels[0].target: required member missing"},
        {[] { return readError<GltfAnimation>(R"({"channels": [{"sampler": 0, "target": {"node": 1}}], "samplers": []})"); },
         "channels[0].target.path: required member missing"},
        {[] { return readError<GltfAnimationSampler>(R"({"output": 1})"); }, "input: required member missing"},
        {[] { return readError<GltfAnimationSampler>(R"({"input": 1})"); }, "output: required member missing"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.read(), c.expectedError);
    }
}

TEST(GltfBindingRules, ListsAndFixedArrays) {
    // The matrix has 20 numbers: the first 16 are taken and the four 99s ignored. A fixed array
    // needs at least its own length, and 15 numbers are refused in the table above. An empty list
    // is fine for "children", which has no fixed length.
    const GltfNode node = readOk<GltfNode>(
        R"({"matrix": [2,0,0,0, 0,2,0,0, 0,0,2,0, 1,2,3,1, 99,99,99,99], "children": [], "weights": [0.5, true]})");
    // The numbers are kept in the order of the text, with 1, 2, 3 at positions 12 to 14.
    EXPECT_EQ(node.matrix, (std::array<float, 16>{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1}));
    EXPECT_TRUE(node.children.empty());
    EXPECT_EQ(node.weights, (std::vector<float>{0.5f, 1.0f}));
    // The same rule with three numbers: the fourth, 0.4, is dropped without an error.
    EXPECT_EQ(readOk<GltfMaterial>(R"({"emissiveFactor": [0.1, 0.2, 0.3, 0.4]})").emissiveFactor,
              (std::array<float, 3>{0.1f, 0.2f, 0.3f}));

    // Attribute names are free keys, and their values are converted like other indexes, so 1.0
    // becomes 1.
    const GltfPrimitive primitive = readOk<GltfPrimitive>(
        R"({"attributes": {"POSITION": 0, "NORMAL": 1.0}, "targets": [{"POSITION": 2}, {"POSITION": 3, "NORMAL": 4}]})");
    // at() throws when the name is missing, so a lost attribute fails the test instead of passing
    // as a new entry of 0.
    EXPECT_EQ(primitive.attributes.at("POSITION"), 0u);
    EXPECT_EQ(primitive.attributes.at("NORMAL"), 1u);
    // Guards the access to the second target below.
    ASSERT_EQ(primitive.targets.size(), 2u);
    EXPECT_EQ(primitive.targets[1].at("NORMAL"), 4u);

    // A present nested member is read from fresh defaults, so an empty object resets it.
    const GltfMaterial material = readOk<GltfMaterial>(R"({"normalTexture": {"index": 2}})");
    // The index comes from the text, the two values after it from the defaults of a new texture
    // reference.
    EXPECT_EQ(material.normalTexture.index, 2);
    EXPECT_EQ(material.normalTexture.texCoord, 0);
    EXPECT_FLOAT_EQ(material.normalTexture.scale, 1.0f);
}

// Enumeration texts must match exactly, including case. A text that does not match is no error: it
// gives the default, so "blend" reads as Opaque and "step" as Linear. A value of the wrong kind,
// such as a number, is refused.
TEST(GltfBindingRules, EnumerationTexts) {
    EXPECT_EQ(readOk<GltfMaterial>(R"({"alphaMode": "BLEND"})").alphaMode, GltfAlphaMode::Blend);
    EXPECT_EQ(readOk<GltfMaterial>(R"({"alphaMode": "MASK"})").alphaMode, GltfAlphaMode::Mask);
    EXPECT_EQ(readOk<GltfMaterial>(R"({"alphaMode": "blend"})").alphaMode, GltfAlphaMode::Opaque);
    EXPECT_EQ(readOk<GltfAnimationSampler>(R"({"input": 0, "output": 1, "interpolation": "CUBICSPLINE"})").interpolation,
              GltfInterpolation::CubicSpline);
    EXPECT_EQ(readOk<GltfAnimationSampler>(R"({"input": 0, "output": 1, "interpolation": "step"})").interpolation,
              GltfInterpolation::Linear);
    // The last two rows are texts that match no type, one for its case and one for its digit; both
    // must give None.
    const struct {
        const char* text;
        GltfAccessorType type;
    } types[] = {
        {"SCALAR", GltfAccessorType::AccessorScalar}, {"VEC2", GltfAccessorType::AccessorVec2},
        {"VEC3", GltfAccessorType::AccessorVec3},     {"VEC4", GltfAccessorType::AccessorVec4},
        {"MAT2", GltfAccessorType::AccessorMat2},     {"MAT3", GltfAccessorType::AccessorMat3},
        {"MAT4", GltfAccessorType::AccessorMat4},     {"vec3", GltfAccessorType::None},
        {"VEC5", GltfAccessorType::None},
    };
    for (const auto& t : types) {
        // Builds the JSON value directly, so that the type text can change from row to row without
        // putting strings together.
        GltfJson value = {{"componentType", 5126}, {"count", 1}, {"type", t.text}};
        GltfAccessor accessor;
        // Reading must succeed for the unknown texts too; the caller sees them as None and gets no
        // error.
        ASSERT_TRUE(readGltfRecord(value, accessor));
        EXPECT_EQ(accessor.type, t.type) << t.text;
    }
    // A camera type that is neither text reads no projection.
    const GltfCamera camera = readOk<GltfCamera>(R"({"type": "fisheye", "perspective": {"yfov": "x"}})");
    // The yfov here is a string and would be refused if the block were read, so the success shows
    // that it was skipped.
    EXPECT_EQ(camera.type, GltfCameraType::None);
}

// Members with unknown names are passed over without an error, so a key in the wrong case leaves
// the default in place.
TEST(GltfBindingRules, KeyComparisonIsCaseSensitive) {
    const GltfNode node = readOk<GltfNode>(R"({"Mesh": 3, "MESH": 4})");
    EXPECT_EQ(node.mesh, -1);
}

TEST(GltfExtensions, KeptMembersAreDeepCopies) {
    // Without either member the kept value stays null, and its text is the word null, not an empty
    // object.
    const GltfNode plain = readOk<GltfNode>(R"({"name": "n"})");
    EXPECT_TRUE(plain.extensionsAndExtras.isNull());
    EXPECT_EQ(plain.extensionsAndExtras.toText(), "null");

    // "other" is neither extensions nor extras, so it is not kept. The nested list, the null and
    // the fraction must come through unchanged.
    const GltfNode extrasOnly = readOk<GltfNode>(R"({"extras": {"a": [1, {"b": null}], "c": 2.5}, "other": 1})");
    EXPECT_EQ(extrasOnly.extensionsAndExtras.toText(), R"({"extras":{"a":[1,{"b":null}],"c":2.5}})");
    // The kept value has the two members by name, so a caller can ask for one and find the other
    // absent.
    EXPECT_TRUE(extrasOnly.extensionsAndExtras.hasMember("extras"));
    EXPECT_FALSE(extrasOnly.extensionsAndExtras.hasMember("extensions"));

    // extras may be of any kind, here a plain number, and sits beside extensions under its own
    // name.
    const GltfMaterial both = readOk<GltfMaterial>(R"({"extensions": {"X": {}}, "extras": 7})");
    EXPECT_EQ(both.extensionsAndExtras.toText(), R"({"extensions":{"X":{}},"extras":7})");

    // Copies do not share the kept value.
    GltfNode copy = extrasOnly;
    // Clears just the copy; if the two shared their contents, the check on extrasOnly below would
    // fail.
    copy.extensionsAndExtras.clear();
    EXPECT_FALSE(extrasOnly.extensionsAndExtras.isNull());

    GltfDocument document;
    // The document keeps its own members in the same way as a single record.
    ASSERT_TRUE(readGltfDocument(json(R"({"asset": {"version": "2.0"}, "extensions": {"KHR_x": {"on": true}}})"),
                                 document));
    EXPECT_EQ(document.extensionsAndExtras.toText(), R"({"extensions":{"KHR_x":{"on":true}}})");
}

// The extension must be a member of an object under "extensions". The name as a list element, as a
// plain string or under "extras" does not count.
TEST(GltfExtensions, HasExtensionMember) {
    const struct {
        const char* primitive;
        bool expected;
    } cases[] = {
        {"{}", false},
        {R"({"extensions": ["KHR_draco_mesh_compression"]})", false},
        {R"({"extensions": "KHR_draco_mesh_compression"})", false},
        {R"({"extras": {"KHR_draco_mesh_compression": {}}})", false},
        {R"({"extensions": {"KHR_other": {}}})", false},
        {R"({"extensions": {"KHR_draco_mesh_compression": {"bufferView": 0}}})", true},
    };
    for (const auto& c : cases) {
        // The call takes no extension name. The table shows which one it looks for: the last row
        // counts, and KHR_other does not.
        EXPECT_EQ(hasExtensionMember(readOk<GltfPrimitive>(c.primitive)), c.expected) << c.primitive;
    }
}

TEST(GltfDocumentReading, OrderOfKeysInTheTextDoesNotMatter) {
    GltfDocument document;
    // The asset stands last in the text although it is the required part, and the lists before it
    // must be read all the same. The scene is given as true, which becomes index 1.
    ASSERT_TRUE(readGltfDocument(json(R"({
        "images": [{"uri": "a.png"}], "materials": [{"name": "m"}], "scene": true,
        "extensionsUsed": [], "extensionsRequired": ["KHR_materials_unlit"],
        "asset": {"version": "2.0", "minVersion": "2.0", "copyright": "c"}})"),
                                 document));
    ASSERT_EQ(document.images.size(), 1u);
    ASSERT_EQ(document.materials.size(), 1u);
    EXPECT_EQ(document.materials[0].name, "m");
    EXPECT_EQ(document.scene, 1);
    // An empty list in the text and a missing one give the same result.
    EXPECT_TRUE(document.extensionsUsed.empty());
    EXPECT_EQ(document.extensionsRequired, (std::vector<std::string>{"KHR_materials_unlit"}));
    EXPECT_EQ(document.asset.minVersion, "2.0");
}

// Covers faults at different depths: the asset, its version, the root, a list of texts, a single
// number and a node inside a list.
TEST(GltfDocumentReading, AFailureIsReportedOnceAndEmptiesTheDocument) {
    const struct {
        const char* text;
    } cases[] = {
        {R"({"scenes": []})"},                                               // no asset
        {R"({"asset": {}})"},                                                // no version
        {"[1, 2]"},                                                          // root not an object
        {R"({"asset": {"version": "2.0"}, "extensionsUsed": ["a", 3]})"},  // text list with a number
        {R"({"asset": {"version": "2.0"}, "scene": "0"})"},
        {R"({"asset": {"version": "2.0"}, "nodes": [{"mesh": 0}, {"mesh": "x"}, {"mesh": []}]})"},
    };
    for (const auto& c : cases) {
        GltfDocument document;
        // Puts three nodes in beforehand. Without them an empty list after the call would not show
        // that the reader clears old contents.
        document.nodes.resize(3);
        // Starts as true, so the check below fails unless the call really sets it to false.
        bool read = true;
        // One failure, one logged error. The last row has two bad nodes, and reading must stop at
        // the first of them.
        EXPECT_EQ(test::errorsDuring([&] { read = readGltfDocument(json(c.text), document, "model.gltf"); }), 1)
            << c.text;
        EXPECT_FALSE(read) << c.text;
        EXPECT_TRUE(document.nodes.empty());
        // The version is back at its default, so a failed read leaves a document like a newly
        // constructed one in this field too, not one that is half filled.
        EXPECT_EQ(document.asset.version, "2.0");
    }
}

} // namespace
} // namespace ql
