/*
 * Turns resource names into texture payloads and keeps a searchable list of the live ones.
 * registerTextureResourceKinds ties name suffixes to creators, and the entries they make fill a
 * TextureSlot in loadPayload and wrap it in a payload. That payload owns the slot and keeps it
 * listed in the installed registry until it dies or hands the slot over. Layered and recoloured
 * names are parsed into a base and masks, which are combined in memory before the texture is
 * created. The default filter mode, the installed registry and the layer base directory are
 * process-wide, so they sit in atomics or behind a mutex.
 */
#include "ui/TextureResources.h"

#include "core/Task.h"

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "core/Log.h"
#include "files/StandardDirectories.h"
#include "render/ImagePixels.h"
#include "render/device/GpuResource.h"

namespace ql {

namespace {

// Atomic because texture loads may read it on a worker thread. It is read when a texture loads, so
// a change affects later loads and leaves existing textures alone.
std::atomic<int> gDefaultFilterMode{1};

std::mutex& layerBaseMutex() {
    static std::mutex mutex;
    return mutex;
}

// Hold layerBaseMutex() for as long as the returned reference is used. Being a function-local
// static, the string is built on first use and does not depend on the initialization order of
// other files.
String& layerBase() {
    static String base;
    return base;
}

constexpr const char* kTextureSuffixes[] = {".png", ".jpg", ".jpeg", ".ktx", ".ktx2", ".pvr"};
constexpr const char* kLayeredSuffix = ".layered";
constexpr const char* kRecolorSuffix = ".recolor";
constexpr const char* kDataSuffix = ".bin";
constexpr const char* kTexturePairSuffix = ".texpair";
std::atomic<LoadedTextureRegistry*> gLoadedTextureRegistry{nullptr};

// The creator fixes the meaning of the record's option slots: 0 wrap, 1 filter, 2 conversion to 16
// bits, 3 premultiplication. makeSuffixedTextureEntry must keep the same order.
std::shared_ptr<ResourceEntry> makeTextureEntry(const ResourcePathRecord& record) {
    TextureLoadOptions options;
    options.wrapMode = record.options[0];
    options.filterMode = record.options[1];
    options.convertTo16Bit = record.options[2];
    options.premultiply = record.options[3];
    return std::make_shared<TextureResource>(record.path, record.flags, options);
}

std::shared_ptr<ResourceEntry> makeSuffixedTextureEntry(const ResourcePathRecord& record) {
    TextureLoadOptions options;
    options.wrapMode = record.options[0];
    options.filterMode = record.options[1];
    options.convertTo16Bit = record.options[2];
    options.premultiply = record.options[3];
    return std::make_shared<SuffixedTextureResource>(record.path, record.flags, options);
}

// For kinds that take no load options; the record's options are ignored.
template <class T>
std::shared_ptr<ResourceEntry> makePlainEntry(const ResourcePathRecord& record) {
    return std::make_shared<T>(record.path, record.flags);
}

bool endsWith(std::string_view text, std::string_view suffix) {
    // The size test comes first because the subtraction would wrap round for a text shorter than
    // the suffix.
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Accepts a number only when it uses up the whole text: "0.5" passes, "0.5x" does not. NaN fails
// the comparison with itself, and the limits of plus and minus 1e6 also shut out infinities. `out`
// is written on success only.
bool parseAmount(const std::string& text, float& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    const float value = std::strtof(text.c_str(), &end);
    if (end == nullptr || *end != 0 || !(value == value) || value > 1e6f || value < -1e6f) return false;
    out = value;
    return true;
}

// A read failure is reported only as an image with empty pixels, so callers test `pixels.empty()`
// and word their own message. The file bytes may be handed to the background release only after
// decodeImage has read them.
DecodedImage decodeFile(const String& path, int channels) {
    MappedBuffer bytes;
    String failure;
    if (!readResourceFile(std::string(path.view()), bytes, failure)) {
        return DecodedImage();
    }
    DecodedImage image = decodeImage(bytes.data(), bytes.length(), channels);
    releaseInBackground(std::make_unique<MappedBuffer>(std::move(bytes))); // the file data goes on the pool
    return image;
}

// A private, writable copy of decoded pixels (the decoder's views may be shared).
MappedBuffer writableCopy(const MappedBuffer& pixels) {
    MappedBuffer copy = MappedBuffer::createAnonymous(pixels.length());
    // A failed allocation is passed on as a buffer with null data, which callers must check before
    // writing to it.
    if (copy.data() != nullptr) std::memcpy(copy.data(), pixels.data(), pixels.length());
    return copy;
}

// Shared by both masked image kinds. A bad name, an undecodable base or a failed allocation ends
// the load with a message, while a mask that cannot be used only loses its own layer.
std::shared_ptr<ResourcePayload> loadMaskedImage(const std::string& name, bool layered, String& failure) {
    String base;
    std::vector<MaskLayer> layers;
    if (!parseRecolorImageName(String(name.c_str()), base, layers)) {
        failure = String::format("image resource: malformed layered image name %s", name.c_str());
        return nullptr;
    }
    DecodedImage image = decodeFile(base, 0);
    if (image.pixels.empty()) {
        failure = String::format("image resource: cannot decode %s", base.c_str());
        return nullptr;
    }
    MappedBuffer pixels = writableCopy(image.pixels);
    if (pixels.data() == nullptr) {
        failure = String("image resource: out of memory");
        return nullptr;
    }
    // The one flag drives two behaviours: ".layered" names resolve mask paths against the base
    // directory and halve double-size masks, ".recolor" names do neither.
    applyMaskLayers(pixels.data(), image.width, image.height, image.channels, layers, layered, layered);
    auto slot = std::make_unique<TextureSlot>();
    // The name must be set before the payload is built, since its constructor lists the slot under
    // it. The whole name is used, so two recolourings of one base stay distinct in the registry.
    slot->name = String(name.c_str());
    slot->createFromPixels(static_cast<int>(image.width), static_cast<int>(image.height), image.channels, pixels, 1, 3);
    return std::make_shared<TexturePayload>(std::move(slot), ResourceLoaderKind::kImageLayers);
}

} // namespace

TexturePayload::TexturePayload(std::unique_ptr<TextureSlot> slot, int kind) : slot_(std::move(slot)), kind_(kind) {
    // The registry pointer is loaded once, so the null test and the call use the same one. A
    // payload built while no registry is installed stays unlisted, even if one is installed later.
    if (LoadedTextureRegistry* registry = loadedTextureRegistry(); registry != nullptr && slot_ != nullptr) {
        registry->add(slot_.get(), slot_->name);
    }
}

TexturePayload::~TexturePayload() {
    if (slot_ != nullptr) {
        // Unlisting comes before destroy(), otherwise a search by name could return a slot already
        // torn down.
        if (LoadedTextureRegistry* registry = loadedTextureRegistry()) {
            registry->remove(slot_.get());
        }
        slot_->destroy();
    }
}

std::unique_ptr<TextureSlot> TexturePayload::releaseSlot() {
    if (LoadedTextureRegistry* registry = loadedTextureRegistry(); registry != nullptr && slot_ != nullptr) {
        registry->remove(slot_.get());
    }
    // The move leaves slot_ null, so the destructor neither unlists nor destroys what the new
    // owner now holds.
    return std::move(slot_);
}

LoadedTextureRegistry::~LoadedTextureRegistry() {
    LoadedTextureRegistry* self = this;
    // Clears the install only if it still points at this object, so destroying an older registry
    // leaves a newer one in place.
    gLoadedTextureRegistry.compare_exchange_strong(self, nullptr);
}

void LoadedTextureRegistry::add(TextureSlot* texture, const String& name) {
    if (texture == nullptr) return;
    std::lock_guard<std::mutex> lock(mutex_);
    // Duplicates are kept: adding the same texture twice under one name makes find() return it
    // twice, and one remove() drops both.
    textures_.emplace_back(texture, name);
}

bool LoadedTextureRegistry::remove(const TextureSlot* texture) {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::erase_if(textures_, [&](const auto& listed) { return listed.first == texture; }) != 0;
}

// The lock covers the list, not the textures. The pointers returned own nothing and are good only
// as long as the payload holding each slot lives.
std::vector<TextureSlot*> LoadedTextureRegistry::find(const String& name) const {
    std::vector<TextureSlot*> found;
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& listed : textures_) {
        if (listed.second == name) found.push_back(listed.first);
    }
    return found;
}

size_t LoadedTextureRegistry::count() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return textures_.size();
}

