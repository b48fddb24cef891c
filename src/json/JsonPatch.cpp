#include "json/JsonPatch.h"

#include <memory>
#include <string>
#include <string_view>

#include "core/Log.h"
#include "core/StringBuilder.h"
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

// Where a node was taken from, so that it can be put back.
struct TakenFrom {
    JsonObject* object = nullptr;
    JsonArray* array = nullptr;
    String key;
    int index = -1;
};

class PatchApplier {
public:
    explicit PatchApplier(JsonNode* document) : document_(document) {}

    const char* failure() const { return failure_; }

    bool add(const String& path, const JsonNode* value) {
        std::unique_ptr<JsonNode> node(value->clone());
        return put(path, node);
    }

    bool remove(const String& path) {
        TakenFrom where;
        std::unique_ptr<JsonNode> node(take(path, where));
        return node != nullptr;
    }

    bool replace(const String& path, const JsonNode* value) {
        if (path.isEmpty()) {
            return replaceDocument(*value);
        }
        String key;
        JsonNode* parent = jsonPathParent(document_, path, key);
        if (parent == nullptr) {
            return fail(pt::kNoParent);
        }
        if (JsonObject* object = parent->asObject()) {
            if (object->indexOf(key) < 0) {
                return fail(pt::kNoTarget);
            }
            delete object->remove(key);
            object->add(key, value->clone());
            return true;
        }
        if (JsonArray* array = parent->asArray()) {
            const int index = jsonPathIndex(key.view());
            if (index < 0 || index >= array->size()) {
                return fail(pt::kBadIndex);
            }
            delete array->removeAt(index);
            array->insertAt(index, value->clone());
            return true;
        }
        return fail(pt::kParentNotContainer);
    }

    bool copy(const String& from, const String& path) {
        const JsonNode* source = jsonPathLookup(document_, from);
        if (source == nullptr) {
            return fail(pt::kNoSource);
        }
        std::unique_ptr<JsonNode> node(source->clone());
        return put(path, node);
    }

    bool move(const String& from, const String& path) {
        if (from == path) {
            return jsonPathLookup(document_, from) != nullptr || fail(pt::kNoSource);
        }
        if (from.isEmpty()) {
            return fail(pt::kRootRemove);
        }
        if (isJsonPathInside(path, from)) {
            return fail(pt::kMoveIntoItself);
        }
        TakenFrom where;
        std::unique_ptr<JsonNode> node(take(from, where));
        if (node == nullptr) {
            return fail(pt::kNoSource);
        }
        if (put(path, node)) {
            return true;
        }
        // The target did not take it: the node goes back where it was.
        if (where.object != nullptr) {
            where.object->add(where.key, node.release());
        } else if (where.array != nullptr) {
            where.array->insertAt(where.index, node.release());
        }
        return false;
    }

    bool test(const String& path, const JsonNode* value) {
        const JsonNode* target = jsonPathLookup(document_, path);
        if (target == nullptr) {
            return fail(pt::kNoTarget);
        }
        return value->equivalent(target) || fail(pt::kTestFailed);
    }

    bool fail(const char* reason) {
        failure_ = reason;
        return false;
    }

private:
    // Puts the node at the path: released into the document on success, left with the caller otherwise.
    bool put(const String& path, std::unique_ptr<JsonNode>& node) {
        if (path.isEmpty()) {
            return replaceDocument(*node);
        }
        String key;
        JsonNode* parent = jsonPathParent(document_, path, key);
        if (parent == nullptr) {
            return fail(pt::kNoParent);
        }
        if (JsonObject* object = parent->asObject()) {
            delete object->remove(key);
            object->add(key, node.release());
            return true;
        }
        if (JsonArray* array = parent->asArray()) {
            const int index = key.view() == pt::kAppendSegment ? array->size() : jsonPathIndex(key.view());
            if (index < 0 || index > array->size()) {
                return fail(pt::kBadIndex);
            }
            array->insertAt(index, node.release());
            return true;
        }
        return fail(pt::kParentNotContainer);
    }

