#include "json/JsonPatch.h"

#include <memory>
#include <string_view>
#include <vector>

#include "core/Log.h"
#include "json/JsonNode.h"
#include "json/JsonPatchTexts.h"
#include "json/JsonPath.h"

namespace ql {

namespace {

namespace pt = json_patch_texts;

void appendOperation(JsonArray& patch, const char* name, const String& path, const JsonNode* value) {
    JsonObject* operation = new JsonObject(value != nullptr ? 3 : 2);
    operation->add(pt::kOpKey, new JsonString(name));
    operation->add(pt::kPathKey, new JsonString(path));
    if (value != nullptr) {
        operation->add(pt::kValueKey, value->clone());
    }
    patch.add(operation);
}

void diffNodes(const JsonNode& from, const JsonNode& to, JsonArray& patch, const String& path) {
    if (from.isObject() && to.isObject()) {
        diffJsonObjects(*from.asObject(), *to.asObject(), patch, path);
    } else if (from.isArray() && to.isArray()) {
        diffJsonArrays(*from.asArray(), *to.asArray(), patch, path);
    } else if (!from.equals(&to)) {
        appendOperation(patch, pt::kReplace, path, &to);
    }
}

// True when node is root or lies anywhere below it.
bool isInside(const JsonNode* root, const JsonNode* node) {
    std::vector<const JsonNode*> pending{root};
    while (!pending.empty()) {
        const JsonNode* current = pending.back();
        pending.pop_back();
        if (current == node) {
            return true;
        }
        if (const JsonObject* object = current->asObject()) {
            for (int i = 0; i < object->size(); ++i) {
                pending.push_back(object->childAt(i));
            }
        } else if (const JsonArray* array = current->asArray()) {
            for (int i = 0; i < array->size(); ++i) {
                pending.push_back(array->get(i));
            }
        }
    }
    return false;
}

// The text of a string member; a missing operation, a missing member or one of another kind (reported by
// the lookup) reads as the empty String.
const String& stringMember(const JsonObject* operation, const char* key) {
    static const String empty;
    return operation != nullptr ? operation->getStringRef(key) : empty;
}

bool isNamed(const String& name, const char* text) { return name.view() == std::string_view(text); }

class PatchApplier {
public:
    explicit PatchApplier(JsonNode* document) : document_(document) {}

    const char* failure() const { return failure_; }

    // One operation; a name that matches none of the six does nothing.
    bool apply(const JsonObject* operation) {
        const String& name = stringMember(operation, pt::kOpKey);
        const String& path = stringMember(operation, pt::kPathKey);
        const JsonNode* value = operation != nullptr ? operation->find(pt::kValueKey) : nullptr;
        String key;
        JsonNode* parent = jsonPathParent(document_, path.view(), key);
        if (parent == nullptr) {
            return fail(pt::kNoParent);
        }
        if (isNamed(name, pt::kAdd)) {
            if (value == nullptr) {
                return fail(pt::kMissingValue);
            }
            std::unique_ptr<JsonNode> node(value->clone());
            return put(parent, key, node);
        }
        if (isNamed(name, pt::kRemove)) {
            return remove(parent, key);
        }
        if (isNamed(name, pt::kReplace)) {
            return replace(parent, key, value);
        }
        if (isNamed(name, pt::kCopy) || isNamed(name, pt::kMove)) {
            String sourceKey;
            JsonNode* sourceParent = jsonPathParent(document_, stringMember(operation, pt::kFromKey).view(), sourceKey);
            JsonNode* source = jsonPathStep(sourceParent, sourceKey.view());
            if (source == nullptr) {
                return fail(pt::kNoSource);
            }
            if (isNamed(name, pt::kCopy)) {
                std::unique_ptr<JsonNode> node(source->clone());
                return put(parent, key, node);
            }
            return move(*sourceParent, sourceKey, *source, parent, key);
        }
        if (isNamed(name, pt::kTest)) {
            const JsonNode* target = jsonPathStep(parent, key.view());
            if (target == nullptr) {
                return fail(pt::kNoTarget);
            }
            if (value == nullptr) {
                return fail(pt::kMissingValue);
            }
            return value->equals(target) || fail(pt::kTestFailed);
        }
        return true;
    }