void installLoadedTextureRegistry(LoadedTextureRegistry* registry) { gLoadedTextureRegistry.store(registry); }
LoadedTextureRegistry* loadedTextureRegistry() { return gLoadedTextureRegistry.load(); }

TexturePairPayload::TexturePairPayload(const String& name, std::unique_ptr<TextureSlot> first,
                                       std::unique_ptr<TextureSlot> second)
    : name_(name), first_(std::move(first)), second_(std::move(second)) {
    if (LoadedTextureRegistry* registry = loadedTextureRegistry()) {
        // An absent second texture needs no test here, because add() ignores null. As null is
        // never listed, the matching remove() in the destructor finds nothing.
        registry->add(first_.get(), name_);
        registry->add(second_.get(), name_);
    }
}

TexturePairPayload::~TexturePairPayload() {
    if (LoadedTextureRegistry* registry = loadedTextureRegistry()) {
        registry->remove(first_.get());
        registry->remove(second_.get());
    }
    for (TextureSlot* slot : {first_.get(), second_.get()}) {
        if (slot != nullptr) slot->destroy();
    }
}

bool TexturePairResource::parsePairText(const std::string& text, std::vector<String>& names, String& failure) {
    names.clear();
    size_t start = 0;
    // With no newline left, `end` becomes size() and `start` size() + 1, which ends the loop.
    // "a.png\n\n b.png" is read as ranges 0 to 5, 6 to 6 and 7 to 13; the middle one is blank and
    // skipped, giving two names.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        size_t first = start;
        size_t last = end;
        while (first < last && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
        while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1]))) --last;
        if (last > first) {
            // Tested before the push, so `names` never exceeds two entries, which is what lets
            // loadPayload index its two slots by it.
            if (names.size() == 2) {
                failure = String("a texture pair names more than two textures");
                return false;
            }
            names.push_back(String(text.substr(first, last - first).c_str()));
        }
        start = end + 1;
    }
    if (names.empty()) {
        failure = String("a texture pair names no texture");
        return false;
    }
    return true;
}

