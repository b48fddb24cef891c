/*
 * Checks how scene files become a ModelResource, first with the crate sample and then with files
 * assembled byte by byte. The built cases put big-endian chunks together in SceneBytes and pass
 * them to readScene, which hands back two separate results: the reader's return value and its
 * problem text. A damaged file still returns true and keeps what was read before the fault, so the
 * damage shows in the text. ModelImporter is run on some of the same bytes and turns such a
 * problem into a failed import.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ModelTestFiles.h"
#include "core/Log.h"
#include "models/ModelImporter.h"
#include "models/ModelResource.h"
#include "models/SceneFileReader.h"

namespace ql {
namespace {

// Big-endian pieces of scene files for the fault cases.
struct SceneBytes {
    std::vector<uint8_t> bytes;
    // The cast keeps the low eight bits, so u16 and u32 can pass shifted values without masking:
    // u16(0x1234) appends 0x12, then 0x34.
    SceneBytes& u8(uint32_t v) { bytes.push_back(static_cast<uint8_t>(v)); return *this; }
    SceneBytes& u16(uint32_t v) { return u8(v >> 8).u8(v); }
    SceneBytes& u32(uint32_t v) { return u16(v >> 16).u16(v); }
    // Copies the bit pattern instead of converting the value: 1.0f is appended as 3F 80 00 00.
    SceneBytes& f32(float f) { uint32_t v; std::memcpy(&v, &f, 4); return u32(v); }
    SceneBytes& raw(const std::string& s) { bytes.insert(bytes.end(), s.begin(), s.end()); return *this; }
    // A 16-bit length, then the characters without a terminator, so a string must stay below 65536
    // characters.
    SceneBytes& text(const std::string& s) { return u16(static_cast<uint32_t>(s.size())).raw(s); }
    // The stated length covers the payload alone, not the tag or the closing zero word. An empty
    // chunk therefore takes 12 bytes. The tag must have four characters, since nothing here pads
    // it.
    SceneBytes& chunk(const std::string& tag, const SceneBytes& payload) {
        u32(static_cast<uint32_t>(payload.bytes.size())).raw(tag);
        bytes.insert(bytes.end(), payload.bytes.begin(), payload.bytes.end());
        return u32(0);
    }
    static SceneBytes head(uint32_t version) {
        SceneBytes h;
        h.u16(version).u16(30).u16(0).u16(10).text("");
        return h;
    }
};

// The second float is the field of view, which the realignment test reads back as 40.
SceneBytes cameraChunk(const std::string& name) {
    SceneBytes c;
    c.text(name).f32(0).f32(40).f32(1).f32(2).f32(50);
    return c;
}

// The reader lives only inside this call, so its problem text is copied out before returning. The
// path given to it becomes the resource's name once the signature is accepted.
bool readScene(const std::vector<uint8_t>& bytes, ModelResource& resource, std::string* problem = nullptr) {
    SceneFileReader reader("models/t.ql3d", bytes.data(), bytes.size());
    const bool result = readSceneFile(resource, reader);
    if (problem != nullptr) {
        *problem = reader.problem();
    }
    return result;
}

TEST(SceneFileReader, TheSampleFileGivesItsMaterialMeshCameraAndParts) {
    const std::vector<uint8_t> bytes = test::readSampleBytes("content/models/crate.ql3d");
    ModelResource resource;
    std::string problem;
    ASSERT_TRUE(readScene(bytes, resource, &problem));
    EXPECT_EQ(problem, "");
    EXPECT_EQ(resource.name(), String("models/t.ql3d"));
    const AnimationRange& range = resource.animationRange();
    EXPECT_EQ(range.firstFrame, 2); // the file version
    EXPECT_EQ(range.framesPerSecond, 30);
    EXPECT_FLOAT_EQ(range.endFrame, 30.0f);
    EXPECT_EQ(range.rangeTag, 1);

    ASSERT_EQ(resource.materials().size(), 1u);
    const ModelMaterial& material = *resource.materials()[0];
    EXPECT_EQ(material.name, String("crate"));
    EXPECT_EQ(material.renderMode(), 4);
    EXPECT_EQ(material.tintColor, 0xFFFFFFFFu);
    EXPECT_EQ(material.color0, 0xFF806040u);
    EXPECT_EQ(material.owner, &resource);

    ASSERT_EQ(resource.meshes().size(), 1u);
    const ModelMesh& mesh = *resource.meshes()[0];
    EXPECT_EQ(mesh.secondaryName, String("crate_lod"));
    const VertexStream* positions = mesh.findStream("POSITION");
    ASSERT_NE(positions, nullptr);
    EXPECT_EQ(positions->dataKind, VertexStream::kQuantized16);
    EXPECT_EQ(positions->vertexCount, 3);
    // The short 32512, checked two lines below, times this factor gives the coordinate 2.0.
    EXPECT_FLOAT_EQ(positions->dequantizeFactor, 2.0f / 32512.0f);
    EXPECT_EQ(positions->shorts[3], 32512);
    ASSERT_EQ(mesh.indexGroups.size(), 1u);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(mesh.indexGroups[0]->indexAt(i), i);
    }

    ASSERT_EQ(resource.cameras().size(), 1u);
    EXPECT_FLOAT_EQ(resource.cameras()[0]->fovDegrees, 50.0f);
    EXPECT_FLOAT_EQ(resource.cameras()[0]->farPlane, 100.0f);

    ASSERT_EQ(resource.parts().size(), 2u);
    const ModelPart& root = *resource.parts()[0];
    const ModelPart& lid = *resource.parts()[1];
    EXPECT_EQ(lid.parent, &root);
    // The cast is unchecked and relies on findComponent returning the kind asked for, so the kind
    // and the cast type must change together.
    const auto* meshComponent = static_cast<const MeshComponent*>(root.findComponent(PartComponent::kMesh));
    ASSERT_NE(meshComponent, nullptr);
    EXPECT_EQ(meshComponent->mesh, &mesh);
    const auto* cameraComponent = static_cast<const CameraComponent*>(lid.findComponent(PartComponent::kCamera));
    ASSERT_NE(cameraComponent, nullptr);
    EXPECT_EQ(cameraComponent->camera, resource.cameras()[0].get());
    EXPECT_EQ(cameraComponent->cameraTag, String("main"));
    ASSERT_EQ(root.keyframeCount(), 2);
    EXPECT_FLOAT_EQ(root.keyframes[1].time, 30.0f);
    EXPECT_FLOAT_EQ(root.keyframes[1].translation[0], 3.0f);
    EXPECT_FLOAT_EQ(root.keyframes[1].rotation[3], 1.0f); // repeated from keyframe 0
    EXPECT_FLOAT_EQ(root.keyframes[1].scale[2], 1.0f);

    // The importer recognises the signature and reads the same file.
    ModelResource imported;
    const ImportResult result = ModelImporter::importBytes(bytes.data(), bytes.size(), "models/crate.ql3d", imported);
    EXPECT_TRUE(result.ok) << result.message.c_str();
    EXPECT_EQ(imported.parts().size(), 2u);
}

TEST(SceneFileReader, SignatureEndChunkVersionsAndRealignment) {
    {
        ModelResource resource;
        const std::vector<uint8_t> glb{'g', 'l', 'T', 'F', 0, 0, 0, 0};
        // A wrong signature makes the read return false, and the resource is left without even a
        // name.
        EXPECT_FALSE(readScene(glb, resource));
        EXPECT_EQ(resource.name(), String());
    }
    {
        SceneBytes file;
        // Four bytes of signature and an empty end chunk already make a complete file; a missing
        // header is not a problem.
        file.raw("QL3D").chunk("WEND", SceneBytes());
        ModelResource resource;
        std::string problem;
        EXPECT_TRUE(readScene(file.bytes, resource, &problem));
        EXPECT_EQ(problem, "");
        EXPECT_TRUE(resource.parts().empty());
        EXPECT_TRUE(resource.meshes().empty());
    }
    {
        // Version 3 ends the reading: the camera after it is not read.
        SceneBytes file;
        file.raw("QL3D").chunk("HEAD", SceneBytes::head(3)).chunk("CAME", cameraChunk("late")).chunk("WEND", SceneBytes());
        ModelResource resource;
        std::string problem;
        EXPECT_TRUE(readScene(file.bytes, resource, &problem));
        EXPECT_NE(problem.find("version 3"), std::string::npos);
        EXPECT_TRUE(resource.cameras().empty());
    }
    {
        // A header with bytes its handler does not read, an unknown chunk, then a camera: realigned.
        SceneBytes head = SceneBytes::head(2);
        // Five bytes beyond the usual header fields. The reader must go on from the chunk's stated
        // length, not from where the handler stopped, or it would take the next length and tag
        // from these bytes.
        head.u8(0).u32(0xDEADBEEF);
        SceneBytes file;
        // The unknown chunk holds a well-formed camera, so a reader that went by content instead
        // of tag would end with two cameras.
        file.raw("QL3D").chunk("HEAD", head).chunk("ZZZZ", cameraChunk("skipped")).chunk("CAME", cameraChunk("eye"));
        file.chunk("WEND", SceneBytes());
        ModelResource resource;
        std::string problem;
        EXPECT_TRUE(readScene(file.bytes, resource, &problem));
        EXPECT_EQ(problem, "");
        ASSERT_EQ(resource.cameras().size(), 1u);
        EXPECT_EQ(resource.cameras()[0]->name, String("eye"));
        EXPECT_FLOAT_EQ(resource.cameras()[0]->fovDegrees, 40.0f);
    }
}

TEST(SceneFileReader, PartsFindOnlyEarlierParentsAndMaskZeroRepeatsTheFirstKeyframe) {
    SceneBytes nodes;
    nodes.u16(2);
    // A part record runs: name, parent name, component count, components, keyframe count,
    // keyframes. This child names a parent stored after it.
    nodes.text("child").text("parent").u16(1).raw("NODE").text("label");
    nodes.u16(3).u8(0); // three keyframes, mask 0
    // Keyframe 0 is written whole: time 0, four rotation shorts, the last decoding to 32512 /
    // 32512 = 1, then translation 1, 2, 3 and scale 4, 5, 6.
    nodes.u16(0).u16(0).u16(0).u16(0).u16(32512).f32(1).f32(2).f32(3).f32(4).f32(5).f32(6);
    // Under mask 0 the later keyframes store a time and nothing else, so these four bytes are
    // keyframes 1 and 2.
    nodes.u16(7).u16(9);
    // A component tag of no known kind carries no fields: the light after it is still read.
    nodes.text("parent").text("").u16(3).raw("ABCD").raw("LIGH").text("sun").raw("ZZZZ").u16(0);
    SceneBytes file;
    file.raw("QL3D").chunk("NODE", nodes).chunk("WEND", SceneBytes());
    ModelResource resource;
    std::string problem;
    ASSERT_TRUE(readScene(file.bytes, resource, &problem));
    EXPECT_EQ(problem, "");
    ASSERT_EQ(resource.parts().size(), 2u);
    const ModelPart& child = *resource.parts()[0];
    EXPECT_EQ(child.parent, nullptr); // its parent came later
    ASSERT_EQ(child.keyframeCount(), 3);
    const float times[] = {0, 7, 9};
    for (int k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(child.keyframes[k].time, times[k]);
        EXPECT_FLOAT_EQ(child.keyframes[k].translation[2], 3.0f);
        EXPECT_FLOAT_EQ(child.keyframes[k].scale[0], 4.0f);
        EXPECT_FLOAT_EQ(child.keyframes[k].rotation[3], 1.0f);
    }
    const auto* light = static_cast<const LightComponent*>(resource.parts()[1]->findComponent(PartComponent::kLight));
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->lightName, String("sun"));
    EXPECT_EQ(resource.parts()[1]->components.size(), 1u);
}

// Builds a mesh with one position stream and one index group. The counts are written as given
// while the data is capped, so a fault case can state a huge count without a huge buffer.
SceneBytes meshWithGroup(uint32_t vertexCount, uint32_t bytesPerIndex, uint32_t triangles) {
    SceneBytes mesh;
    mesh.text("m").text("").u8(1).text("POSITION").u8(0).u8(0).u8(3).f32(1).u32(vertexCount);
    for (uint32_t i = 0; i < 9 && i < vertexCount * 3; ++i) {
        mesh.u16(i);
    }
    mesh.u8(0).u8(0).u32(0).u8(1).text("mat").u32(triangles).u8(1).u8(bytesPerIndex);
    // The limits are tested before the product is used, so a large count cannot overflow it. One
    // triangle at width 5 gives 3 * 1 * 5 = 15 bytes; 0x7FFFFFFF triangles give none.
    const uint32_t dataBytes = triangles <= 16 && bytesPerIndex <= 8 ? 3 * triangles * bytesPerIndex : 0;
    for (uint32_t i = 0; i < dataBytes; ++i) {
        mesh.u8(0);
    }
    return mesh;
}

// A group of an unsupported index width keeps no data; the group after it is read from the bytes that follow.
TEST(SceneFileReader, AGroupOfAnUnsupportedWidthIsPassedOver) {
    setErrorBacktraces(false);
    SceneBytes mesh;
    mesh.text("m").text("").u8(1).text("POSITION").u8(0).u8(0).u8(3).f32(1).u32(3);
    for (uint32_t i = 0; i < 9; ++i) {
        mesh.u16(i);
    }
    mesh.u8(0).u8(0).u32(0).u8(2);
    // One triangle at width 6 takes 3 * 6 = 18 bytes, matching the filler below. The reader has to
    // work out the same size to find the next group.
    mesh.text("wide").u32(1).u8(1).u8(6);
    for (int i = 0; i < 18; ++i) {
        mesh.u8(0xEE);
    }
    mesh.text("narrow").u32(1).u8(1).u8(2).u16(2).u16(1).u16(0);
    SceneBytes file;
    file.raw("QL3D").chunk("HEAD", SceneBytes::head(2)).chunk("GEOM", mesh).chunk("WEND", SceneBytes());
    ModelResource resource;
    std::string problem;
    EXPECT_TRUE(readScene(file.bytes, resource, &problem));
    EXPECT_EQ(problem, "");
    ASSERT_EQ(resource.meshes().size(), 1u);
    const auto& groups = resource.meshes()[0]->indexGroups;
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_TRUE(groups[0]->data.empty());
    EXPECT_EQ(groups[1]->materialName, String("narrow"));
    // The indices 2, 1, 0 lie high byte first in the file and low byte first in memory, so each
    // 16-bit value is swapped.
    EXPECT_EQ(groups[1]->data, (std::vector<uint8_t>{2, 0, 1, 0, 0, 0}));
}

TEST(SceneFileReader, BrokenFilesStopWithAProblemAndKeepWhatWasRead) {
    setErrorBacktraces(false);
    struct Case {
        const char* name;
        SceneBytes file;
        const char* problem; // a part of the problem text; "" for none
        size_t cameras;      // the camera read before the fault stays
        size_t meshes;
    };
    // Leaves out the end chunk so that each case can append its own fault and ending.
    auto withCamera = [] {
        SceneBytes f;
        f.raw("QL3D").chunk("HEAD", SceneBytes::head(2)).chunk("CAME", cameraChunk("first"));
        return f;
    };
    std::vector<Case> cases;
    {
        Case c{"chunk longer than the file", withCamera(), "longer than the rest of the file", 1, 0};
        // Written by hand because chunk() would state the true size: a million bytes are announced
        // and two follow.
        c.file.u32(1000000).raw("CAME").raw("xx");
        cases.push_back(std::move(c));
    }
    {
        Case c{"no end chunk", withCamera(), "ends before its end chunk", 1, 0};
        cases.push_back(std::move(c));
    }
    {
        Case c{"vertex count beyond the chunk", withCamera(), "does not fit", 1, 0};
        // At three shorts per vertex the stream would need 6,442,450,944 bytes, more than 32 bits
        // can hold.
        c.file.chunk("GEOM", meshWithGroup(0x40000000u, 2, 1)).chunk("WEND", SceneBytes());
        cases.push_back(std::move(c));
    }
    {
        Case c{"triangle count beyond the chunk", withCamera(), "does not fit", 1, 0};
        c.file.chunk("GEOM", meshWithGroup(3, 4, 0x7FFFFFFFu)).chunk("WEND", SceneBytes());
        cases.push_back(std::move(c));
    }
    {
        // An index width above 4: the group keeps no data, its bytes are passed over and the next chunk is
        // still read.
        Case c{"index width 5", withCamera(), "", 2, 1};
        c.file.chunk("GEOM", meshWithGroup(3, 5, 1)).chunk("CAME", cameraChunk("after")).chunk("WEND", SceneBytes());
        cases.push_back(std::move(c));
    }
    {
        // Three vertices, a triangle naming vertex 3.
        SceneBytes mesh = meshWithGroup(3, 1, 0);
        // The cut fits because zero triangles leave no index data after these six bytes.
        mesh.bytes.resize(mesh.bytes.size() - 6); // the group's triangle count, widths
        mesh.u32(1).u8(1).u8(1).u8(0).u8(1).u8(3);
        Case c{"index past the vertices", withCamera(), "index past its vertices", 1, 0};
        c.file.chunk("GEOM", mesh).chunk("WEND", SceneBytes());
        cases.push_back(std::move(c));
    }
    {
        SceneBytes camera;
        // The chunk length is true but the record is short: a name and one of the five floats that
        // cameraChunk writes. Reading on would take the trailer as camera data.
        camera.text("cut").f32(1);
        Case c{"record past its chunk", withCamera(), "past the end of its chunk", 1, 0};
        c.file.chunk("CAME", camera).chunk("WEND", SceneBytes());
        cases.push_back(std::move(c));
    }
    for (const Case& c : cases) {
        ModelResource resource;
        std::string problem;
        EXPECT_TRUE(readScene(c.file.bytes, resource, &problem)) << c.name;
        // An expected empty text needs its own comparison, since find("") succeeds on any string
        // and would hide an unexpected problem.
        if (*c.problem == 0) {
            EXPECT_EQ(problem, "") << c.name;
        } else {
            EXPECT_NE(problem.find(c.problem), std::string::npos) << c.name << ": " << problem;
        }
        EXPECT_EQ(resource.cameras().size(), c.cameras) << c.name;
        EXPECT_EQ(resource.meshes().size(), c.meshes) << c.name;
        if (c.meshes == 1) {
            EXPECT_TRUE(resource.meshes()[0]->indexGroups[0]->data.empty()) << c.name;
        }
    }

    // Every prefix of the sample that cuts a chunk before the end chunk's trailer ends with a problem, and
    // none reads outside its bytes.
    const std::vector<uint8_t> sample = test::readSampleBytes("content/models/crate.ql3d");
    // Starts at 4 so that the signature is whole. Stops while at least five bytes are missing,
    // since a file lacking just the trailer already has its end tag. Written as n + 4 because
    // size() - 4 would wrap around for a sample under four bytes.
    for (size_t n = 4; n + 4 < sample.size(); ++n) {
        // A buffer of exactly n bytes, so a read past the cut leaves the allocation, where a
        // memory checker can notice it.
        std::vector<uint8_t> prefix(sample.begin(), sample.begin() + static_cast<long>(n));
        ModelResource resource;
        std::string problem;
        EXPECT_TRUE(readScene(prefix, resource, &problem));
        EXPECT_NE(problem, "") << n;
        const ImportResult result = ModelImporter::importBytes(prefix.data(), prefix.size(), "models/cut.ql3d", resource);
        EXPECT_FALSE(result.ok) << n;
    }
}

} // namespace
} // namespace ql
