/*
 * Builds prebuilt shader modules in memory and checks what the null device's shader library makes
 * of them. The helper module() turns small shape structs into file bytes, which the tests register
 * under a name and then request as programs by name and define list. A request becomes a define
 * mask, the mask picks a variant, and the variant's entries are searched in order for a usable
 * one. Damaged bytes must leave the library empty.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "core/Hash.h"
#include "render/device/PrebuiltShaderModule_generated.h"
#include "render/device/ShaderLibrary.h"
#include "render/device/null/NullContext.h"

namespace ql {
namespace {

// The defaults describe an entry the null device accepts. An entry with flags 0 is passed over,
// and a broken or incomplete one makes the request fail.
struct EntryShape {
    uint16_t flags = 4;
    bool broken = false;
    bool complete = true;
    const char* texture = "albedo";
};
struct VariantShape {
    uint64_t mask = 0;
    std::vector<EntryShape> entries;
};

// A prebuilt module file: kind word, then the FlatBuffers tables.
std::vector<uint8_t> module(uint32_t kind, const std::vector<std::string>& defines, const std::vector<VariantShape>& variants,
                            std::vector<uint8_t> identifier = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}) {
    // FlatBuffers needs children finished before the table that refers to them, so the code works
    // from the innermost tables outwards and calls Finish last.
    flatbuffers::FlatBufferBuilder b;
    std::vector<flatbuffers::Offset<fb::Variant>> variantTables;
    for (const VariantShape& v : variants) {
        std::vector<flatbuffers::Offset<fb::PlatformEntry>> entries;
        for (const EntryShape& e : v.entries) {
            std::vector<flatbuffers::Offset<fb::UniformMember>> members{fb::CreateUniformMemberDirect(b, "tint", 31, 1, 0)};
            std::vector<flatbuffers::Offset<fb::UniformBlock>> blocks{fb::CreateUniformBlockDirect(b, "Params", 16, 16, &members)};
            std::vector<flatbuffers::Offset<fb::VertexInput>> inputs{fb::CreateVertexInputDirect(b, "position", 3, 0)};
            std::vector<flatbuffers::Offset<fb::Texture>> textures{fb::CreateTextureDirect(b, e.texture, 2, 1, 3, true)};
            const std::vector<uint8_t> binary{0xAB, 0xCD};
            // A null block list leaves that field out of the table, which is what makes an entry
            // incomplete.
            entries.push_back(fb::CreatePlatformEntryDirect(b, 9, 999, 0, e.flags, e.complete ? &blocks : nullptr, &inputs,
                                                            &textures, e.broken, &binary));
        }
        variantTables.push_back(fb::CreateVariantDirect(b, v.mask, &entries));
    }
    std::vector<flatbuffers::Offset<flatbuffers::String>> tags{b.CreateString("ql_stage"), b.CreateString("lit")};
    std::vector<flatbuffers::Offset<flatbuffers::String>> names;
    for (const auto& d : defines) names.push_back(b.CreateString(d));
    b.Finish(fb::CreateShaderModuleDirect(b, &tags, &identifier, &names, 0, &variantTables));
    // The kind is written as a little-endian word with its value in the low byte. The FlatBuffers
    // data starts at byte 4, so its root offset takes bytes 4 to 7 of the file.
    std::vector<uint8_t> out{static_cast<uint8_t>(kind), 0, 0, 0};
    out.insert(out.end(), b.GetBufferPointer(), b.GetBufferPointer() + b.GetSize());
    return out;
}

TEST(PrebuiltShaderModuleTest, TheNullDeviceTakesTheFirstUsableEntryOfTheVariant) {
    auto device = std::static_pointer_cast<NullContext>(createNullContext());
    auto library = device->shaderLibrary();
    // Names keep their file order here, so SKIN is bit 0 and FOG bit 1. FOG alone gives mask 2,
    // both give 3, and SKIN alone gives 1, which no variant has.
    const auto bytes = module(6, {"SKIN", "FOG"},
                              {{0, {{0, false, true, "skipped"}, {4, false, true, "albedo"}}},
                               {2, {{4, true, true, "broken"}, {4, false, true, "later"}}},
                               {3, {{4, false, false, "incomplete"}}}});
    EXPECT_EQ(library->addFromMemory("lit_frag", bytes.data(), bytes.size()), nullptr); // modules return null
    auto plain = library->getProgramByName("lit_frag");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->name(), "lit_frag");
    EXPECT_EQ(plain->textures(), (std::vector<SampledImageBinding>{{"albedo", 2, 1, 3, true}}));
    EXPECT_EQ(plain->uniformBlocks(), (std::vector<UniformBlockInfo>{{"Params", 16, 16, {{31, 1, 0, "tint"}}}}));
    EXPECT_EQ(plain->vertexInputs(), (std::vector<VertexInputInfo>{{"position", 3, 0}}));
    // The tags come back as FNV-1a hashes of their characters without the closing zero, hence the
    // lengths 8 and 3.
    EXPECT_EQ(plain->nameHashes(), (std::vector<uint64_t>{fnv1a64("ql_stage", 8), fnv1a64("lit", 3)}));
    // An undeclared define sets no bit, so this is the mask 0 request again and must return the
    // same object.
    EXPECT_EQ(library->getProgram("lit_frag", {}, {"UNKNOWN"}), plain);

    const struct {
        std::vector<std::string> defines;
        const char* why;
    } failing[] = {{{"FOG"}, "a broken entry ends the search"},
                   {{"FOG", "SKIN"}, "an entry without its tables"},
                   {{"SKIN"}, "no variant for the mask"}};
    for (const auto& c : failing) {
        EXPECT_EQ(library->getProgram("lit_frag", {}, c.defines), nullptr) << c.why;
    }
    std::array<uint8_t, 16> identifier{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    EXPECT_TRUE(library->containsLibrary(identifier));
    // One changed byte at the very end must be enough for a mismatch, so the whole identifier has
    // to be compared.
    identifier[15] = 0;
    EXPECT_FALSE(library->containsLibrary(identifier));
}

TEST(PrebuiltShaderModuleTest, KindFiveTexturesAreFlatAndShortIdentifiersArePadded) {
    auto device = std::static_pointer_cast<NullContext>(createNullContext());
    auto library = device->shaderLibrary();
    // The same texture table as in the kind 6 test is written here, yet its last three values come
    // back as 0, 1 and false, and the tags give no hashes.
    const auto bytes = module(5, {}, {{0, {{4, false, true, "albedo"}}}}, {7, 7});
    library->addFromMemory("flat_frag", bytes.data(), bytes.size());
    auto function = library->getProgramByName("flat_frag");
    ASSERT_TRUE(function);
    EXPECT_EQ(function->textures(), (std::vector<SampledImageBinding>{{"albedo", 2, 0, 1, false}}));
    EXPECT_TRUE(function->nameHashes().empty());
    // The array's other 14 bytes are zero by initialisation, which matches the two stored bytes
    // padded with zeros.
    EXPECT_TRUE(library->containsLibrary({7, 7}));
}

TEST(PrebuiltShaderModuleTest, DamagedModulesAreNotRegistered) {
    auto device = std::static_pointer_cast<NullContext>(createNullContext());
    auto library = device->shaderLibrary();
    const auto good = module(6, {"A"}, {{0, {{4}}}});
    // In the second case bytes 4 and 5 set the low half of the root offset to 0xFFF0, or 65520,
    // far past the end of this small buffer.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"cut short", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2)},
        {"root offset outside", [&] { auto b = good; b[4] = 0xF0; b[5] = 0xFF; return b; }()},
        {"no variants", module(6, {}, {})},
        {"only a kind word", {6, 0, 0, 0}},
    };
    int index = 0;
    for (const auto& c : cases) {
        const std::string name = "bad" + std::to_string(index++);
        test::errorsDuring([&] { library->addFromMemory(name, c.bytes.data(), c.bytes.size()); });
        // The count must stay 0 through the whole loop, because no earlier case may leave anything
        // behind.
        EXPECT_EQ(library->libraryCount(), 0u) << c.what << " " << c.bytes.size();
        EXPECT_EQ(library->getProgramByName(name), nullptr) << c.what;
    }
    // The undamaged bytes are accepted by the same library, so the refusals come from the damage
    // and do not block later additions.
    library->addFromMemory("good", good.data(), good.size());
    EXPECT_EQ(library->libraryCount(), 1u);
}

// More than 64 define names is a usable module: name 64 selects the variant of bit 0, as name 0 does.
TEST(PrebuiltShaderModuleTest, DefineNamesPast64ShareTheirBit) {
    auto device = std::static_pointer_cast<NullContext>(createNullContext());
    auto library = device->shaderLibrary();
    std::vector<std::string> many;
    // This makes D0 to D64. D64 has index 64, and 64 modulo 64 is bit 0, the bit of D0.
    for (int i = 0; i < 65; ++i) many.push_back("D" + std::to_string(i));
    const auto bytes = module(6, many, {{0, {{4}}}, {1, {{4}}}});
    library->addFromMemory("wide_frag", bytes.data(), bytes.size());
    ASSERT_EQ(library->libraryCount(), 1u);
    const auto first = library->getProgram("wide_frag", {}, {"D0"});
    ASSERT_TRUE(first);
    EXPECT_EQ(first->defineMask(), 1u);
    EXPECT_EQ(library->getProgram("wide_frag", {}, {"D64"}), first);
}

} // namespace
} // namespace ql