std::shared_ptr<ResourcePayload> TexturePairResource::loadPayload(String& failure) {
    MappedBuffer bytes;
    if (!readResourceFile(path(), bytes, failure)) {
        return nullptr;
    }
    std::vector<String> names;
    const std::string text = bytes.data() != nullptr ? std::string(reinterpret_cast<const char*>(bytes.data()), bytes.length())
                                                     : std::string();
    if (!parsePairText(text, names, failure)) {
        failure = String::format("%s: %s", path().c_str(), failure.c_str());
        return nullptr;
    }
    std::unique_ptr<TextureSlot> slots[2];
    for (size_t i = 0; i < names.size(); ++i) {
        // loadContents never returns null, so the result is used unchecked. A named file that does
        // not open therefore does not fail the pair. releaseSlot() also drops the listing under
        // the texture's own name, and the pair payload then lists both slots under the pair file's
        // path.
        std::shared_ptr<TexturePayload> loaded = TextureResource::loadContents(names[i], {});
        slots[i] = loaded->releaseSlot();
    }
    return std::make_shared<TexturePairPayload>(String(path().c_str()), std::move(slots[0]), std::move(slots[1]));
}

void setDefaultTextureFilterMode(int mode) { gDefaultFilterMode.store(mode); }
int defaultTextureFilterMode() { return gDefaultFilterMode.load(); }

// Markers in the name win over the options passed in. They are looked for as substrings of
// everything after the first '#', and that part is cut off before the file is opened.
std::shared_ptr<TexturePayload> TextureResource::loadContents(const String& name, TextureLoadOptions options) {
    std::string path(name.view());
    const size_t hash = path.find('#');
    if (hash != std::string::npos) {
        const std::string markers = path.substr(hash);
        using namespace texture_options;
        if (markers.find(kRepeat) != std::string::npos) options.wrapMode = 0;
        // The order of these tests matters: "mip-linear" contains "linear" and "mip-nearest"
        // contains "nearest", so the longer markers must be tried first or mipmapped modes would
        // be taken for plain ones.
        if (markers.find(kTrilinear) != std::string::npos) options.filterMode = 3;
        else if (markers.find(kMipNearest) != std::string::npos) options.filterMode = 2;
        else if (markers.find(kLinear) != std::string::npos) options.filterMode = 1;
        else if (markers.find(kNearest) != std::string::npos) options.filterMode = 0;
        if (markers.find(kPremultiplied) != std::string::npos) options.premultiply = 1;
        path.erase(hash);
    }
    auto slot = std::make_unique<TextureSlot>();
    slot->reset();
    // Only 1 turns a request on; the unset value -1 counts as off here, whereas for wrap and
    // filter it picks a default below.
    slot->loader.premultiplyAlpha = options.premultiply == 1;
    slot->loader.convertTo16Bit = options.convertTo16Bit == 1;
    const int wrap = options.wrapMode == -1 ? 1 : options.wrapMode;
    const int filter = options.filterMode == -1 ? defaultTextureFilterMode() : options.filterMode;
    // A null result is only logged. The slot still goes into the payload, so the load as a whole
    // succeeds.
    if (slot->loadFromFile(String(path.c_str()), wrap, filter) == nullptr) {
        debugLog(String::format("texture resource: no texture for %s", path.c_str()));
    }
    return std::make_shared<TexturePayload>(std::move(slot));
}

