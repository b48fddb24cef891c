/*
 * Keeps the installed decoder in one atomic pointer, so readers see either null or a complete
 * function pointer.
 */
#include "render/device/TextureLevelDecoder.h"

#include <atomic>

namespace ql {

namespace {
std::atomic<TextureLevelDecoder> gTextureLevelDecoder{nullptr};
} // namespace

void setTextureLevelDecoder(TextureLevelDecoder decoder) { gTextureLevelDecoder.store(decoder); }

TextureLevelDecoder textureLevelDecoder() { return gTextureLevelDecoder.load(); }

} // namespace ql
