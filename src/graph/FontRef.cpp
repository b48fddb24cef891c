/*
 * Turns a 16-byte key into a name, a font object and an atlas texture through one process-wide
 * resolver. The name is fetched when a FontRef is built from a key and then stored, while font and
 * texture are looked up on each call. A resolver installed later therefore affects those lookups
 * but not names already stored.
 */
#include "graph/FontRef.h"

#include <algorithm>
#include <mutex>

namespace ql {

namespace {

std::mutex& resolverMutex() {
    static std::mutex mutex;
    return mutex;
}

FontRefResolver& resolverSlot() {
    static FontRefResolver resolver;
    return resolver;
}

// Returns a copy, so the callbacks run after the mutex is released and may themselves call
// setFontRefResolver without deadlock.
FontRefResolver currentResolver() {
    std::lock_guard<std::mutex> lock(resolverMutex());
    return resolverSlot();
}

std::string nameFromKey(const FontKey& key) {
    const FontRefResolver resolver = currentResolver();
    if (resolver.nameOf) return resolver.nameOf(key);
    // Without a text system the key's text is the name.
    const auto end = std::find(key.begin(), key.end(), uint8_t{0});
    return std::string(key.begin(), end);
}

} // namespace

const FontDescriptor& getDefaultFontDescriptor() {
    static const FontDescriptor descriptor{1, "Default", "Regular"};
    return descriptor;
}

void setFontRefResolver(FontRefResolver resolver) {
    std::lock_guard<std::mutex> lock(resolverMutex());
    resolverSlot() = std::move(resolver);
}

FontRef::FontRef() : descriptors_{getDefaultFontDescriptor()} {}

FontRef::FontRef(const FontKey& key) : descriptors_{getDefaultFontDescriptor()}, key_(key) {
    if (!isNull()) name_ = nameFromKey(key_);
}

FontRef FontRef::fromName(const std::string& name) {
    FontKey key{};
    // Longer names are cut, so two names sharing their first 16 bytes give equal keys; "Arial"
    // fills 5 bytes and leaves 11 zeros.
    std::copy_n(name.begin(), std::min(name.size(), key.size()), key.begin());
    return FontRef(key);
}

// If the resolver changed in between, the copy's name can differ from its source's; assignment
// carries the stored name over.
FontRef::FontRef(const FontRef& other) : FontRef(other.key_) {}

FontRef& FontRef::operator=(const FontRef& other) {
    if (this != &other) {
        descriptors_ = other.descriptors_;
        key_ = other.key_;
        name_ = other.name_;
    }
    return *this;
}

FontRef::~FontRef() = default;

bool FontRef::isNull() const {
    return std::all_of(key_.begin(), key_.end(), [](uint8_t b) { return b == 0; });
}

void* FontRef::font() const {
    if (isNull()) return nullptr;
    const FontRefResolver resolver = currentResolver();
    return resolver.fontOf ? resolver.fontOf(key_) : nullptr;
}

std::shared_ptr<GpuTexture> FontRef::atlasTexture() const {
    if (isNull()) return nullptr;
    const int32_t id = getDefaultFontDescriptor().id;
    const bool listed = std::any_of(descriptors_.begin(), descriptors_.end(),
                                    [id](const FontDescriptor& d) { return d.id == id; });
    const FontRefResolver resolver = currentResolver();
    // Checking fontOf first means atlasOf is only asked about keys that resolve to a font.
    if (!listed || !resolver.atlasOf || !resolver.fontOf || resolver.fontOf(key_) == nullptr) return nullptr;
    return resolver.atlasOf(key_, id);
}

} // namespace ql
