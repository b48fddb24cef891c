#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "assets/AssetType.h"
#include "assets/ParticleImageAssets.h"
#include "effects/EffectDefinition.h"
#include "effects/EffectLibrary.h"
#include "effects/NamedRef.h"
#include "LogCapture.h"
#include "TestSupport.h"

namespace ql {
namespace {

void writeFile(const std::string& path, const std::string& text) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
}

std::string meta(const char* id, const char* type = "TextureAsset") {
    return std::string("{\"id\": \"") + id + "\", \"type\": \"" + type + "\"}";
}

AssetIdRef refOf(const char* idText, const char* name = "") {
    AssetIdRef ref;
    EXPECT_TRUE(ref.setIdFromText(String(idText)) || *idText == '\0') << idText;
    ref.name = name;
    return ref;
}

struct Installed {
    explicit Installed(ParticleAssetRegistry* registry) : previous(particleAssetRegistry()) {
        setParticleAssetRegistry(registry);
    }
    ~Installed() { setParticleAssetRegistry(previous); }
    ParticleAssetRegistry* previous;
};

// The images of a folder answer for the ids of their meta files: only texture-kind metas of an image that
// is there, with an id not taken before; meta files that do not read or are too large are skipped.
TEST(ParticleImageAssetsTest, ImagesAnswerForTheIdsOfTheirMetaFiles) {
    test::TempDir folder;
    const char* kSmoke = "11111111-2222-3333-4444-555555555555";
    const char* kOther = "aaaaaaaa-2222-3333-4444-555555555555";
    writeFile(folder.file("smoke.png"), "png bytes");
    writeFile(folder.file("smoke.png.meta"), meta(kSmoke));
    writeFile(folder.file("clip.qc"), "clip");
    writeFile(folder.file("clip.qc.meta"), meta("bbbbbbbb-2222-3333-4444-555555555555", "ClipAsset"));
    writeFile(folder.file("gone.png.meta"), meta("cccccccc-2222-3333-4444-555555555555")); // no image
    writeFile(folder.file("copy.png"), "png bytes");
    writeFile(folder.file("copy.png.meta"), meta(kSmoke)); // the id is smoke's (one of the two is kept)
    writeFile(folder.file("broken.png"), "png bytes");
    writeFile(folder.file("broken.png.meta"), "{\"id\": \"dddddddd-2222");
    writeFile(folder.file("null.png"), "png bytes");
    writeFile(folder.file("null.png.meta"), meta("00000000-0000-0000-0000-000000000000"));
    writeFile(folder.file("huge.png"), "png bytes");
    writeFile(folder.file("huge.png.meta"),
              meta("eeeeeeee-2222-3333-4444-555555555555") +
                  std::string(ParticleImageAssets::kMaxMetaFileBytes, ' '));
    std::filesystem::create_directories(folder.file("dir.png.meta"));

    ParticleImageAssets images(folder.path());
    EXPECT_EQ(images.size(), 1u);
    ParticleAssetView view;
    ASSERT_TRUE(images.resolve(refOf(kSmoke), view));
    const std::string kept = view.name;
    EXPECT_TRUE(kept == "smoke.png" || kept == "copy.png") << kept;
    EXPECT_EQ(view.typeChain.front(), images.textureSourceType());
    EXPECT_EQ(view.typeChain.front(), assetkinds::textureAsset().nameHash);
    EXPECT_EQ(view.heldTexture, nullptr);

    struct Case {
        AssetIdRef ref;
        bool found;
    };
    const Case cases[] = {
        {refOf(kOther), false},
        {refOf("bbbbbbbb-2222-3333-4444-555555555555"), false}, // a clip
        {refOf("cccccccc-2222-3333-4444-555555555555"), false}, // its image is missing
        {refOf("eeeeeeee-2222-3333-4444-555555555555"), false}, // its meta file is too large
        {refOf("", kept.c_str()), true},                        // no id: by the image's name
        {refOf("", "gone.png"), false},
        {refOf(""), false},
    };
    for (const Case& c : cases) {
        ParticleAssetView found;
        EXPECT_EQ(images.resolve(c.ref, found), c.found) << c.ref.idText().c_str() << " " << c.ref.name;
    }
    EXPECT_TRUE(images.resolve(NamedRef(String(kept.c_str())), view));
    EXPECT_FALSE(images.resolve(NamedRef(String("clip.qc")), view));

    ParticleImageAssets missing(folder.file("no such folder"));
    EXPECT_EQ(missing.size(), 0u);
}

// Every effect of the shipped library lists its textures by id, and the shipped particle images answer for
// each: an instance draws with one texture per id, each an image file of the folder. The same effect with
// its ids taken away is refused (no instance).
TEST(ParticleImageAssetsTest, TheShippedEffectsFindTheirTextures) {
    const std::string folder = test::sourcePath("content/textures/particles");
    ParticleImageAssets images(folder);
    Installed installed(&images);
    EffectLibrary library(false, test::sourcePath("content/effects/library"), "shipped.effects");
    EXPECT_EQ(test::errorsDuring([&] { library.load(); }), 0);
    ASSERT_FALSE(library.names().empty());
    for (const std::string& name : library.names()) {
        SCOPED_TRACE(name);
        const EffectDefinition* definition = library.find(name);
        ASSERT_NE(definition, nullptr);
        ASSERT_GE(definition->assets.count(), 1);
        const auto instance = definition->createInstance();
        ASSERT_NE(instance, nullptr);
        ASSERT_EQ(instance->resources.size(), static_cast<size_t>(definition->assets.count()));
        for (const auto& handle : instance->resources) {
            EXPECT_TRUE(std::filesystem::is_regular_file(folder + "/" + handle->source)) << handle->source;
        }
        EffectDefinition withoutIds(*definition);
        withoutIds.assets.items.clear();
        EXPECT_EQ(withoutIds.createInstance(), nullptr);
    }
    EffectRegistry::shutdown();
}

} // namespace
} // namespace ql
