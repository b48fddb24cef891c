/*
 * Checks how a setter writes named parameters into a material instance made from a shared
 * template. Writes go by the parameter's declared type and land in a CPU copy of the uniform
 * buffer, created zero-filled on the first accepted write. Lower-level element reads and writes
 * use name hashes and must stay inside both the parameter and its buffer. Textures, samplers and
 * blending go to the instance in the same way, while the template stays unchanged.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/Hash.h"
#include "core/Log.h"
#include "core/MappedBuffer.h"
#include "render/EffectMaterial.h"
#include "render/MaterialParameterSetter.h"
#include "render/device/GpuResource.h"
#include "render/device/null/NullContext.h"

namespace ql {
namespace {

// Type codes the parameters are declared with. A write must match them, except that setFloat also
// converts to an int parameter.
constexpr int32_t kFloat = 28, kFloat2 = 29, kFloat4 = 31, kInt = 32;

// A template material with uniforms in two buffers and one texture binding, configured through a setter.
struct SetterFixture {
    // Members initialise in the order declared: makeSource() uses device, and the setter uses
    // source. Reordering them would read a member before it exists.
    std::shared_ptr<NullContext> device = std::static_pointer_cast<NullContext>(createNullContext());
    std::shared_ptr<EffectMaterial> source = makeSource();
    MaterialParameterSetter setter{source};

    // Arguments are name, type, element count, buffer and byte offset. Buffer 0 is packed without
    // gaps: 0, 4, 8 and 16, with the float4 ending at 32. Buffer 1 holds three floats, 12 bytes.
    std::shared_ptr<EffectMaterial> makeSource() {
        auto m = std::make_shared<EffectMaterial>(device, "glow_vert", "glow_frag");
        m->setName("glow");
        m->addUniformParameter("strength", kFloat, 1, 0, 0);
        m->addUniformParameter("count", kInt, 1, 0, 4);
        m->addUniformParameter("offset", kFloat2, 1, 0, 8);
        m->addUniformParameter("tint", kFloat4, 1, 0, 16);
        m->addUniformParameter("weights", kFloat, 3, 1, 0); // a second buffer, three elements
        m->addBindingParameter("mask", 3);
        return m;
    }
    // Runs before the members are destroyed, so the device is shut down while the materials still
    // exist.
    ~SetterFixture() { device->shutdown(); }

    // The instance being configured, not the template it came from.
    EffectMaterial& material() { return *setter.material(); }
    // The bytes of a uniform buffer's CPU copy (empty while nothing was written).
    std::vector<uint8_t> bytes(size_t buffer) {
        const UniformBufferEntry& e = material().uniformBuffers()[buffer];
        if (e.contents.data() == nullptr) return {};
        return {e.contents.data(), e.contents.data() + e.contents.length()};
    }
    // Gives zero when the value would end past the copy, so a missing buffer also reads as 0.
    // Tests that expect 0 check the size first. The memcpy avoids reading through a misaligned or
    // wrongly typed pointer.
    template <typename T>
    T at(size_t buffer, size_t offset) {
        const std::vector<uint8_t> b = bytes(buffer);
        T v{};
        if (offset + sizeof v <= b.size()) std::memcpy(&v, b.data() + offset, sizeof v);
        return v;
    }
};

TEST(MaterialParameterSetter, ConfiguresARegisteredInstanceOfTheSource) {
    SetterFixture f;
    ASSERT_NE(f.setter.material(), nullptr);
    EXPECT_NE(f.setter.material(), f.source);
    // Creating the setter was enough to register its instance with the template.
    EXPECT_EQ(f.source->instanceCount(), 1u);
    f.setter.setName("glow (model)");
    EXPECT_EQ(f.material().name(), "glow (model)");
    EXPECT_EQ(f.source->name(), "glow");
    // One base name sets both programs, with "_vert" and "_frag" added to it.
    f.setter.setShader("outline", {"OUTLINE"}, {});
    EXPECT_EQ(f.material().vertexProgram(), "outline_vert");
    EXPECT_EQ(f.material().fragmentProgram(), "outline_frag");
    EXPECT_EQ(f.source->vertexProgram(), "glow_vert");
}

TEST(MaterialParameterSetter, FloatsIntsAndVectorsAreWrittenByTheParameterType) {
    struct Case {
        const char* what;
        std::function<void(MaterialParameterSetter&)> set;
        size_t offset;
        std::vector<float> floats; // expected floats at offset (empty: an int is expected)
        int32_t integer;
    };
    // Conversion to int drops the fraction toward zero: 2.9 gives 2 and -2.9 gives -2. 1e20 does
    // not fit an int32, where a bare cast would be undefined, so it clamps. Vectors copy the
    // smaller of the given and declared component counts: two values leave the rest of the float4
    // at 0, and the third value for the float2 must not reach byte 16, where tint begins.
    const std::vector<Case> cases = {
        {"float", [](MaterialParameterSetter& s) { s.setFloat("strength", 0.75f); }, 0, {0.75f}, 0},
        {"float on int truncates up", [](MaterialParameterSetter& s) { s.setFloat("count", 2.9f); }, 4, {}, 2},
        {"float on int truncates down", [](MaterialParameterSetter& s) { s.setFloat("count", -2.9f); }, 4, {}, -2},
        {"float on int clamps", [](MaterialParameterSetter& s) { s.setFloat("count", 1e20f); }, 4, {}, INT32_MAX},
        {"int", [](MaterialParameterSetter& s) { s.setInt("count", -7); }, 4, {}, -7},
        {"two values of a float4", [](MaterialParameterSetter& s) {
             const float v[2] = {1, 2};
             s.setFloatVector("tint", v, 2);
         }, 16, {1, 2, 0, 0}, 0},
        {"six values of a float4", [](MaterialParameterSetter& s) {
             const float v[6] = {1, 2, 3, 4, 5, 6};
             s.setFloatVector("tint", v, 6);
         }, 16, {1, 2, 3, 4}, 0},
        {"three values of a float2", [](MaterialParameterSetter& s) {
             const float v[3] = {5, 6, 7};
             s.setFloatVector("offset", v, 3);
         }, 8, {5, 6, 0}, 0}, // the float after the float2 stays 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetterFixture f;
        c.set(f.setter);
        // The first write creates the whole buffer, not just the bytes touched: 32, the end of
        // tint. This check also makes the zeros expected below meaningful, as at() returns 0 for
        // missing bytes.
        ASSERT_EQ(f.bytes(0).size(), 32u);
        // The dirty mark shows that the CPU copy has changed since it was last clean.
        EXPECT_TRUE(f.material().uniformBuffers()[0].dirty);
        if (c.floats.empty()) {
            EXPECT_EQ(f.at<int32_t>(0, c.offset), c.integer);
        }
        for (size_t i = 0; i < c.floats.size(); ++i) EXPECT_EQ(f.at<float>(0, c.offset + 4 * i), c.floats[i]) << i;
        EXPECT_TRUE(f.bytes(1).empty()) << "the other buffer has no copy yet";
    }
}

TEST(MaterialParameterSetter, MismatchedWritesChangeNothingAndOnlyIntMissesAreLogged) {
    struct Case {
        const char* what;
        std::function<void(MaterialParameterSetter&)> set;
        int logged;
    };
    // The last column is the number of log entries expected. A refused setInt logs one, whether
    // the name is missing, a binding or another type, while refused floats and vectors stay
    // silent.
    const std::vector<Case> cases = {
        {"int on a float", [](MaterialParameterSetter& s) { s.setInt("strength", 3); }, 1},
        {"int on a missing name", [](MaterialParameterSetter& s) { s.setInt("missing", 3); }, 1},
        {"int on a binding", [](MaterialParameterSetter& s) { s.setInt("mask", 3); }, 1},
        {"float on a float2", [](MaterialParameterSetter& s) { s.setFloat("offset", 1.0f); }, 0},
        {"float on a binding", [](MaterialParameterSetter& s) { s.setFloat("mask", 1.0f); }, 0},
        {"vector on an int", [](MaterialParameterSetter& s) {
             const float v[1] = {1};
             s.setFloatVector("count", v, 1);
         }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetterFixture f;
        // The log counter is shared by the process and keeps counting across cases, so the
        // difference is compared. Capturing stdout keeps the expected messages out of the test
        // output.
        const int before = getDebugLogCount();
        ::testing::internal::CaptureStdout();
        c.set(f.setter);
        ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(getDebugLogCount() - before, c.logged);
        // A refused write must not even create the zero-filled copy or mark the buffer dirty.
        EXPECT_TRUE(f.bytes(0).empty());
        EXPECT_FALSE(f.material().uniformBuffers()[0].dirty);
    }
}

TEST(MaterialParameterSetter, ElementWritesStayInsideTheParameterAndItsBuffer) {
    SetterFixture f;
    // Element access takes name hashes, so these must be built the same way as the ones stored
    // with the parameters.
    uint64_t weights = 0, strength = 0;
    fnv1a64OfCString(&weights, "weights");
    fnv1a64OfCString(&strength, "strength");
    const float values[4] = {1, 2, 3, 4};
    // Elements 1 and 2 of three; the fourth value has no element to go to.
    EXPECT_TRUE(writeUniformElements(f.material(), weights, kFloat, 1, 4, values));
    ASSERT_EQ(f.bytes(1).size(), 12u);
    // Element 0 was skipped by the write and holds the zero from the buffer's creation.
    EXPECT_EQ(f.at<float>(1, 0), 0.0f);
    EXPECT_EQ(f.at<float>(1, 4), 1.0f);
    EXPECT_EQ(f.at<float>(1, 8), 2.0f);
    // Starting at element 3 of three is refused, while a count of zero from a valid start succeeds
    // without writing.
    EXPECT_FALSE(writeUniformElements(f.material(), weights, kFloat, 3, 1, values)) << "past the elements";
    EXPECT_TRUE(writeUniformElements(f.material(), weights, kFloat, 0, 0, values)) << "nothing left to write";
    EXPECT_FALSE(writeUniformElements(f.material(), weights, kInt, 0, 1, values)) << "another type";
    // The first buffer gets its own zero-filled copy; the second keeps what it holds.
    f.setter.setFloat("strength", 9.0f);
    EXPECT_EQ(f.at<float>(0, 0), 9.0f);
    EXPECT_EQ(f.at<float>(0, 16), 0.0f);
    EXPECT_EQ(f.at<float>(1, 4), 1.0f);
    // A parameter whose bytes lie past its buffer (a damaged description) writes nothing.
    f.material().addParameter({0x1234, EffectParameter::kUniform, kFloat4, 1, 1, 8});
    // The float4 is declared at offset 8 and would end at 24, but buffer 1 is 12 bytes long. The
    // check below confirms that the buffer is not grown to fit it.
    EXPECT_FALSE(writeUniformElements(f.material(), 0x1234, kFloat4, 0, 1, values));
    EXPECT_EQ(f.bytes(1).size(), 12u);
    EXPECT_FALSE(writeUniformElements(f.material(), strength, kFloat, 0, 1, nullptr)) << "no source bytes";
}

TEST(MaterialParameterSetter, ElementReadsGiveBackWhatWasWrittenAndRefuseTheRest) {
    SetterFixture f;
    auto hash = [](const char* name) {
        uint64_t h = 0;
        fnv1a64OfCString(&h, name);
        return h;
    };
    // -1 is never written to a parameter here, so any output slot that changes shows up.
    float out[4] = {-1, -1, -1, -1};
    // Nothing written yet: the buffer holds no contents to read.
    EXPECT_FALSE(readParameterElements(f.material(), hash("weights"), kFloat, 0, 1, out));
    const float values[3] = {5, 6, 7};
    ASSERT_TRUE(writeUniformElements(f.material(), hash("weights"), kFloat, 0, 3, values));
    f.material().addParameter({0x1234, EffectParameter::kUniform, kFloat4, 1, 1, 8}); // past its buffer
    f.material().addParameter({0x5678, EffectParameter::kBinding, kFloat, 1, 1, 0});
    struct Case {
        const char* what;
        uint64_t hash;
        int32_t type;
        uint32_t first, count;
        bool ok;
        std::vector<float> read; // the values copied; the rest of `out` stays -1
    };
    // A read asking for too much is shortened, not refused: from element 1, four are asked and two
    // are left, so 6 and 7 come back. A start past the last element is a failure, and a failed
    // read must leave the output untouched.
    const Case cases[] = {
        {"all three", hash("weights"), kFloat, 0, 3, true, {5, 6, 7}},
        {"from the second, asking for more than is left", hash("weights"), kFloat, 1, 4, true, {6, 7}},
        {"none asked", hash("weights"), kFloat, 2, 0, true, {}},
        {"past the elements", hash("weights"), kFloat, 3, 1, false, {}},
        {"another type", hash("weights"), kInt, 0, 1, false, {}},
        {"no such parameter", hash("missing"), kFloat, 0, 1, false, {}},
        {"a binding, not a uniform", 0x5678, kFloat, 0, 1, false, {}},
        {"its bytes outside the buffer", 0x1234, kFloat4, 0, 1, false, {}},
    };
    for (const Case& c : cases) {
        // Refilled per case, so values from an earlier read cannot pass as this one's result.
        std::fill(std::begin(out), std::end(out), -1.0f);
        EXPECT_EQ(readParameterElements(f.material(), c.hash, c.type, c.first, c.count, out), c.ok) << c.what;
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(out[i], i < c.read.size() ? c.read[i] : -1.0f) << c.what << ", value " << i;
    }
    // A value written through the setter reads back through the same parameter.
    f.setter.setFloat("strength", 2.5f);
    // The setter call wrote to buffer 0, which had no contents until then; the reads above used
    // buffer 1.
    EXPECT_TRUE(readParameterElements(f.material(), hash("strength"), kFloat, 0, 1, out));
    EXPECT_EQ(out[0], 2.5f);
}

TEST(MaterialParameterSetter, TexturesSamplersAndBlending) {
    SetterFixture f;
    TextureDesc desc;
    desc.width = desc.height = 4;
    // Four rows of 16 bytes, the row pitch passed below, make the 64 bytes.
    MappedBuffer pixels = MappedBuffer::createAnonymous(64);
    auto texture = f.device->createTextureWithData(desc, pixels, 16);
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(f.setter.setTexture("mask", texture));
    EXPECT_EQ(f.material().bindingTexture(3), texture);
    // The mask has one bit per binding index, so binding 3 gives 8.
    EXPECT_EQ(f.material().textureMask(), uint64_t{1} << 3);
    EXPECT_FALSE(f.setter.setTexture("strength", texture)) << "a uniform is no binding";
    EXPECT_FALSE(f.setter.setTexture("missing", texture));
    EXPECT_FALSE(f.setter.setSampler("strength", nullptr));

    uint64_t mask = 0, strength = 0;
    fnv1a64OfCString(&mask, "mask");
    fnv1a64OfCString(&strength, "strength");
    auto sampler = f.device->createSampler(SamplerDesc{});
    EXPECT_TRUE(f.setter.setSampler("mask", sampler));
    EXPECT_EQ(f.material().textureMask(), uint64_t{1} << 3) << "a sampler leaves the mask alone";
    std::shared_ptr<SamplerState> found;
    EXPECT_TRUE(f.material().sampler(mask, found));
    EXPECT_EQ(found, sampler);
    // A uniform's hash finds no sampler, even though the parameter exists.
    EXPECT_FALSE(f.material().sampler(strength, found));

    // Arguments are the attachment index, the two blend operations, the two source factors and the
    // two destination factors, each pair covering rgb and alpha.
    f.setter.setBlend(0, 1, 1, 4, 4, 5, 5);
    const ColorAttachmentDesc& a = f.material().basePipeline().colorAttachments[0];
    EXPECT_EQ(a.rgbBlendOperation, 1u);
    EXPECT_EQ(a.sourceAlphaBlendFactor, 4u);
    EXPECT_EQ(a.destinationRgbBlendFactor, 5u);
    EXPECT_TRUE(f.material().isBlended(0));
    // An index past the attachments is ignored, not used to reach outside the array.
    f.setter.setBlend(9, 1, 1, 1, 1, 5, 5); // no such attachment
    // Blending was set on the instance, so the template must still be unblended for others made
    // from it.
    EXPECT_FALSE(f.source->isBlended(0));
}

} // namespace
} // namespace ql
