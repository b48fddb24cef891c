/*
 * Plays every effect that can be created for a fixed number of frames without a window, then draws
 * the final moment twice: flat, one cell per effect, and in a 3-D scene. Both drawings take the
 * same list of playing instances, with no update between them, and each opens and shuts down its
 * own render device. Their counts come back in a DrawResult that the run prints. The exit code
 * depends on whether new errors were logged during the run.
 */
#include "main/EffectsRun.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "assets/TextureLoader.h"
#include "core/Log.h"
#include "data/ResourceRegistry.h"
#include "main/ClearedFrame.h"
#include "effects/BatchParticleSink.h"
#include "effects/EffectLibrary.h"
#include "main/ParticleLibraryStart.h"
#include "effects/EffectModuleFile.h"
#include "effects/ParticleAssetRegistry.h"
#include "effects/ParticleRenderer.h"
#include "effects/ParticleTextures.h"
#include "render/BatchRenderer.h"
#include "render/RenderContextStack.h"
#include "render/device/RenderEncoder.h"
#include "render/device/gl/GlContext.h"
#include "render/device/null/NullContext.h"
#include "render/device/ql3dContext.h"

namespace {

// Also the height of the flat picture, which is a single row of cells.
constexpr int kCell = 256;        // pixels per effect, side by side
constexpr float kUnitPixels = 24; // pixels per world unit
// Sixteen cells of 256 pixels make the flat picture at most 4096 pixels wide.
constexpr int kMaxCells = 16;     // effects drawn (all are played)

// World to pixels of cell i: x right, z up, y (depth) lifts half as much, the effect's origin near the
// bottom middle of its cell.
ql::Matrix4 cellView(int cell) {
    // The matrix is stored by columns, with the offsets in elements 12 and 13. The origin of cell
    // 1 lands at 256 + 128 = 384 across and 256 - 32 = 224 down. A point one unit right and two up
    // from there goes to 384 + 24 = 408 and 224 - 48 = 176.
    ql::Matrix4 m;
    for (float& v : m.m) v = 0.0f;
    m.m[0] = kUnitPixels;
    m.m[5] = -0.5f * kUnitPixels;
    m.m[9] = -kUnitPixels;
    m.m[10] = 1.0f;
    m.m[12] = static_cast<float>(cell * kCell + kCell / 2);
    m.m[13] = static_cast<float>(kCell - kCell / 8);
    m.m[15] = 1.0f;
    return m;
}

// What one drawing reports. The zeros and the -1 are also what comes back when no device could be
// opened.
struct DrawResult {
    unsigned long long quads = 0;
    unsigned draws = 0;
    long long litPixels = -1; // -1: not read back
    size_t imageFiles = 0;    // particle images drawn from files rather than built-in shapes
};

// Draws the effects as flat quads through the batch renderer, into an image that is not shown on a
// screen.
DrawResult drawEffects(const std::vector<std::unique_ptr<ql::EffectInstance>>& playing, const std::string& imageFolder,
                       bool openGl) {
    DrawResult result;
    ql::SurfaceConfig surface;
    surface.allowedGraphicsApi = openGl ? (ql::GraphicsApi::kGles3 | ql::GraphicsApi::kGles2) : ql::GraphicsApi::kNull;
    std::shared_ptr<ql::ql3dContext> device = ql::selectRenderDevice(surface);
    if (!device) {
        std::fprintf(stderr, "client: no render device for the effects\n");
        return result;
    }
    ql::setCurrentDevice(device);
    const int cells = static_cast<int>(playing.size() < kMaxCells ? playing.size() : kMaxCells);
    // At least one cell wide, so the target has a valid size even when nothing plays.
    const int width = (cells > 0 ? cells : 1) * kCell;
    {
        // The block around this makes the target, renderer, images and commands go away before the
        // device is shut down.
        auto target = device->createRenderTarget(static_cast<uint32_t>(width), kCell, ql::PixelFormat::kRgba8,
                                                 ql::PixelFormat::kDepth24Stencil8, 2, 0, 1);
        ql::BatchRenderer renderer(device);
        renderer.setPipelineResolver(ql::particlePipelineResolver(device));
        ql::ParticleTextures textures(device, 32, imageFolder);
        ql::RenderPassDesc pass;
        pass.colorAttachments[0].loadAction = 2;
        pass.colorAttachments[0].storeAction = 1;
        pass.colorAttachments[0].clearValue = 0x000000FFu;
        auto commands = device->mainCommandQueue()->commandBuffer();
        auto encoder = commands->renderEncoder(device->createPassDescription(pass), target);
        // The encoder is made current before the renderer begins its frame and is taken off again
        // after the frame ends, before its encoding is closed.
        ql::pushRenderContext(encoder);
        renderer.beginFrame(width, kCell, commands);
        ql::BatchParticleSink sink(renderer);
        // The lookup holds the images by reference, so they are declared before the sink and
        // outlive it.
        sink.setTextureLookup([&](const std::string& image) { return textures.find(image); });
        for (int i = 0; i < cells; ++i) {
            // Set before each effect hands over its particles, since the sink places whatever it
            // is given with the current matrix.
            sink.setWorldToPixels(cellView(i));
            playing[static_cast<size_t>(i)]->collectDrawData(sink);
        }
        result.draws = renderer.flush();
        renderer.endFrame();
        ql::popRenderContext();
        encoder->endEncoding();
        commands->commit();
        // Waits for the drawing to finish, so that the pixels read below are those of this frame.
        commands->waitUntilCompleted();
        result.quads = sink.quadCount();
        result.imageFiles = textures.filesLoaded();
        // Null when the target is not an OpenGL one, as on the null device; the count then stays
        // at -1 rather than a misleading 0.
        if (auto* gl = ql::glObjectOf<ql::GlFramebuffer>(target.get())) {
            std::vector<uint8_t> pixels(static_cast<size_t>(width) * kCell * 4);
            if (gl->readPixels(0, 0, static_cast<uint32_t>(width), kCell, pixels.data(), pixels.size(),
                               static_cast<uint32_t>(width) * 4)) {
                result.litPixels = 0;
                for (size_t p = 0; p < pixels.size(); p += 4) {
                    // A pixel is lit when any of red, green or blue is not zero. Alpha is left
                    // out, so an opaque black background does not count.
                    result.litPixels += (pixels[p] | pixels[p + 1] | pixels[p + 2]) != 0 ? 1 : 0;
                }
            }
        }
    }
    device->shutdown();
    ql::setCurrentDevice(nullptr);
    return result;
}

// The effects in a 3-D scene: side by side along x, 4 units apart, seen by a camera 12 units in front of
// the row (looking along +y, z up) with a 60-degree perspective, through the 3-D particle renderer.
DrawResult drawEffects3d(const std::vector<std::unique_ptr<ql::EffectInstance>>& playing, const std::string& imageFolder,
                         bool openGl) {
    constexpr uint32_t kWidth = 512;
    constexpr uint32_t kHeight = 256;
    DrawResult result;
    ql::SurfaceConfig surface;
    surface.allowedGraphicsApi = openGl ? (ql::GraphicsApi::kGles3 | ql::GraphicsApi::kGles2) : ql::GraphicsApi::kNull;
    std::shared_ptr<ql::ql3dContext> device = ql::selectRenderDevice(surface);
    if (!device) return result;
    ql::setCurrentDevice(device);
    {
        auto target = device->createRenderTarget(kWidth, kHeight, ql::PixelFormat::kRgba8,
                                                 ql::PixelFormat::kDepth24Stencil8, 2, 0, 1);
        // World to eye, stored by columns: the point (1, 0, 2) becomes (1, 0, -12), level with the
        // middle of the picture and 12 units ahead.
        ql::Matrix4 view;
        for (float& v : view.m) v = 0.0f;
        view.m[0] = 1.0f;   // eye x = x
        view.m[9] = 1.0f;   // eye y = z
        view.m[6] = -1.0f;  // eye z = -(y + 12)
        view.m[13] = -2.0f; // the row's origin a little below the middle
        view.m[14] = -12.0f;
        view.m[15] = 1.0f;
        const float aspect = static_cast<float>(kWidth) / static_cast<float>(kHeight);
        // Half of 60 degrees gives f of about 1.73. With the aspect of 2, the view reaches about
        // 13.9 units to each side at the row's distance.
        const float f = 1.0f / std::tan(0.5f * 1.04719755f);
        const float zNear = 0.5f, zFar = 200.0f;
        ql::Matrix4 perspective;
        for (float& v : perspective.m) v = 0.0f;
        perspective.m[0] = f / aspect;
        perspective.m[5] = f;
        // Maps the near plane to depth -1 and the far plane to +1, the OpenGL range; the target's
        // own adjustment below turns that into what the device expects.
        perspective.m[10] = (zFar + zNear) / (zNear - zFar);
        perspective.m[11] = -1.0f;
        perspective.m[14] = 2.0f * zFar * zNear / (zNear - zFar);
        ql::Matrix4 projection;
        if (target) {
            const std::array<float, 16> rows = target->clipSpaceAdjust();
            // The adjustment comes by rows and the matrix is stored by columns, so the indices are
            // swapped: rows[1] goes to m[4].
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c) projection.m[4 * c + r] = rows[static_cast<size_t>(4 * r + c)];
        }
        projection.multiply(perspective);

        ql::ParticleTextures textures(device, 32, imageFolder);
        ql::ParticleRenderer renderer(device);
        renderer.setTextureLookup([&](const std::string& image) { return textures.find(image); });
        renderer.beginFrame();
        renderer.setCamera(view, projection);
        ql::ParticleDrawContext context;
        context.renderer = &renderer;
        const int cells = static_cast<int>(playing.size() < kMaxCells ? playing.size() : kMaxCells);
        for (int i = 0; i < cells; ++i) {
            ql::Matrix4 place;
            // Centres the row on the origin: three effects stand at x = -4, 0 and 4, four at -6,
            // -2, 2 and 6.
            place.m[12] = 4.0f * (static_cast<float>(i) - 0.5f * static_cast<float>(cells - 1));
            context.transforms[0] = place;
            // Hands the particles to the renderer through the context; they are drawn by the flush
            // below, inside the frame's encoder.
            playing[static_cast<size_t>(i)]->draw(context, 0, false);
        }
        ql::drawClearedFrame(*device, target, [&](const std::shared_ptr<ql::ql3dRenderEncoder>& encoder) {
            result.draws = renderer.flush(*encoder, context.passes[0]);
        });
        result.quads = renderer.quadCount();
        result.imageFiles = textures.filesLoaded();
        if (auto* gl = ql::glObjectOf<ql::GlFramebuffer>(target.get())) {
            std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 4);
            if (gl->readPixels(0, 0, kWidth, kHeight, pixels.data(), pixels.size(), kWidth * 4)) {
                result.litPixels = 0;
                for (size_t p = 0; p < pixels.size(); p += 4) {
                    result.litPixels += (pixels[p] | pixels[p + 1] | pixels[p + 2]) != 0 ? 1 : 0;
                }
            }
        }
        // The renderer lets go of its images while the device that made them is still running.
        renderer.clearTextures();
    }
    device->shutdown();
    ql::setCurrentDevice(nullptr);
    return result;
}

} // namespace