std::shared_ptr<ResourcePayload> TextureResource::loadPayload(String& /*failure*/) {
    return loadContents(String(path().c_str()), options_);
}

std::string SuffixedTextureResource::fileName() const {
    // A name without the separator is returned whole, as find() then gives npos. Markers written
    // before the suffix survive the cut: "tiles.png#repeat+night" loads "tiles.png#repeat".
    return path().substr(0, path().find(ResourceFactory::kSuffixSeparator));
}

std::shared_ptr<ResourcePayload> SuffixedTextureResource::loadPayload(String& /*failure*/) {
    return loadContents(String(fileName().c_str()), options());
}

bool parseRecolorImageName(const String& name, String& basePath, std::vector<MaskLayer>& layers) {
    std::string text(name.view());
    // One ending at most is removed. It has to go before the split, or it would stick to the last
    // layer's amount and make that fail to parse.
    if (endsWith(text, kRecolorSuffix)) text.resize(text.size() - std::strlen(kRecolorSuffix));
    else if (endsWith(text, kLayeredSuffix)) text.resize(text.size() - std::strlen(kLayeredSuffix));
    layers.clear();
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t bar = text.find('|', start);
        parts.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    // Allows the base and up to 64 layers.
    if (parts.empty() || parts[0].empty() || parts.size() > 65) {
        return false;
    }
    basePath = String(parts[0].c_str());
    // On a false return, `layers` may already hold the layers before the malformed one, and
    // basePath is set, so callers must not use either.
    for (size_t i = 1; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        // Fields are taken from the right, so a mask path may itself contain colons. In
        // "mask.png:hue:300" the colons are at 12 and 8, giving path "mask.png", mode "hue" and
        // amount "300". The test for 0 keeps `second - 1` from wrapping. An empty part, as after a
        // trailing '|', has no colon and is refused.
        const size_t second = part.rfind(':');
        const size_t first = second == std::string::npos || second == 0 ? std::string::npos : part.rfind(':', second - 1);
        if (first == std::string::npos || first == 0) return false;
        const std::string mode = part.substr(first + 1, second - first - 1);
        MaskLayer layer;
        layer.path = String(part.substr(0, first).c_str());
        if (mode == "hue") layer.mode = 0;
        else if (mode == "value") layer.mode = 1;
        else if (mode == "sat") layer.mode = 2;
        else return false;
        if (!parseAmount(part.substr(second + 1), layer.amount)) return false;
        layers.push_back(layer);
    }
    return true;
}

void setLayerBaseDirectory(const String& directory) {
    std::lock_guard<std::mutex> lock(layerBaseMutex());
    layerBase() = directory;
}

String prefixWithBaseDirectory(const String& path) {
    // The lock is held through the join, because setLayerBaseDirectory may replace the string from
    // another thread.
    std::lock_guard<std::mutex> lock(layerBaseMutex());
    return layerBase().isEmpty() ? path : joinPath(layerBase(), path);
}

