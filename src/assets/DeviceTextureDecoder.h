#pragma once

// Hands the software texture decoders (PVRTC, ETC / EAC, ASTC) to the render device, which decodes levels of
// formats its driver lacks through them. Called once at start, before textures are made.

namespace ql {

void installDeviceTextureDecoder();

} // namespace ql