int runEffectLibrary(const std::string& contentDir, int frames, double dt, bool openGl) {
    // Errors logged before this run must not count against it, so only the difference decides the
    // result.
    const int errorsBefore = ql::getErrorCount();
    int count = 0;
    size_t referenceTextures = 0;
    DrawResult drawn;
    DrawResult drawn3d;
    {
        const InstalledParticleImages images(contentDir); // the ids the effects list their textures by
        ql::EffectLibrary library(false, contentDir + "/effects/library");
        library.load();
        std::vector<std::unique_ptr<ql::EffectInstance>> playing;
        for (const std::string& name : library.names()) {
            // An effect that gives no instance is skipped, so the number played can be lower than
            // the number of names.
            if (auto instance = library.find(name)->createInstance()) {
                playing.push_back(std::move(instance));
            }
        }
        // A reference-list effect: its particles draw with the images its references name.
        ql::RefListEffectDefinition embers;
        // Its modules come from the effect's module file, read once.
        ql::EffectModuleSet emberModules(contentDir + "/effects/ember_mix.modules");
        ql::loadResourceFileNow(emberModules.basePath() + ".json");
        // Both the references and the modules must load; otherwise this effect is left out, the
        // texture count stays 0 and the library's effects still play.
        if (ql::loadRefListEffectFile(contentDir + "/effects/ember_mix.refs", embers) &&
            emberModules.loadModules().isLoaded()) {
            embers.emitterSettings.modules = emberModules.modules();
            // The run has no asset database: every reference names a particle image file of its name.
            struct ImageFileRegistry : ql::ParticleAssetRegistry {
                bool resolve(const ql::NamedRef& reference, ql::ParticleAssetView& out) override {
                    out.typeChain = {textureSourceType()};
                    out.name = reference.name.c_str();
                    return true;
                }
                bool resolve(const ql::AssetIdRef&, ql::ParticleAssetView&) override { return false; }
                uint32_t textureSourceType() const override { return 1; }
                uint32_t imageAssetType() const override { return 2; }
            } images;
            // The registry is replaced just while the instance is created, and the earlier one is
            // put back at once, because this one is a local that ends with the block.
            ql::ParticleAssetRegistry* installed = ql::particleAssetRegistry();
            ql::setParticleAssetRegistry(&images);
            auto system = embers.createInstance();
            ql::setParticleAssetRegistry(installed);
            if (system) {
                // Read before the instance is moved into the list, which leaves the pointer empty.
                referenceTextures = system->resources.size();
                playing.push_back(std::move(system));
            }
        }
        count = static_cast<int>(playing.size());
        // A dt of zero or less falls back to 1/60 second, so 120 frames then play two seconds.
        const float step = dt > 0.0 ? static_cast<float>(dt) : 1.0f / 60.0f;
        for (int frame = 0; frame < frames; ++frame) {
            for (auto& effect : playing) {
                effect->update(step);
            }
        }
        // Particle images are files of the content's particle folder (built-in shapes for the others).
        ql::installTextureLoaderHook();
        drawn = drawEffects(playing, contentDir + "/textures/particles", openGl);
        drawn3d = drawEffects3d(playing, contentDir + "/textures/particles", openGl);
    }
    // Comes after the block, when the instances and the library are already gone.
    ql::EffectRegistry::shutdown();
    std::printf("effects: %d played for %d frames, %llu particle and trail quads in %u draws, %zu particle images "
                "from files",
                count, frames, drawn.quads, drawn.draws, drawn.imageFiles);
    // A count of 0 is still printed, as it means that the frame was read and found black; only -1
    // leaves the text out.
    if (drawn.litPixels >= 0) {
        std::printf(", %lld pixels lit in the read-back frame", drawn.litPixels);
    }
    std::printf("\n");
    std::printf("effects in 3-D: %llu particle and trail quads in %u draws (a reference-list effect with %zu textures)",
                drawn3d.quads, drawn3d.draws, referenceTextures);
    if (drawn3d.litPixels >= 0) {
        std::printf(", %lld pixels lit in the read-back frame", drawn3d.litPixels);
    }
    std::printf("\n");
    return ql::getErrorCount() == errorsBefore ? 0 : 1;
}
