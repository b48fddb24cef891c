/*
 * Asks two factories which loader they make for a set of names, then loads a texture pair,
 * inspects its payload and unloads it again. The number of textures listed under the pair's name
 * is printed before and after the unload, which shows whether they left with the registry's entry.
 */
#include "main/HomeTourResourceLoaders.h"

#include <memory>
#include <string>

#include "data/ResourceEntry.h"
#include "data/ResourceFactory.h"
#include "data/ResourceRegistry.h"
#include "main/HomeTourLine.h"
#include "ui/TextureResources.h"

namespace {

// The names vary in extension, letter case, a "+mask" suffix, a missing extension and a trailing
// query, so the printed kinds show how each factory reads them.
constexpr const char* kHomeTourLoaderNames[] = {"textures/hero.texpair", "textures/HERO.PNG", "main.json",
                                                "textures/hero.png+mask", "texts/readme", "main.json?v=2"};
constexpr const char* kHomeTourTexturePair = "textures/hero.texpair";

// "kind N", or "no loader" when the factory made none.
std::string homeTourKindOf(const std::shared_ptr<ql::ResourceEntry>& entry) {
    return entry != nullptr ? "kind " + std::to_string(entry->resourceKind()) : std::string("no loader");
}

// No registry gives 0, the same as a name with nothing listed.
size_t homeTourListedUnder(const char* name) {
    const ql::LoadedTextureRegistry* registry = ql::loadedTextureRegistry();
    return registry != nullptr ? registry->find(ql::String(name)).size() : 0;
}

} // namespace

void runHomeTourResourceLoaders(double seconds) {
    for (const char* name : kHomeTourLoaderNames) {
        const ql::ResourcePathRecord record{std::string(name)};
        printHomeTourLine(seconds, "resource loader %s: %s, plain factory %s", name,
                          homeTourKindOf(ql::ResourceFactory::instance().createEntry(record)).c_str(),
                          homeTourKindOf(ql::PlainResourceFactory::createEntry(record)).c_str());
    }
    // The payload is looked at right below, so the load has to finish first.
    if (!ql::loadNowAndWait(kHomeTourTexturePair)) {
        printHomeTourLine(seconds, "texture pair %s: not loaded", kHomeTourTexturePair);
        return;
    }
    {
        const ql::ResourceEntry* entry = ql::ResourceRegistry::instance().loadedEntry(kHomeTourTexturePair);
        // This shared pointer keeps the payload alive by itself. The enclosing block ends before
        // the unload so that it is released by then; held any longer, it would keep the textures
        // from going with the entry.
        const std::shared_ptr<ql::ResourcePayload> payload = entry != nullptr ? entry->payload() : nullptr;
        // A null payload and one of another class both give null here, so one test covers both.
        const auto* pair = dynamic_cast<const ql::TexturePairPayload*>(payload.get());
        if (pair == nullptr || pair->first() == nullptr) {
            printHomeTourLine(seconds, "texture pair %s: no pair payload", kHomeTourTexturePair);
            return;
        }
        printHomeTourLine(seconds, "texture pair %s: kind %d, first %dx%d, second %s, %zu listed",
                          kHomeTourTexturePair, payload->payloadKind(), pair->first()->width, pair->first()->height,
                          pair->second() != nullptr ? "loaded" : "none", homeTourListedUnder(kHomeTourTexturePair));
    }
    // The payload goes with the registry's entry: its textures leave the list.
    ql::unloadResource(kHomeTourTexturePair);
    printHomeTourLine(seconds, "texture pair %s unloaded: %zu listed", kHomeTourTexturePair,
                      homeTourListedUnder(kHomeTourTexturePair));
}