// Layers work on `pixels` in place and in list order, each one starting from the colours the
// previous one left. A skipped layer does not stop those after it.
int applyMaskLayers(uint8_t* pixels, uint32_t width, uint32_t height, int channels,
                    const std::vector<MaskLayer>& layers, bool resolveLayerPaths, bool halveWideMasks) {
    int applied = 0;
    // Widened before multiplying: 65536 x 65536 would wrap to 0 in 32 bits.
    const uint64_t count = static_cast<uint64_t>(width) * height;
    for (const MaskLayer& layer : layers) {
        const String path = resolveLayerPaths ? resolveDocumentsPath(prefixWithBaseDirectory(layer.path)) : layer.path;
        DecodedImage mask = decodeFile(path, 1);
        if (mask.pixels.empty()) {
            reportError(String::format("image mask %s cannot be decoded; layer skipped", path.c_str()));
            continue;
        }
        MappedBuffer bytes = mask.pixels;
        // The width must be exactly double because the mask's own width is the row step below. The
        // height may be larger, the extra rows going unread, but not smaller, or the last rows
        // would be read past the end.
        if (halveWideMasks && mask.width == 2 * width && mask.height >= 2 * height) {
            // Averaged down 2 x 2 to the base size.
            MappedBuffer reduced = MappedBuffer::createAnonymous(count);
            if (reduced.data() == nullptr) continue;
            const uint8_t* s = mask.pixels.data();
            const uint64_t w2 = static_cast<uint64_t>(mask.width);
            for (uint32_t y = 0; y < height; ++y) {
                const uint8_t* row = s + static_cast<uint64_t>(y) * 2 * w2;
                for (uint32_t x = 0; x < width; ++x) {
                    const uint8_t* p = row + static_cast<uint64_t>(x) * 2;
                    // Sums two neighbours in one mask row and the two beneath them, then divides
                    // by four, rounding down: 10, 11, 12 and 14 add up to 47 and give 11. The
                    // largest sum, 1020, gives 255, so the byte cannot overflow.
                    reduced.data()[static_cast<uint64_t>(y) * width + x] =
                        static_cast<uint8_t>((p[0] + p[1] + p[w2] + p[w2 + 1]) >> 2);
                }
            }
            bytes = reduced;
        }
        // Tested after the halving, on the buffer really used, so there is a mask byte for each
        // base pixel. Images with fewer than three channels have no RGB to adjust, so every layer
        // is refused for them.
        if (bytes.length() < count || channels < 3) {
            reportError(String::format("image mask %s does not match its image; layer skipped", path.c_str()));
            continue;
        }
        if (adjustHsvUnderMask(pixels, width, height, channels, bytes.data(), bytes.length(), layer.mode,
                               layer.amount)) {
            ++applied;
        }
    }
    return applied;
}

std::shared_ptr<ResourcePayload> LayeredImageResource::loadPayload(String& failure) {
    return loadMaskedImage(path(), true, failure);
}

std::shared_ptr<ResourcePayload> RecolorImageResource::loadPayload(String& failure) {
    return loadMaskedImage(path(), false, failure);
}

// The entry is appended last, so a failed read, decode or copy leaves the list as it was.
bool TextureList::addFromFile(const String& path) {
    DecodedImage image = decodeFile(path, 4);
    if (image.pixels.empty()) {
        return false;
    }
    MappedBuffer pixels = writableCopy(image.pixels);
    if (pixels.data() == nullptr) {
        return false;
    }
    // The decode asks for four channels whatever the file holds, so the file's own channel count
    // decides whether there is real alpha to multiply by.
    if (premultiply && image.fileChannels == 4) {
        premultiplyRgba8(pixels.data(), static_cast<uint64_t>(image.width) * image.height);
    }
    auto slot = std::make_unique<TextureSlot>();
    slot->loader.premultiplyAlpha = premultiply;
    slot->loader.convertTo16Bit = convertTo16Bit;
    slot->name = path;
    slot->createFromPixels(static_cast<int>(image.width), static_cast<int>(image.height), 4, pixels, 1, 1);
    Entry entry;
    entry.slot = std::move(slot);
    entry.path = path;
    entries.push_back(std::move(entry));
    return true;
}

// Each suffix is unregistered before it is registered, which lets this run again without meeting
// its own earlier rule. Texture files get two creators, the second for names with a '+' suffix;
// the other kinds have one.
void registerTextureResourceKinds() {
    ResourceFactory& factory = ResourceFactory::instance();
    ResourceKindRule texture;
    texture.creator = &makeTextureEntry;
    texture.suffixedCreator = &makeSuffixedTextureEntry;
    for (const char* suffix : kTextureSuffixes) {
        factory.unregisterKind(suffix);
        factory.registerKind(suffix, texture);
    }
    factory.unregisterKind(kLayeredSuffix);
    factory.registerKind(kLayeredSuffix, &makePlainEntry<LayeredImageResource>);
    factory.unregisterKind(kRecolorSuffix);
    factory.registerKind(kRecolorSuffix, &makePlainEntry<RecolorImageResource>);
    factory.unregisterKind(kDataSuffix);
    factory.registerKind(kDataSuffix, &makePlainEntry<DataFileResource>);
    factory.unregisterKind(kTexturePairSuffix);
    factory.registerKind(kTexturePairSuffix, &makePlainEntry<TexturePairResource>);
}

} // namespace ql