    // Takes the node at the path out of its parent (the caller owns it); null after a failure.
    JsonNode* take(const String& path, TakenFrom& where) {
        if (path.isEmpty()) {
            fail(pt::kRootRemove);
            return nullptr;
        }
        String key;
        JsonNode* parent = jsonPathParent(document_, path, key);
        if (parent == nullptr) {
            fail(pt::kNoParent);
            return nullptr;
        }
        if (JsonObject* object = parent->asObject()) {
            JsonNode* node = object->remove(key);
            if (node == nullptr) {
                fail(pt::kNoTarget);
                return nullptr;
            }
            where.object = object;
            where.key = std::move(key);
            return node;
        }
        if (JsonArray* array = parent->asArray()) {
            const int index = jsonPathIndex(key.view());
            if (index < 0 || index >= array->size()) {
                fail(pt::kBadIndex);
                return nullptr;
            }
            where.array = array;
            where.index = index;
            return array->removeAt(index);
        }
        fail(pt::kParentNotContainer);
        return nullptr;
    }

    // The document itself stays (its owner holds it); it takes the contents of a value of its kind.
    bool replaceDocument(const JsonNode& value) {
        if (document_->isObject() && value.isObject()) {
            JsonObject* document = document_->asObject();
            const JsonObject* source = value.asObject();
            if (source == document) {
                return true;
            }
            document->clear();
            for (int i = 0; i < source->size(); ++i) {
                document->add(source->keyAt(i), source->childAt(i)->clone());
            }
            return true;
        }
        if (document_->isArray() && value.isArray()) {
            JsonArray* document = document_->asArray();
            const JsonArray* source = value.asArray();
            if (source == document) {
                return true;
            }
            document->clear();
            document->reserve(source->size());
            for (int i = 0; i < source->size(); ++i) {
                document->add(source->get(i)->clone());
            }
            return true;
        }
        return fail(pt::kRootKind);
    }

    JsonNode* document_;
    const char* failure_ = nullptr;
};

// The text of a string member, or null when it is absent or not a string.
const String* stringMember(const JsonObject& operation, const char* key) {
    const JsonString* member = operation.getString(key);
    return member != nullptr ? member->getValue() : nullptr;
}

bool isNamed(const String& name, const char* text) { return name.view() == std::string_view(text); }

bool applyOperation(PatchApplier& applier, const JsonObject& operation, const String& name) {
    const String* path = stringMember(operation, pt::kPathKey);
    if (path == nullptr) {
        return applier.fail(pt::kMissingPath);
    }
    const JsonNode* value = operation.find(pt::kValueKey);
    const bool needsValue = isNamed(name, pt::kAdd) || isNamed(name, pt::kReplace) || isNamed(name, pt::kTest);
    if (needsValue && value == nullptr) {
        return applier.fail(pt::kMissingValue);
    }
    if (isNamed(name, pt::kAdd)) {
        return applier.add(*path, value);
    }
    if (isNamed(name, pt::kRemove)) {
        return applier.remove(*path);
    }
    if (isNamed(name, pt::kReplace)) {
        return applier.replace(*path, value);
    }
    if (isNamed(name, pt::kTest)) {
        return applier.test(*path, value);
    }
    const bool needsFrom = isNamed(name, pt::kCopy) || isNamed(name, pt::kMove);
    if (!needsFrom) {
        return applier.fail(pt::kUnknownOp);
    }
    const String* from = stringMember(operation, pt::kFromKey);
    if (from == nullptr) {
        return applier.fail(pt::kMissingFrom);
    }
    return isNamed(name, pt::kCopy) ? applier.copy(*from, *path) : applier.move(*from, *path);
}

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
    if (patch == nullptr || patch->isEmpty()) {
        return true;
    }
    PatchApplier applier(document);
    for (int i = 0; i < patch->size(); ++i) {
        const JsonObject* operation = patch->getObject(i);
        const String* name = operation != nullptr ? stringMember(*operation, pt::kOpKey) : nullptr;
        bool ok;
        if (document == nullptr) {
            ok = applier.fail(pt::kNoDocument);
        } else if (operation == nullptr) {
            ok = applier.fail(pt::kNotAnObject);
        } else if (name == nullptr) {
            ok = applier.fail(pt::kMissingOp);
        } else {
            ok = applyOperation(applier, *operation, *name);
        }
        if (!ok) {
            reportError(String::format(pt::kOperationFailed, i, name != nullptr ? name->c_str() : "?", applier.failure())
                            .c_str(),
                        false);
            return false;
        }
    }
    return true;
}

} // namespace ql
