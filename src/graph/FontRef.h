#pragma once

// The value of a font port: a font named by a 16-byte key. The graph library cannot see fonts; the text
// system installs a resolver (setFontRefResolver) that turns a key into the font's name and font object.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ql {

class GpuTexture;

// A font face a glyph atlas was made for; the default one is built once.
struct FontDescriptor {
    int32_t id = 0;
    std::string family;
    std::string style;
};
const FontDescriptor& getDefaultFontDescriptor();

using FontKey = std::array<uint8_t, 16>;

// Turns keys into names and font objects; installed by the text system.
struct FontRefResolver {
    std::function<std::string(const FontKey&)> nameOf;
    std::function<void*(const FontKey&)> fontOf;
    // The glyph-atlas texture that holds the font's glyphs for the descriptor id; null when none.
    std::function<std::shared_ptr<GpuTexture>(const FontKey&, int32_t)> atlasOf;
};
// Replaces the resolver (an empty one removes it).
void setFontRefResolver(FontRefResolver resolver);

class FontRef {
public:
    // No font; the descriptor list holds the default descriptor.
    FontRef();
    explicit FontRef(const FontKey& key);
    // The key of a font registered under name: its first 16 bytes, NUL-padded.
    static FontRef fromName(const std::string& name);
    // Keeps the key only; the name is derived again.
    FontRef(const FontRef& other);
    // Copies every member.
    FontRef& operator=(const FontRef& other);
    virtual ~FontRef();
    virtual int32_t kind() const { return 0; }

    // Equal keys, byte for byte.
    bool operator==(const FontRef& other) const { return key_ == other.key_; }
    bool operator!=(const FontRef& other) const { return !(*this == other); }

    bool isNull() const;
    const FontKey& key() const { return key_; }
    const std::string& name() const { return name_; }
    const std::vector<FontDescriptor>& descriptors() const { return descriptors_; }
    // The font object through the installed resolver (looked up on each call, never kept); null when
    // there is no resolver, no key or no such font.
    void* font() const;
    // The font's glyph-atlas texture for the default descriptor when the font resolves and lists it;
    // null otherwise.
    std::shared_ptr<GpuTexture> atlasTexture() const;

private:
    std::vector<FontDescriptor> descriptors_;
    FontKey key_{};
    std::string name_;
};

} // namespace ql
