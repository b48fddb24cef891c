/*
 * Covers a shader pair entry from its path to its loaded programs. The path is first split into a
 * resource key and a base name; the registry then loads pairs by full path, using the library of
 * the current device. The second test works on process-wide registries and a global current
 * device, so its steps depend on their order: register the kind, fail without a device, set a
 * device, load the sources, load the pairs, then undo it all.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "assets/BuiltInPrograms.h"
#include "assets/ShaderPairEntry.h"
#include "assets/ShaderProgramAsset.h"
#include "data/ResourceFactory.h"
#include "data/ResourceRegistry.h"
#include "render/device/GpuResource.h"
#include "render/device/ShaderLibrary.h"
#include "render/device/null/NullContext.h"
#include "render/device/ql3dContext.h"

namespace ql {
namespace {

TEST(ShaderPairEntry, TheQueryOfThePathIsTheDefineList) {
    struct Case {
        const char* entryPath;
        const char* resourcePath;
        const char* name;
    };
    // The first '?' ends the name and the rest becomes the define list behind a '#'. That '#' is
    // added only if the list does not already start with one, an empty list adds nothing, and a
    // later '?' stays as text: "a/b.shader?X?Y" gives "a/b.shader#X?Y".
    const Case cases[] = {
        {"shaders/sprite.shader", "shaders/sprite.shader", "shaders/sprite.shader"},
        {"shaders/sprite.shader?", "shaders/sprite.shader", "shaders/sprite.shader"},
        {"shaders/sprite.shader?TEXTURED", "shaders/sprite.shader#TEXTURED", "shaders/sprite.shader"},
        {"a/b.shader?#X#define_bit(3)", "a/b.shader#X#define_bit(3)", "a/b.shader"},
        {"a/b.shader?X?Y", "a/b.shader#X?Y", "a/b.shader"},
    };
    for (const Case& c : cases) {
        std::string resourcePath;
        std::string name;
        ShaderPairEntry::splitPath(c.entryPath, resourcePath, name);
        EXPECT_EQ(resourcePath, c.resourcePath) << c.entryPath;
        EXPECT_EQ(name, c.name) << c.entryPath;
    }
}

// Loaded through the registry as the client's scan does: the define list reaches the programs, a base the
// libraries lack gets the sprite pair, and without a device the load fails and nothing is kept.
TEST(ShaderPairEntry, LoadsThroughTheRegistryWithTheDevicesLibrary) {
    // The registry can only load these paths once their kind is known to the factory.
    registerShaderPairKind();
    ResourceRegistry& registry = ResourceRegistry::instance();
    const std::string sprite = "shaders/sprite.shader?TEXTURED#ALPHA_TEST";
    const std::string missing = "fx/missing.shader?GREYSCALE";

    EXPECT_FALSE(loadResourceFileNow("fx/nodevice.shader")) << "no current device";
    EXPECT_EQ(loadedShaderPair("fx/nodevice.shader"), nullptr);
    // Clears whatever the failed attempt may have left under this path in the shared registry.
    registry.remove("fx/nodevice.shader");

    auto device = createNullContext();
    setCurrentDevice(device);
    const char* source = std::getenv("QL_SOURCE_DIR");
    ASSERT_NE(source, nullptr) << "tests run with QL_SOURCE_DIR set";
    const auto builder = currentShaderProgramBuilder();
    ASSERT_NE(builder, nullptr);
    // Only the sprite and color programs are loaded, so the "fx/missing" base has no programs of
    // its own and has to fall back.
    for (const char* file : {"sprite.vert", "sprite.frag", "color.vert", "color.frag"}) {
        builder->loadFile(std::string(source) + "/content/shaders/" + file + ".qlsl");
    }

    ASSERT_TRUE(loadResourceFileNow(sprite));
    const auto pair = loadedShaderPair(sprite);
    ASSERT_NE(pair, nullptr);
    // The key is the split form of the path: '?' has become '#', while the pair is still looked up
    // by the original path.
    EXPECT_EQ(pair->key, "shaders/sprite.shader#TEXTURED#ALPHA_TEST");
    ASSERT_TRUE(pair->vertex && pair->fragment);
    EXPECT_FALSE(pair->fellBack);
    EXPECT_EQ(pair->vertex->name(), "sprite_vert");
    EXPECT_EQ(pair->fragment->name(), "sprite_frag");
    EXPECT_NE(pair->fragment->defineMask(), 0u) << "the list's define reaches the program";

    ASSERT_TRUE(loadResourceFileNow(missing));
    const auto fallback = loadedShaderPair(missing);
    ASSERT_NE(fallback, nullptr);
    EXPECT_TRUE(fallback->fellBack);
    ASSERT_TRUE(fallback->vertex && fallback->fragment);
    EXPECT_EQ(fallback->vertex->name(), "sprite_vert");
    EXPECT_EQ(fallback->fragment->name(), "sprite_frag");

    // The first load still holds the entry, so a repeat is refused rather than replacing the pair.
    EXPECT_FALSE(loadResourceFileNow(sprite)) << "already registered";
    registry.remove(sprite);
    registry.remove(missing);
    EXPECT_EQ(loadedShaderPair(sprite), nullptr);
    // The registry, the factory and the current device outlive this test, so each is put back; the
    // device is unset before it shuts down.
    ResourceFactory::instance().unregisterKind(kShaderPairSuffix);
    setCurrentDevice(nullptr);
    device->shutdown();
}

} // namespace
} // namespace ql
