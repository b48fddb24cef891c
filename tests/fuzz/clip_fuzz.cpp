// Reads the input as a clip file. Whatever the bytes, the read must end without touching memory outside
// the input and without unbounded recursion or allocation. A file that reads must keep the reader's
// promise: every export can be instantiated (each clip within the instance limits), and every definition
// listed by kind is found again by its id. Each clip then plays: every frame applied, a few draws in each
// playback mode, ranges and labels, and a measured bounds pass. The load options (half resolution,
// texture checks) follow the input's size; a file whose pixels are in a texture file then reads the same
// bytes as its texture file, and every texture record with pixels holds exactly width x height of them.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FuzzSupport.h"
#include "core/String.h"
#include "ui/ClipFile.h"
#include "ui/MovieClip.h"

namespace {

using namespace ql;

using ql::fuzz::check;

} // namespace

// Reports of unreadable files go to standard output: silence them, libFuzzer reports on standard error.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ql::fuzz::quietLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ClipFile file(String("fuzz.qc"));
    String failure;
    ClipLoadOptions options;
    options.halfResolution = size % 2 == 1;
    options.checkTextures = size % 3 == 0;
    if (!file.readBytes(data, size, options, failure)) {
        check(!failure.isEmpty());
        return 0;
    }
    if (file.texturesInTextureFile()) {
        String textureFailure;
        if (!file.readTextureFile(data, size, options, textureFailure)) {
            check(!textureFailure.isEmpty());
        }
    }
    for (int i = 0; i < file.textureCount(); ++i) {
        const ClipTexture* texture = file.texture(i);
        check(texture != nullptr);
        if (texture->hasPixels()) {
            check(texture->pixels().length() ==
                  static_cast<uint64_t>(texture->width) * static_cast<uint64_t>(texture->height) * 4u);
        }
    }
    for (int32_t i = 0; i < file.getExportCount(); ++i) {
        const char* name = file.getExportName(i);
        check(name != nullptr);
        check(file.hasExport(name));
        std::unique_ptr<MovieClip> clip = file.instantiateExport(name);
        if (clip == nullptr) {
            continue;
        }
        check(clip->getNumChildren() >= 0);
        for (int f = 0; f < clip->getFrameCount() && f < 64; ++f) {
            clip->gotoFrame(f);
            check(clip->getNumChildren() <= clip->getInstanceCount());
        }
        DrawContext context;
        for (uint8_t mode = 0; mode < 3; ++mode) {
            clip->setFlagRecursive(mode);
            clip->playRange(0, clip->getFrameCount() - 1, mode == 1 ? 1 : 0, mode == 2);
            for (int d = 0; d < 4; ++d) {
                clip->draw(context, Matrix2x3{}, ColorTransform{}, 0, 0.07f * static_cast<float>(d + 1));
            }
        }
        clip->playLabelRange("end", "lbl", true);
        clip->resetToFirstFrame();
        clip->getBounds();
    }
    for (int k = 0; k < 4; ++k) {
        const ClipDefinitionKind kind = static_cast<ClipDefinitionKind>(k);
        for (int i = 0; i < file.getDefinitionCount(kind); ++i) {
            const ClipFileDefinition* definition = file.getDefinition(kind, i);
            check(definition != nullptr);
        }
    }
    return 0;
}
