/*
 * Exercises the shader library from file bytes to finished stages: parsing variant files, turning
 * defines into masks, reflection, caching, reloading and translation to Metal and GLSL ES text.
 * SPIR-V fixtures are packed into variant libraries in memory and added under a name. A request
 * then combines name, constants and define mask into a key, and the matching variant is built once
 * and cached. Most tests use a null device, which stops at reflection. TextLibrary instead keeps
 * the translated source, so that the output can be searched.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "LogCapture.h"
#include "core/Hash.h"
#include "render/device/ShaderLibrary.h"
#include "render/device/ShaderLibraryPacker.h"
#include "render/device/metal/MetalContext.h"
#include "port/metal/RecordingMetal.h"
#include "render/device/null/NullContext.h"
#include "render/device/metal/MetalContext.h"
#include "NullDeviceTestSupport.h"

namespace ql {
namespace {

// A file that cannot be opened gives an empty vector and no error, so a wrong fixture name shows
// up later as an empty module.
std::vector<uint8_t> readFixture(const std::string& name) {
    std::ifstream in(std::string(QL_SHADER_FIXTURE_DIR) + "/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Copies the bytes into a mapping of their own, so the buffer does not depend on the vector, which
// may be a temporary.
MappedBuffer bufferOf(const std::vector<uint8_t>& bytes) {
    MappedBuffer out = MappedBuffer::createAnonymous(bytes.size());
    std::memcpy(out.data(), bytes.data(), bytes.size());
    return out;
}

// Mask 0 holds the plain fragment module and mask 1, bit 0 for ALPHA_TEST, the alpha-tested one.
std::vector<uint8_t> spriteFragLibrary() {
    return packVariantLibrary({"ALPHA_TEST"}, {{0, readFixture("sprite_frag.spv")}, {1, readFixture("sprite_frag_alpha.spv")}});
}
// With no define names, mask 0 is the one variant a request can reach.
std::vector<uint8_t> spriteVertLibrary() { return packVariantLibrary({}, {{0, readFixture("sprite_vert.spv")}}); }

// A stage of the text back ends: keeps the source it was given.
class TextFunction final : public ShaderFunction {
public:
    // Inside the initialiser text(std::move(text)) the argument is the parameter, which hides the
    // member of the same name.
    TextFunction(std::string name, std::string text) : ShaderFunction(std::move(name)), text(std::move(text)) {}
    bool isVertex() const override { return true; }
    bool isFragment() const override { return true; }
    std::string text;
};

// A library whose back end only records the text it is handed.
class TextLibrary final : public ShaderLibrary {
public:
    // The flag does double duty: it goes into the compiler options, and its opposite is kept so
    // that prepareModule knows whether to flatten blocks.
    TextLibrary(DeviceKind kind, uint32_t level, bool uniformBuffers)
        : ShaderLibrary(std::shared_ptr<const SpirvCompilerOptions>(createCompilerOptions(kind, level, uniformBuffers))),
          flatten_(!uniformBuffers) {}
    void prepareModule(const std::shared_ptr<SpirvVariantLibrary>& module) override {
        // The hook works on the compiler before the text is produced. Without it a target lacking
        // uniform buffers would not get its block as a vec4 array, which the GLSL ES 1.00 case
        // looks for.
        if (flatten_) module->setCompilerHook([](SpirvCompiler& compiler) { compiler.flattenUniformBuffers(); });
    }
    std::shared_ptr<ShaderFunction> functionFromSource(const std::array<uint8_t, 16>&, const SourceIdentity&,
                                                       const char* entryName, const std::string& source,
                                                       std::vector<SampledImageBinding>&,
                                                       const ShaderConstantMap&) override {
        // The entry name becomes the stage's name and the source is kept unchanged; identity,
        // bindings and constants are ignored.
        return std::make_shared<TextFunction>(entryName, source);
    }

private:
    bool flatten_;
};

// A null stage or one of another class gives an empty string. A search for expected text then
// fails with a message instead of dereferencing null.
std::string textOf(const std::shared_ptr<ShaderFunction>& function) {
    auto text = std::dynamic_pointer_cast<TextFunction>(function);
    return text ? text->text : std::string();
}

TEST(ShaderLibraryTest, LibraryNamesComeFromTheLastPathComponent) {
    // Both slash kinds separate directories, the last extension is dropped, and dots left in the
    // name become underscores: blur.h.spv gives blur_h. The dot in dir.x/plain belongs to a
    // directory and does not count. A name that is nothing but an extension, as in x/.hidden,
    // gives an empty string.
    const struct {
        const char* path;
        const char* name;
    } cases[] = {
        {"shaders/blur.h.spv", "blur_h"},   {"blur.frag.spv", "blur_frag"}, {"a\\b\\sprite.vert.qlsl", "sprite_vert"},
        {"dir.x/plain", "plain"},           {"x/blur_frag.spv", "blur_frag"}, {"noext", "noext"}, {"x/.hidden", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shaderNameFromPath(c.path), c.name) << c.path;
    }
}

TEST(ShaderLibraryTest, ProgramKeysIgnoreDefineOrderRepeatsAndUnknownNames) {
    const ShaderDefineNames names = {"ALPHA_TEST", "FOG", "SKIN"};
    // A name's index is its bit: ALPHA_TEST is bit 0 and SKIN bit 2, so the mask is 1 + 4 = 5 in
    // whatever order they are given.
    EXPECT_EQ(defineMaskFor(names, {"SKIN", "ALPHA_TEST"}), 0b101u);
    EXPECT_EQ(defineMaskFor(names, {"ALPHA_TEST", "SKIN", "SKIN", "UNKNOWN"}), 0b101u);
    // Names are matched with case, so the lower-case spelling counts as unknown.
    EXPECT_EQ(defineMaskFor(names, {"alpha_test"}), 0u);
    // Bit 40 has no name in this table. The list drops it, while the text form on the next line
    // shows it as #40 so that a message does not hide it.
    EXPECT_EQ(defineNameList(names, 0b110 | (uint64_t{1} << 40)), (std::vector<std::string>{"FOG", "SKIN"}));
    EXPECT_EQ(defineNamesText(names, 0b011 | (uint64_t{1} << 40)), "ALPHA_TEST, FOG, #40");
    EXPECT_TRUE(defineIsSet(names, 0b010, "FOG"));
    EXPECT_FALSE(defineIsSet(names, 0b010, "SKIN"));

    ShaderConstantMap constants{{3, makeShaderConstant(true)}, {1, makeShaderConstant(2.5f)}};
    // The documented mix: FNV-1a over (id, value) pairs, mixed with the FNV-1a of the mask.
    uint64_t h = kFnv1a64OffsetBasis;
    // Every constant adds 20 bytes to the hash, 4 for the id and 16 for the value. The hash
    // depends on the order of the pairs, so the loop takes them in the map's own order.
    for (const auto& [id, value] : constants) {
        h = fnv1a64(&id, 4, h);
        h = fnv1a64(value.data(), 16, h);
    }
    const uint64_t mask = 5;
    // The mask is hashed by itself first. Mixing in m, not the raw mask, spreads small masks such
    // as 4 and 5 over all 64 bits.
    const uint64_t m = fnv1a64(&mask, 8);
    EXPECT_EQ(programKey(constants, mask), h ^ (m + 0x9e3779b97f4a7c17ULL + (h << 6) + (h >> 2)));
    EXPECT_NE(programKey(constants, 5), programKey(constants, 4));
    // Constants must change the key even when no define is set; otherwise a specialised stage
    // would share a cache slot with the plain one.
    EXPECT_NE(programKey(constants, 0), programKey({}, 0));
}

TEST(ShaderLibraryTest, DefineNamesAreSortedAndSelectTheirVariant) {
    // Names in file order ZETA, ALPHA: after sorting ALPHA is bit 0 and ZETA bit 1.
    const auto vert = readFixture("sprite_vert.spv");
    const auto frag = readFixture("sprite_frag.spv");
    ASSERT_FALSE(vert.empty());
    // The masks stored beside the modules already count in sorted order, so mask 2 means ZETA
    // although ZETA was passed first.
    const auto image = bufferOf(packVariantLibrary({"ZETA", "ALPHA"}, {{0, vert}, {2, frag}}));
    // The null device's options make compile return no text, so the checks below look at the
    // reflection instead.
    auto options = std::shared_ptr<const SpirvCompilerOptions>(createCompilerOptions(DeviceKind::kNull, 0, false));
    SpirvVariantLibrary library(options);
    library.parse(image);
    ASSERT_TRUE(library.hasCompiler());
    EXPECT_EQ(*library.defineNames(), (ShaderDefineNames{"ALPHA", "ZETA"}));
    EXPECT_TRUE(library.compile().empty()); // reflection only on the null device
    EXPECT_EQ(library.compiler()->stageInputs().size(), 3u);

    // Setting the mask does not rebuild anything by itself as far as the callers here rely on it:
    // compile is called again before the compiler and textures are read.
    library.setDefineMask(2);
    library.compile();
    ASSERT_TRUE(library.hasCompiler());
    ASSERT_EQ(library.textures().size(), 1u); // the fragment variant: its reflection replaced the vertex one
    EXPECT_EQ(library.textures()[0].name, "spriteTexture");

    library.setDefineMask(1); // no such variant
    // An empty string is also what a successful compile returns on the null device. hasCompiler
    // tells the two apart, and it must not go on reporting the previous variant's compiler.
    EXPECT_EQ(library.compile(), "");
    EXPECT_FALSE(library.hasCompiler());
}

TEST(ShaderLibraryTest, DamagedLibraryFilesAreRefusedWithoutReadingOutside) {
    const auto vert = readFixture("sprite_vert.spv");
    const auto good = packVariantLibrary({"A"}, {{0, vert}});
    // Writes little-endian, low byte first: 0xFFFFFFFC is stored as FC FF FF FF.
    auto put32 = [](std::vector<uint8_t>& b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    // Start of the variant table in good. The cases use its entry as a mask at +0, the module's
    // offset at +8 and its size at +12. The constant initialiser lets the lambdas that capture
    // nothing use it too. If the define name "A" changes length, this sum must change with it.
    const size_t table = 20 + 2 + 3;
    // The intact row shows that the setup itself is accepted. Two sizes have a point of their own:
    // 0xFFFFFFFC is a multiple of 4, and added to an offset of 64 in 32 bits it would wrap to 60
    // and look in range, while 6 is small enough but not a whole number of words.
    const struct {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        bool registered;
    } cases[] = {
        {"intact", [](std::vector<uint8_t>&) {}, true},
        {"wrong kind", [&](std::vector<uint8_t>& b) { put32(b, 0, 7); }, false},
        {"cut header", [](std::vector<uint8_t>& b) { b.resize(12); }, false},
        {"cut table", [](std::vector<uint8_t>& b) { b.resize(table + 10); }, false},
        {"block past end", [&](std::vector<uint8_t>& b) { put32(b, 14, 0xFFFFFFF0u); }, false},
        {"variant count huge", [&](std::vector<uint8_t>& b) { put32(b, 10, 0x7FFFFFFFu); }, false},
        {"module past end", [&](std::vector<uint8_t>& b) { put32(b, table + 8, 0xFFFFFFFCu); }, false},
        {"module size wraps", [&](std::vector<uint8_t>& b) { put32(b, table + 12, 0xFFFFFFFCu); }, false},
        {"module not whole words", [&](std::vector<uint8_t>& b) { put32(b, table + 12, 6); }, false},
        {"module of zero bytes", [&](std::vector<uint8_t>& b) { put32(b, table + 12, 0); }, false},
        {"module not SPIR-V", [&](std::vector<uint8_t>& b) { b[b.size() - 40] ^= 0xFF; b[b.size() - 200] ^= 0x5A; }, false},
        {"no variant for mask 0", [&](std::vector<uint8_t>& b) { b[table] = 1; }, false},
    };
    auto device = makeNull();
    auto library = device->shaderLibrary();
    int index = 0;
    for (const auto& c : cases) {
        auto bytes = good;
        c.damage(bytes);
        // Each case gets a fresh name, because the first library registered under a name stays and
        // would hide a later one.
        const std::string name = "case" + std::to_string(index++);
        test::errorsDuring([&] { library->addFromMemory(name, bytes.data(), bytes.size()); });
        EXPECT_EQ(library->findVariantLibrary(name) != nullptr, c.registered) << c.what;
        std::shared_ptr<ShaderFunction> function;
        // The request is made for refused files as well: it must come back null, not build from a
        // partly read library.
        test::errorsDuring([&] { function = library->getProgramByName(name); });
        EXPECT_EQ(function != nullptr, c.registered) << c.what;
    }
}

TEST(ShaderLibraryTest, DefineNameBlocksAreCheckedAndLongListsKept) {
    const auto vert = readFixture("sprite_vert.spv");
    auto options = std::shared_ptr<const SpirvCompilerOptions>(createCompilerOptions(DeviceKind::kNull, 0, false));

    // A block stated shorter than its names: the names read so far stay.
    auto shortBlock = packVariantLibrary({"BB", "AA"}, {{0, vert}});
    std::vector<std::string> names64;
    // Numbers below 10 get a leading zero so that text order equals number order. The names are
    // made from D64 down to D00, and reading them backwards gives the sorted list expected after
    // parsing.
    for (int i = 64; i >= 0; --i) names64.push_back((i < 10 ? "D0" : "D") + std::to_string(i));
    ShaderDefineNames sorted64(names64.rbegin(), names64.rend());
    // The rows mark the length limit: a name of 255 bytes is kept, while one of 300 costs one
    // error and leaves no names. Having 65 names is no error.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        ShaderDefineNames names;
        int errors;
    } cases[] = {
        {"long name", packVariantLibrary({std::string(300, 'x')}, {{0, vert}}), {}, 1},
        {"255 bytes", packVariantLibrary({std::string(255, 'y')}, {{0, vert}}), {std::string(255, 'y')}, 0},
        {"65 names", packVariantLibrary(names64, {{0, vert}}), sorted64, 0},
    };
    for (const auto& c : cases) {
        SpirvVariantLibrary library(options);
        EXPECT_EQ(test::errorsDuring([&] { library.parse(bufferOf(c.bytes)); }), c.errors) << c.what;
        EXPECT_EQ(*library.defineNames(), c.names) << c.what;
    }
    // Count 2 but a block of 3 bytes ("BB\0"): one name, one error, still usable.
    shortBlock[14] = 3;
    SpirvVariantLibrary library(options);
    EXPECT_EQ(test::errorsDuring([&] { library.parse(bufferOf(shortBlock)); }), 2); // names, then the moved table
    EXPECT_EQ(*library.defineNames(), (ShaderDefineNames{"BB"}));
}

// A mask has 64 bits: past 64 define names, names i and i + 64 stand for the same bit, and so for the
// same variant and the same cached stage.
TEST(ShaderLibraryTest, DefineNamesPast64ShareTheirBit) {
    ShaderDefineNames names;
    for (int i = 0; i < 66; ++i) names.push_back((i < 10 ? "D0" : "D") + std::to_string(i));
    // D65 has index 65 and so bit 1, shared with D01; together with D63 the mask has bits 63 and
    // 1. Listing that mask names both owners of bit 1, so the list can be longer than the request.
    const struct {
        std::vector<std::string> defines;
        uint64_t mask;
        std::vector<std::string> listed;
    } cases[] = {
        {{"D00"}, 1, {"D00", "D64"}},
        {{"D64"}, 1, {"D00", "D64"}},
        {{"D65", "D63"}, (uint64_t{1} << 63) | 2, {"D01", "D63", "D65"}},
        {{}, 0, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(defineMaskFor(names, c.defines), c.mask);
        EXPECT_EQ(defineNameList(names, c.mask), c.listed);
        // The longer list must lead back to the same mask, or a stage looked up again by its
        // listed names would land on another variant.
        EXPECT_EQ(defineMaskFor(names, defineNameList(names, c.mask)), c.mask);
        for (const std::string& define : c.defines) EXPECT_TRUE(defineIsSet(names, c.mask, define)) << define;
    }
    EXPECT_FALSE(defineIsSet(names, 1, "D63"));

    auto device = makeNull();
    auto library = device->shaderLibrary();
    const auto vert = readFixture("sprite_vert.spv");
    const auto bytes = packVariantLibrary(names, {{0, vert}, {1, vert}});
    ASSERT_TRUE(library->addFromMemory("wide_vert", bytes.data(), bytes.size()));
    const auto first = library->getProgram("wide_vert", {}, {"D00"});
    ASSERT_TRUE(first);
    EXPECT_EQ(first->defineMask(), 1u);
    EXPECT_EQ(library->getProgram("wide_vert", {}, {"D64"}), first);
    // Both spellings end in one cache entry, because the cache is keyed by the mask and not by the
    // names.
    EXPECT_EQ(library->cachedFunctionCount("wide_vert"), 1u);
}

TEST(ShaderLibraryTest, RequestsAreCachedByNameConstantsAndDefines) {
    auto device = makeNull();
    auto library = device->shaderLibrary();
    const auto frag = spriteFragLibrary();
    ASSERT_TRUE(library->addFromMemory("sprite_frag", frag.data(), frag.size()));

    auto plain = library->getProgramByName("sprite_frag");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->name(), "sprite_frag");
    // The unknown name sets no bit, so the key equals that of the plain request and the cached
    // object itself comes back.
    EXPECT_EQ(library->getProgram("sprite_frag", {}, {"UNKNOWN"}), plain);
    auto alpha = library->getProgram("sprite_frag", {}, {"ALPHA_TEST", "OTHER"});
    ASSERT_TRUE(alpha);
    EXPECT_NE(alpha, plain);
    EXPECT_EQ(alpha->defineMask(), 1u);
    EXPECT_EQ(library->getProgram("sprite_frag", {}, {"OTHER", "ALPHA_TEST", "ALPHA_TEST"}), alpha);

    const ShaderConstantMap grey{{3, makeShaderConstant(true)}};
    auto greyed = library->getProgramWithConstants("sprite_frag", grey);
    EXPECT_NE(greyed, plain);
    EXPECT_EQ(library->getProgramWithConstants("sprite_frag", grey), greyed);
    // The three entries are the plain, the alpha-tested and the grey stage. The repeated requests
    // above must not have added any.
    EXPECT_EQ(library->cachedFunctionCount("sprite_frag"), 3u);
    EXPECT_EQ(greyed->constants(), grey);

    // A device constant wins over the request's value for the same id.
    auto other = makeNull();
    // This needs a second device, since the constants set here affect every request made through
    // its library.
    other->setGlobalShaderConstants({{3, makeShaderConstant(false)}});
    auto otherLibrary = other->shaderLibrary();
    otherLibrary->addFromMemory("sprite_frag", frag.data(), frag.size());
    auto forced = otherLibrary->getProgramWithConstants("sprite_frag", grey);
    ASSERT_TRUE(forced);
    EXPECT_EQ(forced->constants().at(3), makeShaderConstant(false));
    // The device's constants are merged in before the cache lookup. A request without constants
    // therefore also carries id 3 = false and meets the stage that the grey request built.
    EXPECT_EQ(otherLibrary->getProgramByName("sprite_frag"), forced);
}

TEST(ShaderLibraryTest, StagesCarryTheirReflection) {
    auto device = makeNull();
    auto library = device->shaderLibrary();
    const auto vert = spriteVertLibrary();
    const auto reflect = packVariantLibrary({}, {{0, readFixture("reflect_frag.spv")}});
    library->addFromMemory("sprite_vert", vert.data(), vert.size());
    library->addFromMemory("reflect_frag", reflect.data(), reflect.size());

    auto sprite = library->getProgramByName("sprite_vert");
    ASSERT_TRUE(sprite);
    ASSERT_EQ(sprite->uniformBlocks().size(), 1u);
    // projection fills bytes 0 to 63 and offset the 8 bytes from 64, so the block's size is 72: it
    // is the end of the last member, not rounded up to 80.
    const UniformBlockInfo transform{"SpriteTransform", 16, 72, {{102, 1, 0, "projection"}, {29, 1, 64, "offset"}}};
    EXPECT_EQ(sprite->uniformBlocks()[0], transform);
    const std::vector<VertexInputInfo> inputs{{"position", 2, 0}, {"uv", 2, 1}, {"color", 4, 2}};
    // Reflection promises no order for the vertex inputs, so a copy is sorted by location before
    // the comparison.
    auto byLocation = sprite->vertexInputs();
    std::sort(byLocation.begin(), byLocation.end(), [](const auto& a, const auto& b) { return a.location < b.location; });
    EXPECT_EQ(byLocation, inputs);
    EXPECT_EQ(sprite->library(), library);

    std::shared_ptr<ShaderFunction> material;
    test::errorsDuring([&] { material = library->getProgramByName("reflect_frag"); });
    ASSERT_TRUE(material);
    // The double-only block is not reported; a mat3 at 16 takes 36 bytes; arrays count their elements.
    ASSERT_EQ(material->uniformBlocks().size(), 1u);
    // The four weights run from 64 to 128, which is 16 bytes per element. basis ends at 16 + 36 =
    // 52, and the next member still starts at 64.
    const UniformBlockInfo expected{"Material",
                                    18,
                                    156,
                                    {{31, 1, 0, "diffuse"},
                                     {101, 1, 16, "basis"},
                                     {28, 4, 64, "weights"},
                                     {33, 1, 128, "cell"},
                                     {38, 1, 144, "flags"}}};
    EXPECT_EQ(material->uniformBlocks()[0], expected);
    // Unlike the vertex inputs, these are compared in the order in which reflection returns them.
    const std::vector<SampledImageBinding> textures{{"layers", 1, 4, 2, true},
                                                    {"sky", 3, 1, 1, true},
                                                    {"volume", 4, 3, 1, true},
                                                    {"unused", 5, 0, 1, false}};
    EXPECT_EQ(material->textures(), textures);
}

TEST(ShaderLibraryTest, ConcurrentRequestsShareOneBuild) {
    auto device = makeNull();
    auto library = device->shaderLibrary();
    const auto frag = spriteFragLibrary();
    library->addFromMemory("sprite_frag", frag.data(), frag.size());
    // The vector has its full size before the threads start. Each thread writes its own slot, so
    // the slots need no lock, and nothing may resize the vector meanwhile.
    std::vector<std::shared_ptr<ShaderFunction>> results(8);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < results.size(); ++t) {
        // t is captured by value because the loop changes it while the threads run; the rest is
        // captured by reference and outlives them through the joins below.
        threads.emplace_back([&, t] {
            // NONE is not a declared define, so odd threads ask for mask 0 and even ones for mask
            // 1: eight requests, two distinct stages.
            results[t] = library->getProgram("sprite_frag", {}, {t % 2 == 0 ? "ALPHA_TEST" : "NONE"});
        });
    }
    for (auto& thread : threads) thread.join();
    for (size_t t = 0; t < results.size(); ++t) {
        ASSERT_TRUE(results[t]);
        // Slots 0 and 1 stand for the two variants. Slot 6, for example, must hold the very object
        // of slot 0, not an equal copy.
        EXPECT_EQ(results[t], results[t % 2]) << t;
    }
    EXPECT_EQ(library->cachedFunctionCount("sprite_frag"), 2u);
}

TEST(ShaderLibraryTest, MissesLogAndRetryOnceThroughTheHandler) {
    auto device = makeNull();
    auto library = device->shaderLibrary();
    int calls = 0;
    // With no handler installed a miss must simply return null.
    EXPECT_EQ(library->getProgramByName("nowhere_frag"), nullptr);
    const auto vert = spriteVertLibrary();
    for (const bool answer : {false, true}) {
        calls = 0;
        // The lambda refers to answer, which ends with each pass of the loop. A new handler
        // therefore has to be installed before the next request, as happens here and after the
        // loop.
        library->setMissHandler([&](const std::string&) {
            ++calls;
            return answer;
        });
        EXPECT_EQ(library->getProgramByName("nowhere_frag"), nullptr);
        // After false there is no second pass. After true the lookup runs again, but a second miss
        // must not call the handler again, or a handler that keeps answering true would loop
        // without end.
        EXPECT_EQ(calls, 1) << answer;
    }
    // A handler that supplies the library makes the second pass find it.
    library->setMissHandler([&](const std::string& name) {
        // The handler calls back into the library that is serving the request, so a request must
        // not hold a non-recursive lock across this call that addFromMemory also takes.
        library->addFromMemory(name, vert.data(), vert.size());
        return true;
    });
    EXPECT_TRUE(library->getProgramByName("late_vert"));
}

TEST(ShaderLibraryTest, TheFirstLibraryOfANameStaysAndIdentitiesAreFound) {
    auto device = makeNull();
    auto library = device->shaderLibrary();
    const auto vert = spriteVertLibrary();
    const auto frag = spriteFragLibrary();
    auto first = library->addFromMemory("blur_frag", frag.data(), frag.size());
    // The second library is parsed and returned, so the pointer is not null, but it is not
    // registered: neither its name nor its identity leads to it below.
    auto second = library->addFromMemory("blur_frag", vert.data(), vert.size());
    ASSERT_TRUE(first && second);
    EXPECT_EQ(library->findVariantLibrary("blur_frag"), first);
    EXPECT_TRUE(library->containsLibrary(first->identity()));
    EXPECT_FALSE(library->containsLibrary(second->identity()));
    // The identity is the file's size in the first 8 bytes and the FNV-1a hash of its contents in
    // the other 8, both in the machine's byte order.
    std::array<uint8_t, 16> expected{};
    const uint64_t size = frag.size();
    const uint64_t hash = fnv1a64(frag.data(), frag.size());
    std::memcpy(expected.data(), &size, 8);
    std::memcpy(expected.data() + 8, &hash, 8);
    EXPECT_EQ(first->identity(), expected);
    // A file with an unknown kind word is refused. The length is passed explicitly because the
    // literal contains zero bytes.
    EXPECT_EQ(library->addFromMemory("odd", reinterpret_cast<const uint8_t*>("\x09\0\0\0"), 4), nullptr);
}

TEST(ShaderLibraryTest, ReloadRebuildsCachedStagesInPlace) {
    auto device = makeNull();
    auto library = device->shaderLibrary();
    const auto plainFrag = readFixture("sprite_frag.spv");
    // At first both variants hold the plain module; the reload brings the alpha-tested one.
    const auto before = packVariantLibrary({"ALPHA_TEST"}, {{0, plainFrag}, {1, plainFrag}});
    const auto after = spriteFragLibrary();
    // The checks below tell the old image from the new one by its length, so the test means
    // nothing unless the sizes differ.
    ASSERT_NE(before.size(), after.size());
    library->addFromMemory("sprite_frag", before.data(), before.size());
    auto cached = library->getProgram("sprite_frag", {}, {"ALPHA_TEST"});
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->sourceModule()->image().length(), before.size());
    const uint32_t version = cached->contentVersion();

    // The path is reduced to the library name by the naming rule tested above: the directory and
    // the last extension go, and sprite.frag becomes sprite_frag.
    library->reloadFile("fixed/sprite.frag.qlsl", bufferOf(after));
    // The object must stay the same, since holders of the old pointer would otherwise go on
    // drawing with outdated code. They notice the change by the higher content version checked
    // below.
    EXPECT_EQ(library->getProgram("sprite_frag", {}, {"ALPHA_TEST"}), cached);
    EXPECT_EQ(library->cachedFunctionCount("sprite_frag"), 1u);
    EXPECT_EQ(cached->sourceModule()->image().length(), after.size());
    EXPECT_EQ(cached->defineMask(), 1u); // ALPHA_TEST kept through the reload
    EXPECT_EQ(cached->label(), "fixed/sprite.frag.qlsl");
    EXPECT_GT(cached->contentVersion(), version);
    EXPECT_EQ(library->findVariantLibrary("sprite_frag")->image().length(), after.size());

    // A damaged replacement leaves the cached stage as it was.
    test::errorsDuring([&] { library->reloadFile("sprite.frag.qlsl", bufferOf({1, 2, 3})); });
    EXPECT_EQ(cached->sourceModule()->image().length(), after.size());
    EXPECT_EQ(cached->textures().size(), 1u);
}

TEST(ShaderLibraryTest, MetalOutputUsesDecorationBindingsAndTheProgramName) {
    TextLibrary* raw = nullptr;
    // Level 120 with uniform buffers on, so prepareModule installs no hook and blocks stay
    // buffers.
    auto library = std::make_shared<TextLibrary>(DeviceKind::kMetal, 120, true);
    raw = library.get();
    const auto vert = spriteVertLibrary();
    const auto frag = spriteFragLibrary();
    raw->addFromMemory("sprite_vert", vert.data(), vert.size());
    raw->addFromMemory("sprite_frag", frag.data(), frag.size());

    const std::string vertex = textOf(raw->getProgramByName("sprite_vert"));
    // Buffer 16 is the binding decorated in the SPIR-V, the same 16 that reflection gives for
    // SpriteTransform, and not a number counted from 0.
    for (const char* snippet : {"#include <metal_stdlib>", "vertex ", " sprite_vert(", "[[buffer(16)]]",
                                "[[attribute(0)]]", "[[attribute(2)]]"}) {
        EXPECT_NE(vertex.find(snippet), std::string::npos) << snippet << "\n" << vertex;
    }
    // SPIRV-Cross renames an entry point called main to main0 in Metal text. Its absence shows
    // that the program name was put in its place.
    EXPECT_EQ(vertex.find("main0"), std::string::npos);

    // The define selects the module with the discard, and the constant reaches the text under its
    // own name, kGreyscale. Both parts of the request therefore show in one output.
    const std::string fragment =
        textOf(raw->getProgram("sprite_frag", {{3, makeShaderConstant(true)}}, {"ALPHA_TEST"}));
    for (const char* snippet : {"fragment ", " sprite_frag(", "[[buffer(17)]]", "[[texture(0)]]", "[[sampler(0)]]",
                                "discard_fragment()", "kGreyscale"}) {
        EXPECT_NE(fragment.find(snippet), std::string::npos) << snippet << "\n" << fragment;
    }
}

TEST(ShaderLibraryTest, GlslEsOutputFollowsTheDeviceLevelAndUniformBufferSupport) {
    const auto vert = spriteVertLibrary();
    // GLSL ES 3.00 has uniform blocks but no binding qualifier, so that word must not appear. GLSL
    // ES 1.00 has no blocks: the 72 bytes of SpriteTransform become an array of vec4, and 72 / 16
    // = 4.5 rounds up to 5 elements.
    const struct {
        DeviceKind kind;
        uint32_t level;
        bool uniformBuffers;
        std::vector<const char*> present;
        std::vector<const char*> absent;
    } cases[] = {
        {DeviceKind::kGles3, 300, true, {"#version 300 es", "uniform SpriteTransform", "layout(location = 2) in"}, {"binding"}},
        {DeviceKind::kGles2, 100, false, {"#version 100", "uniform vec4 SpriteTransform[5]", "attribute vec4 color"},
         {"uniform SpriteTransform"}},
    };
    for (const auto& c : cases) {
        auto library = std::make_shared<TextLibrary>(c.kind, c.level, c.uniformBuffers);
        library->addFromMemory("sprite_vert", vert.data(), vert.size());
        const std::string text = textOf(library->getProgramByName("sprite_vert"));
        // An empty text would pass the checks for absent snippets, so these searches are also what
        // proves that something was generated.
        for (const char* snippet : c.present) EXPECT_NE(text.find(snippet), std::string::npos) << snippet << "\n" << text;
        for (const char* snippet : c.absent) EXPECT_EQ(text.find(snippet), std::string::npos) << snippet << "\n" << text;
    }
}

TEST(ShaderLibraryTest, SpecializationWritesBooleansAndWordSizedValues) {
    auto words = readFixture("sprite_frag.spv");
    std::vector<uint32_t> module(words.size() / 4);
    // The bytes are copied into 32-bit words, as specializeSpirv works on words; a cast of the
    // byte pointer would not be sure of the alignment.
    std::memcpy(module.data(), words.data(), words.size());
    auto library = std::make_shared<TextLibrary>(DeviceKind::kGles3, 300, true);
    const auto frag = spriteFragLibrary();
    library->addFromMemory("sprite_frag", frag.data(), frag.size());
    // No constant is given here, so false is the default stored in the module. Passing true for id
    // 3 must replace it.
    const std::string off = textOf(library->getProgramByName("sprite_frag"));
    const std::string on = textOf(library->getProgramWithConstants("sprite_frag", {{3, makeShaderConstant(true)}}));
    EXPECT_NE(off.find("SPIRV_CROSS_CONSTANT_ID_3 false"), std::string::npos) << off;
    EXPECT_NE(on.find("SPIRV_CROSS_CONSTANT_ID_3 true"), std::string::npos) << on;
    // An id the module does not use changes nothing; a truncated module stops without harm.
    EXPECT_FALSE(specializeSpirv(module, {{9, makeShaderConstant(true)}}));
    // A SPIR-V header takes 5 words, so 7 words leave the header and 2 words of instructions.
    module.resize(7);
    EXPECT_FALSE(specializeSpirv(module, {{3, makeShaderConstant(true)}}));
}

TEST(ShaderLibraryTest, ConstantDefinitionsGoRightBeforeTheMarker) {
    const std::string marker = glslConstantTextFormat().marker;
    ASSERT_EQ(marker.size(), 32u);
    const std::string text = "#version 300 es\n" + marker + "void main() {}\n";
    ShaderConstantValue invalidValue = makeShaderConstant(1);
    // Byte 8 set to 9 gives a value that cannot be written as text. Such a value makes the whole
    // result empty and sets the flag, even though constant 1 in the same map is fine.
    invalidValue[8] = 9;
    // A source without the marker, or a request without constants, comes back unchanged and counts
    // as valid. Otherwise one define per constant is written in rising id order, although the map
    // is given as 7, 3, 4, 5, and the marker stays behind the defines. Booleans are written as
    // words and unsigned values with a u.
    const struct {
        std::string source;
        ShaderConstantMap constants;
        std::string expected;
        bool invalid;
    } cases[] = {
        {"void main() {}", {{1, makeShaderConstant(true)}}, "void main() {}", false},
        {text, {}, text, false},
        {text,
         {{7, makeShaderConstant(2.5f)}, {3, makeShaderConstant(false)}, {4, makeShaderConstant(int64_t{-5})},
          {5, makeShaderConstant(uint32_t{9})}},
         "#version 300 es\n#define QL_CONSTANT_3 false\n#define QL_CONSTANT_4 -5\n#define QL_CONSTANT_5 9u\n"
         "#define QL_CONSTANT_7 2.5\n" + marker + "void main() {}\n",
         false},
        {text, {{1, makeShaderConstant(true)}, {2, invalidValue}}, "", true},
    };
    for (const auto& c : cases) {
        // Reset for each case, so that a result from the previous one cannot pass for this one's.
        bool invalid = false;
        EXPECT_EQ(insertConstantDefinitions(c.source, c.constants, glslConstantTextFormat(), &invalid), c.expected);
        EXPECT_EQ(invalid, c.invalid);
    }
}

TEST(ShaderLibraryTest, TheShippedLibrariesGiveProgramsAndVariantFiles) {
    // The directory is a setting outside the device, so it must be in place before loading. It is
    // set back right after loading, before the first ASSERT could leave the test early.
    setShaderLibraryDirectory(QL_CONTENT_SHADER_DIR);
    auto device = makeNull();
    device->loadShaderLibraries();
    setShaderLibraryDirectory("shaders");
    auto library = device->shaderLibrary();
    auto vertex = library->getProgramByName("sprite_vert");
    auto fragment = library->getProgram("sprite_frag", {}, {"ALPHA_TEST"});
    ASSERT_TRUE(vertex && fragment);
    // A library loaded from disk labels its stages with the full path, directory included, while
    // lookup uses the short name.
    EXPECT_EQ(vertex->label(), std::string(QL_CONTENT_SHADER_DIR) + "/sprite.vert.qlsl");
    EXPECT_EQ(fragment->defineMask(), 1u);
    // Reading reports success by its result: true for a shipped file, false for a path that does
    // not exist.
    EXPECT_TRUE(library->readVariantFile(std::string(QL_CONTENT_SHADER_DIR) + "/sprite.frag.qlsl"));
    EXPECT_FALSE(library->readVariantFile(std::string(QL_CONTENT_SHADER_DIR) + "/none.qlsl"));
}

// Every device kind loads the shipped libraries at start-up, not only those whose back end asks for it.
TEST(ShaderLibraryTest, EveryDeviceKindLoadsTheShippedLibraries) {
    const struct {
        const char* what;
        // Factories rather than finished devices, so that a device is not created until the loop
        // has set the shader directory.
        std::function<std::shared_ptr<ql3dContext>()> make;
    } cases[] = {
        {"null", [] { return std::shared_ptr<ql3dContext>(makeNull()); }},
        {"metal",
         [] {
             return std::shared_ptr<ql3dContext>(
                 std::make_shared<MetalContext>(mtl::createRecordingDevice(), MetalPlatformInfo{}));
         }},
    };
    for (const auto& c : cases) {
        setShaderLibraryDirectory(QL_CONTENT_SHADER_DIR);
        auto device = c.make();
        device->loadShaderLibraries();
        setShaderLibraryDirectory("shaders");
        auto library = device->shaderLibrary();
        // At least two, because the sprite vertex and fragment libraries are both shipped; further
        // libraries may be added without breaking this.
        EXPECT_GE(library->libraryCount(), 2u) << c.what;
        EXPECT_TRUE(library->findVariantLibrary("sprite_vert")) << c.what;
        // Finding the library shows that it was parsed; asking for the program goes further and
        // makes this device's back end build a stage.
        EXPECT_TRUE(library->getProgramByName("sprite_vert")) << c.what;
        // Shut down inside the loop while the local library pointer still holds the library, so
        // each device is finished before the next is made.
        device->shutdown();
    }
}

} // namespace
} // namespace ql
