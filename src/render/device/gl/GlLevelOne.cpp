// The OpenGL ES 2 (API level 1) forms of texture storage, uploads, read-backs and framebuffers. This file
// sees only the OpenGL ES 2 headers and their extensions, so nothing of OpenGL ES 3 can be called from it:
// formats are unsized (the internal format equals the format), rows are packed tightly on the CPU (no row
// length), BGRA levels are swapped on the CPU, there is one colour attachment and no read-buffer choice, and
// a packed depth-stencil texture is attached as depth and as stencil.
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/Log.h"
#include "render/device/gl/GlContext.h"

namespace ql {

// Creates textures, fills and reads them, and attaches them to framebuffers with the calls OpenGL
// ES 2 offers. glLevelOneFormat chooses the GL format and whether red and blue must trade places.
// createLevelOne first gives each face and level storage, then sends uncompressed data through
// uploadRegion. uploadLevelOne tightens rows with glPackRows, which also does the swap, and
// glReadRgbaLevelOne applies the same swap on the way back. The functions share GL's global state:
// pixel alignment goes to 1 for a transfer and back to 4, and attachTexturesLevelOne leaves
// framebuffer 0 bound.
std::vector<uint8_t> glPackRows(const uint8_t* data, uint64_t row, uint64_t pitch, uint32_t height, bool swapRedBlue) {
    std::vector<uint8_t> packed(static_cast<size_t>(row * height));
    // Only `row` bytes are read from each source row, so the last one needs no padding behind it.
    // With row 12 and pitch 16, rows are read at 0, 16, 32 and written at 0, 12, 24.
    for (uint32_t r = 0; r < height; ++r) std::memcpy(packed.data() + r * row, data + r * pitch, row);
    // Dividing by 4 turns bytes into pixels, so the swap may be asked for only with four-byte
    // pixels.
    if (swapRedBlue) glSwapRedBlueRows(packed.data(), static_cast<uint32_t>(row / 4), height, row);
    return packed;
}

// Works in place and is its own inverse, so the same function serves uploads and read-backs. Bytes
// past `width * 4` in a row are left alone, which lets it run on rows with padding.
void glSwapRedBlueRows(uint8_t* rows, uint32_t width, uint32_t height, uint64_t bytesPerRow) {
    for (uint32_t r = 0; r < height; ++r) {
        uint8_t* pixel = rows + r * bytesPerRow;
        for (uint32_t i = 0; i < width; ++i, pixel += 4) std::swap(pixel[0], pixel[2]);
    }
}

// Each entry gives internal format, format, type, bytes per pixel and the red-blue swap. For a
// code it can't serve it returns false and leaves `out` untouched.
bool glLevelOneFormat(uint32_t pixelFormat, GlFormat* out) {
    GlFormat f;
    switch (pixelFormat) {
    case 70: f = {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 4, false}; break;
    case 71: f = {GL_SRGB_ALPHA_EXT, GL_SRGB_ALPHA_EXT, GL_UNSIGNED_BYTE, 4, false}; break;
    // BGRA levels are stored as RGBA: uploads and read-backs swap the bytes.
    case 80: f = {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 4, true}; break;
    case 81: f = {GL_SRGB_ALPHA_EXT, GL_SRGB_ALPHA_EXT, GL_UNSIGNED_BYTE, 4, true}; break;
    case 40: f = {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2, false}; break;
    case 41: f = {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, 2, false}; break;
    case 42: f = {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 2, false}; break;
    case 266: f = {GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, 3, false}; break;
    case 267: f = {GL_SRGB_EXT, GL_SRGB_EXT, GL_UNSIGNED_BYTE, 3, false}; break;
    case 1: f = {GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 1, false}; break;
    case 264: f = {GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE, 1, false}; break;
    case 265: f = {GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 2, false}; break;
    // Depth textures need GL_OES_depth_texture, packed depth-stencil GL_OES_packed_depth_stencil.
    case 250: f = {GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, 2, false}; break;
    case 253: case 255: f = {GL_DEPTH_STENCIL_OES, GL_DEPTH_STENCIL_OES, GL_UNSIGNED_INT_24_8_OES, 4, false}; break;
    default: {
        // ETC2 under GL_OES_compressed_ETC2_RGBA8_texture: the OpenGL ES 3 constants and blocks (the device
        // lists the codes only when the driver offers the extension).
        GlFormat compressed;
        // The range test comes first, so a code outside 178 to 183 is refused here even if
        // glFormatFor knows it.
        if (pixelFormat < 178 || pixelFormat > 183 || !glFormatFor(pixelFormat, 2, &compressed)) return false;
        f = compressed;
        break;
    }
    }
    *out = f;
    return true;
}

bool GlTexture::createLevelOne(const GlCapabilities& caps, const uint8_t* data, uint32_t bytesPerRow) {
    const TextureDesc& d = desc();
    if (format_.format == GL_DEPTH_COMPONENT && !caps.hasDepthTexture) {
        reportError("GL texture: no depth textures at OpenGL ES 2 without GL_OES_depth_texture", false);
        return false;
    }
    if (format_.format == GL_DEPTH_STENCIL_OES && !caps.hasPackedDepthStencil) {
        reportError("GL texture: no depth-stencil textures at OpenGL ES 2 without GL_OES_packed_depth_stencil", false);
        return false;
    }
    // A count of 0 means one level, which also keeps `levels - 1` below from wrapping around.
    const uint32_t levels = d.mipLevels == 0 ? 1 : d.mipLevels;
    const uint32_t faces = target_ == GL_TEXTURE_CUBE_MAP ? 6 : 1;
    // Empties errors left by earlier calls; otherwise the check after the texture calls would
    // blame this texture for them.
    while (glGetError() != GL_NO_ERROR) {
    }
    glGenTextures(1, &name_);
    glBindTexture(target_, name_);
    // Compressed levels: level 0 of face 0 from the data (the caller checked its length), the others
    // zero-filled blocks until regions replace them (OpenGL ES 2 has no storage without contents).
    const bool compressed = format_.blockBytes != 0;
    std::vector<uint8_t> zeros;
    // Sized for level 0, the largest, so smaller levels can read from the same buffer.
    if (compressed) zeros.resize(static_cast<size_t>(glCompressedLevelBytes(format_, d.width, d.height)));
    for (uint32_t face = 0; face < faces && compressed; ++face) {
        // The six cube face constants are consecutive, so adding the face index gives the right
        // target.
        const GLenum faceTarget = faces == 6 ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : GL_TEXTURE_2D;
        for (uint32_t level = 0; level < levels; ++level) {
            // Sides stop at 1 instead of reaching 0: a 16 by 4 texture has a level 3 of 2 by 1.
            const uint32_t w = std::max(1u, d.width >> level);
            const uint32_t h = std::max(1u, d.height >> level);
            const uint8_t* bytes = face == 0 && level == 0 && data != nullptr ? data : zeros.data();
            glCompressedTexImage2D(faceTarget, static_cast<GLint>(level), format_.internalFormat, static_cast<GLsizei>(w),
                                   static_cast<GLsizei>(h), 0,
                                   static_cast<GLsizei>(glCompressedLevelBytes(format_, w, h)), bytes);
        }
    }
    for (uint32_t face = 0; face < faces && !compressed; ++face) {
        const GLenum faceTarget = faces == 6 ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : GL_TEXTURE_2D;
        for (uint32_t level = 0; level < levels; ++level) {
            // A null pointer reserves the level with undefined contents; data follows only once
            // the whole texture has been accepted.
            glTexImage2D(faceTarget, static_cast<GLint>(level), static_cast<GLint>(format_.internalFormat),
                         static_cast<GLsizei>(std::max(1u, d.width >> level)),
                         static_cast<GLsizei>(std::max(1u, d.height >> level)), 0, format_.format, format_.type, nullptr);
        }
    }
    // Without a maximum level a shorter chain than the full one is incomplete under a mipmap filter: such
    // textures sample level 0 only.
    uint32_t fullChain = 1;
    // Counts the levels down to 1 by 1: 256 by 64 halves its longer side eight times, giving 9.
    for (uint32_t side = std::max(d.width, d.height); side > 1; side >>= 1) ++fullChain;
    bool mipmapped = levels > 1;
    if (caps.hasTextureMaxLevel) {
        glTexParameteri(target_, GL_TEXTURE_MAX_LEVEL_APPLE, static_cast<GLint>(levels - 1));
    } else if (levels < fullChain) {
        mipmapped = false;
    }
    const bool depth = format_.format == GL_DEPTH_COMPONENT || format_.format == GL_DEPTH_STENCIL_OES;
    // The minification filter must be set even for one level, because GL's default one uses
    // mipmaps and would leave the texture incomplete.
    glTexParameteri(target_, GL_TEXTURE_MIN_FILTER, mipmapped ? GL_LINEAR_MIPMAP_LINEAR : depth ? GL_NEAREST : GL_LINEAR);
    glTexParameteri(target_, GL_TEXTURE_MAG_FILTER, depth ? GL_NEAREST : GL_LINEAR);
    // Core OpenGL ES 2 samples textures whose sides aren't powers of two only with clamped edges;
    // the default is repeat.
    glTexParameteri(target_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(target_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(target_, 0);
    // GL keeps an error until it is read, so this one check covers all calls since the flags were
    // emptied.
    if (glGetError() != GL_NO_ERROR) {
        reportError("GL texture: the driver refused the OpenGL ES 2 texture", false);
        return false;
    }
    if (compressed) {
        // Compressed data already went in with the storage, so only the version is left to update,
        // and only if there was data.
        if (data != nullptr) bumpContentVersion();
        return true;
    }
    if (data != nullptr) {
        // Level 0 of each face, `pitch * height` bytes apart.
        const uint64_t row = static_cast<uint64_t>(d.width) * format_.bytesPerPixel;
        const uint32_t pitch = bytesPerRow == 0 ? static_cast<uint32_t>(row) : bytesPerRow;
        // The last row counts without padding: 100 by 50 at four bytes with pitch 512 needs 512 *
        // 49 + 400 = 25488 bytes, while faces start 25600 apart.
        const uint64_t need = static_cast<uint64_t>(pitch) * (d.height - 1) + row;
        for (uint32_t face = 0; face < faces; ++face) {
            if (!uploadRegion(0, face, 0, 0, d.width, d.height, data + static_cast<uint64_t>(pitch) * d.height * face,
                              need, pitch)) {
                return false;
            }
        }
    }
    return true;
}

void GlTexture::uploadLevelOne(uint32_t level, uint32_t slice, uint32_t x, uint32_t y, uint32_t width, uint32_t height,
                               const uint8_t* data, uint32_t bytesPerRow) {
    const uint64_t row = static_cast<uint64_t>(width) * format_.bytesPerPixel;
    std::vector<uint8_t> packed;
    const uint8_t* source = data;
    // Tight rows that need no swap go to GL straight from the caller's memory. bytesPerRow must be
    // the real pitch here: 0 doesn't mean tight, as it does in createLevelOne.
    if (bytesPerRow != row || swapsOnCpu_) {
        packed = glPackRows(data, row, bytesPerRow, height, swapsOnCpu_);
        source = packed.data();
    }
    const bool cube = target_ == GL_TEXTURE_CUBE_MAP;
    GLint previous = 0;
    // The binding is saved and put back because the draw-state cache remembers bound textures and
    // skips binds it thinks are in place.
    glGetIntegerv(cube ? GL_TEXTURE_BINDING_CUBE_MAP : GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(target_, name_);
    // Packed rows may end off a four-byte boundary: five three-byte pixels take 15 bytes, and at
    // alignment 4 GL would step 16.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(cube ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + slice : GL_TEXTURE_2D, static_cast<GLint>(level),
                    static_cast<GLint>(x), static_cast<GLint>(y), static_cast<GLsizei>(width), static_cast<GLsizei>(height),
                    format_.format, format_.type, source);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(target_, static_cast<GLuint>(previous));
}

// Reads from the framebuffer the caller has bound. Pixels land in a tight buffer first, so `out`
// stays unchanged when GL reports an error.
bool glReadRgbaLevelOne(uint32_t x, uint32_t y, uint32_t width, uint32_t height, uint8_t* out, uint32_t bytesPerRow,
                        bool swapRedBlue, bool bottomUp) {
    const uint64_t row = static_cast<uint64_t>(width) * 4;
    std::vector<uint8_t> pixels(static_cast<size_t>(row * height));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(static_cast<GLint>(x), static_cast<GLint>(y), static_cast<GLsizei>(width), static_cast<GLsizei>(height),
                 GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    if (glGetError() != GL_NO_ERROR) return false;
    for (uint32_t r = 0; r < height; ++r) {
        // GL returns the lowest row first. With bottomUp and height 3, output rows 0, 1, 2 come
        // from read rows 2, 1, 0.
        std::memcpy(out + static_cast<uint64_t>(r) * bytesPerRow, pixels.data() + (bottomUp ? height - 1 - r : r) * row,
                    row);
    }
    // Swapping after the copy means using the caller's pitch, not the tight row length.
    if (swapRedBlue) glSwapRedBlueRows(out, width, height, bytesPerRow);
    return true;
}

// Returns true only if GL calls the framebuffer complete.
bool GlFramebuffer::attachTexturesLevelOne(uint32_t framebuffer) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    for (uint32_t i = 1; i < 4; ++i) {
        if (desc_.colorTextures[i]) {
            reportError("GL framebuffer: OpenGL ES 2 draws into one colour attachment only", false);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            return false;
        }
    }
    auto color = std::static_pointer_cast<GlTexture>(desc_.colorTextures[0]);
    // A missing texture, or one without a GL name, is skipped here, and the completeness check
    // decides whether the rest is enough.
    if (color && color->name() != 0) {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color->name(), 0);
    }
    auto depth = std::static_pointer_cast<GlTexture>(depthStencilAttachment());
    if (depth && depth->name() != 0) {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth->name(), 0);
        // A depth-only texture has no stencil bits, so its stencil attachment point is left as it
        // was.
        if (depth->format().format == GL_DEPTH_STENCIL_OES) {
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_TEXTURE_2D, depth->name(), 0);
        }
    }
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return status == GL_FRAMEBUFFER_COMPLETE;
}

} // namespace ql
