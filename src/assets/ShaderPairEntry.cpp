/*
 * Makes shader pairs available as registry resources. Registration ties the path suffix to a maker
 * of entries, an entry builds its pair with the current render device when its payload is loaded,
 * and loadedShaderPair fetches the finished pair by path.
 */
#include "assets/ShaderPairEntry.h"

#include "data/ResourceFactory.h"
#include "data/ResourceRegistry.h"
#include "render/device/ql3dContext.h"

namespace ql {

namespace {

std::shared_ptr<ResourceEntry> makeShaderPairEntry(const ResourcePathRecord& record) {
    return std::make_shared<ShaderPairEntry>(record.path, record.flags);
}

} // namespace

void ShaderPairEntry::splitPath(const std::string& entryPath, std::string& resourcePath, std::string& name) {
    const size_t query = entryPath.find(ResourceFactory::kQuerySeparator);
    // Without a separator, find gives npos and substr takes the whole path.
    name = entryPath.substr(0, query);
    resourcePath = name;
    if (query == std::string::npos || query + 1 == entryPath.size()) {
        return;
    }
    const std::string list = entryPath.substr(query + 1);
    // The early return above guarantees a non-empty list, which front() needs. A list that already
    // begins with the define separator does not get a second one.
    if (list.front() != kShaderDefineSeparator) {
        resourcePath += kShaderDefineSeparator;
    }
    resourcePath += list;
}

std::shared_ptr<ResourcePayload> ShaderPairEntry::loadPayload(String& failure) {
    const std::shared_ptr<ql3dContext> device = currentDevice();
    if (device == nullptr) {
        failure = String::format("shader pair %s: no render device to build it with", path().c_str());
        return nullptr;
    }
    std::string resourcePath;
    std::string name;
    splitPath(path(), resourcePath, name);
    ShaderPairResource resource;
    resource.load(resourcePath, name, *device);
    return std::make_shared<ShaderPairPayload>(resource.pair());
}

void registerShaderPairKind() {
    ResourceFactory& factory = ResourceFactory::instance();
    // Clearing the suffix first lets this function be called again.
    factory.unregisterKind(kShaderPairSuffix);
    factory.registerKind(kShaderPairSuffix, &makeShaderPairEntry);
}

std::shared_ptr<LoadedShaderPair> loadedShaderPair(const std::string& path) {
    const std::shared_ptr<ResourcePayload> payload = ResourceRegistry::instance().getPayload(path);
    // The kind has to be compared before the static_cast, which checks nothing itself.
    if (payload == nullptr || payload->payloadKind() != kShaderPairPayloadKind) {
        return nullptr;
    }
    return static_cast<ShaderPairPayload*>(payload.get())->pair();
}

} // namespace ql