    bool fail(const char* reason) {
        failure_ = reason;
        return false;
    }

private:
    // Puts the node under key into the parent: a new member of an object (after any member of the same
    // key, which stays), an element of an array inserted at the key's index. A parent of another kind
    // takes nothing and the node is dropped.
    bool put(JsonNode* parent, const String& key, std::unique_ptr<JsonNode>& node) {
        if (JsonObject* object = parent->asObject()) {
            object->add(key, node.release());
            return true;
        }
        if (JsonArray* array = parent->asArray()) {
            const int index = jsonPathIndex(key.view());
            if (index < 0 || index > array->size()) {
                return fail(pt::kBadIndex);
            }
            array->insertAt(index, node.release());
        }
        return true;
    }

    bool remove(JsonNode* parent, const String& key) {
        if (jsonPathStep(parent, key.view()) == nullptr) {
            return fail(pt::kNoTarget);
        }
        if (JsonObject* object = parent->asObject()) {
            delete object->remove(key);
        } else {
            delete parent->asArray()->removeAt(jsonPathIndex(key.view()));
        }
        return true;
    }

    bool replace(JsonNode* parent, const String& key, const JsonNode* value) {
        if (jsonPathStep(parent, key.view()) == nullptr) {
            return fail(pt::kNoTarget);
        }
        if (value == nullptr) {
            return fail(pt::kMissingValue);
        }
        if (JsonObject* object = parent->asObject()) {
            delete object->remove(key);
            object->add(key, value->clone());
        } else {
            JsonArray* array = parent->asArray();
            const int index = jsonPathIndex(key.view());
            delete array->removeAt(index);
            array->insertAt(index, value->clone());
        }
        return true;
    }

    // The target parent was resolved before the source is taken out. A target inside the source would
    // make the node its own descendant: refused, the document unchanged. Once taken out the node belongs to
    // the operation: when the target does not take it, it is destroyed.
    bool move(JsonNode& sourceParent, const String& sourceKey, JsonNode& source, JsonNode* parent, const String& key) {
        if (isInside(&source, parent)) {
            return fail(pt::kMoveIntoItself);
        }
        std::unique_ptr<JsonNode> node;
        if (JsonObject* object = sourceParent.asObject()) {
            node.reset(object->remove(sourceKey));
        } else {
            node.reset(sourceParent.asArray()->removeAt(jsonPathIndex(sourceKey.view())));
        }
        return put(parent, key, node);
    }

    JsonNode* document_;
    const char* failure_ = nullptr;
};

} // namespace

void diffJsonObjects(const JsonObject& from, const JsonObject& to, JsonArray& patch, const String& path) {
    for (int i = 0; i < from.size(); ++i) {
        const String& key = from.keyAt(i);
        if (from.indexOf(key) != i) {
            continue;
        }
        const String childPath = jsonChildPath(path, key.view());
        const JsonNode* target = to.find(key);
        if (target == nullptr) {
            appendOperation(patch, pt::kRemove, childPath, nullptr);
        } else {
            diffNodes(*from.childAt(i), *target, patch, childPath);
        }
    }
    for (int i = 0; i < to.size(); ++i) {
        const String& key = to.keyAt(i);
        if (to.indexOf(key) == i && !from.has(key)) {
            appendOperation(patch, pt::kAdd, jsonChildPath(path, key.view()), to.childAt(i));
        }
    }
}

void diffJsonArrays(const JsonArray& from, const JsonArray& to, JsonArray& patch, const String& path) {
    const int common = from.size() < to.size() ? from.size() : to.size();
    for (int i = 0; i < common; ++i) {
        diffNodes(*from.get(i), *to.get(i), patch, jsonChildPath(path, i));
    }
    // Highest index first, so that each removal leaves the indices of the next ones in place.
    for (int i = from.size() - 1; i >= to.size(); --i) {
        appendOperation(patch, pt::kRemove, jsonChildPath(path, i), nullptr);
    }
    for (int i = from.size(); i < to.size(); ++i) {
        appendOperation(patch, pt::kAdd, jsonChildPath(path, i), to.get(i));
    }
}

JsonArray* makeJsonPatch(const JsonObject& from, const JsonObject& to) {
    JsonArray* patch = new JsonArray();
    diffJsonObjects(from, to, *patch, String());
    return patch;
}

bool applyJsonPatch(JsonNode* document, const JsonArray* patch) {
    if (patch == nullptr) {
        return true;
    }
    PatchApplier applier(document);
    for (int i = 0; i < patch->size(); ++i) {
        // An element that is not an object (reported by the lookup) is an operation without members.
        const JsonObject* operation = patch->getObject(i, true);
        if (!applier.apply(operation)) {
            reportError(String::format(pt::kOperationFailed, i, stringMember(operation, pt::kOpKey).c_str(),
                                       applier.failure())
                            .c_str(),
                        false);
            return false;
        }
    }
    return true;
}

} // namespace ql
