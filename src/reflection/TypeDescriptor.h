#pragma once

#include <atomic>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/Array.h"
#include "core/Hash.h"
#include "core/String.h"
#include "reflection/ResourceNamePair.h"

// Descriptions of record types, field by field. Every record that takes part in reflection has one
// TypeDescriptor: its name and hash, its parent type, and an array of FieldDescriptors (one per described
// member: name, type code, byte offset, container kind, optional accessor and visit handler). Visitors walk
// a record through its descriptor (reflection/FieldWalker.h).
//
// Describing a type:
//
//     struct Monster : Creature {
//         int32_t level = 0;
//         std::vector<String> tags;
//         static const TypeDescriptor* getTypeDescriptor();
//         static void describeFields(FieldListBuilder<Monster>& fields);
//     };
//
//     const TypeDescriptor* Monster::getTypeDescriptor() { return describeType<Monster, Creature>("Monster"); }
//     void Monster::describeFields(FieldListBuilder<Monster>& fields) {
//         fields.add("level", &Monster::level).add("tags", &Monster::tags);
//         fields.add<FieldType::Vec3>("position", &Monster::position); // codes 7-10 and 15 are named
//     }
//
// The descriptor is built on the first call (each step once, under one-time guards), registered in the
// TypeRegistry, and stays valid until exit; afterwards it is read-only and may be read from any thread.
// The parent must be a non-virtual base; its fields are reached at the parent's offset inside the record.

namespace ql {

class FieldVisitor;
struct FieldDescriptor;
class TypeDescriptor;

// Value kinds of described fields (the sizes are those of the member in the record).
enum class FieldType : int32_t {
    Int = 1,              // int32
    Int64 = 2,            // 64-bit integer
    Float = 3,            // float
    String = 4,           // String
    StdString = 5,        // std::string
    Bool = 6,             // bool
    Vec2 = 7,             // two floats
    Vec3 = 8,             // three floats
    IntVec2 = 9,          // two int32
    IntVec3 = 10,         // three int32
    ResourceNamePair = 11, // ResourceNamePair
    Reserved = 12,        // never visited
    ResourcePath = 13,    // ResourcePath
    Record = 14,          // a nested described record (nestedType)
    Color = 15,           // packed colour, uint32
};

constexpr int32_t kFirstFieldType = 1;
constexpr int32_t kLastFieldType = 15;

// FieldDescriptor::flags.
constexpr int32_t kFieldIsArray = 1;     // an engine Array of values of the type code
constexpr int32_t kFieldIsVector = 2;    // a std::vector of values of the type code (tested before bit 0)
constexpr int32_t kFieldHasAccessor = 8; // reached through `accessor` (get and set), not through `offset`
constexpr int32_t kFieldIsPointer = 16;  // the member at `offset` holds a pointer to the value or container

// Value operations of one described type (shared by its descriptor).
class TypeOps {
public:
    virtual ~TypeOps();
    // Copies one value of the type onto another.
    virtual void assign(void* destination, const void* source) const = 0;
    // Allocates and default-constructs one value.
    virtual void* create() const = 0;
    // Destroys and frees a value made by create.
    virtual void destroy(void* value) const = 0;
    // One address per C++ value type: two ops with the same tag work on values of the same type, so a
    // value made by one may be handed to the other.
    virtual const void* valueTag() const = 0;
};

template <typename T>
inline constexpr char kTypeOpsValueTag = 0;

template <typename T>
class TypeOpsOf final : public TypeOps {
public:
    const void* valueTag() const override { return &kTypeOpsValueTag<T>; }
    void assign(void* destination, const void* source) const override {
        if (destination != source) {
            *static_cast<T*>(destination) = *static_cast<const T*>(source);
        }
    }
    void* create() const override { return new T(); }
    void destroy(void* value) const override { delete static_cast<T*>(value); }
};

// Get and set of a member reached through member functions.
class FieldAccessor {
public:
    virtual ~FieldAccessor();
    // Same as set.
    virtual void invoke(void* object, const void* value);
    // Type tags of the getter and setter callables (a static address per callable kind).
    virtual const void* getterTag() const = 0;
    virtual const void* setterTag() const = 0;
    // Address of the member's current value: the getter's result is kept in a slot inside the accessor
    // (valid until the next get). Not safe for concurrent use of one field.
    virtual void* get(void* object) = 0;
    // Calls the record's setter with the value at `value`.
    virtual void set(void* object, const void* value) = 0;
};

// The complete visit of one field (replaces the default visit by type code).
class FieldHandler {
public:
    virtual ~FieldHandler();
    virtual void visit(FieldVisitor& visitor, void* object, const FieldDescriptor& field) = 0;
};

// Type-erased operations on the container of a container field (std::vector or Array of the element type),
// made by the field builder from the member's real type.
class ContainerOps {
public:
    virtual ~ContainerOps();
    virtual int32_t size(const void* container) const = 0;
    // To n elements: fewer drops the last ones; more appends value-initialised elements (an Array reserves
    // exactly n first, its capacity growing only when smaller).
    virtual void resize(void* container, int32_t n) const = 0;
    // Appends one value-initialised element (geometric growth).
    virtual void appendDefault(void* container) const = 0;
    // Address of element i (no bounds test); null for the bit-packed vector of bools.
    virtual void* element(void* container, int32_t i) const = 0;
    // Element i of a bool container (also the bit-packed vector).
    virtual bool getBool(const void* container, int32_t i) const;
    virtual void setBool(void* container, int32_t i, bool value) const;
};

template <typename E>
class VectorOps final : public ContainerOps {
public:
    int32_t size(const void* container) const override {
        return static_cast<int32_t>(static_cast<const std::vector<E>*>(container)->size());
    }
    void resize(void* container, int32_t n) const override {
        static_cast<std::vector<E>*>(container)->resize(n > 0 ? static_cast<size_t>(n) : 0);
    }
    void appendDefault(void* container) const override { static_cast<std::vector<E>*>(container)->emplace_back(); }
    void* element(void* container, int32_t i) const override {
        if constexpr (std::is_same_v<E, bool>) {
            (void)container;
            (void)i;
            return nullptr;
        } else {
            return static_cast<std::vector<E>*>(container)->data() + i;
        }
    }
    bool getBool(const void* container, int32_t i) const override {
        if constexpr (std::is_same_v<E, bool>) {
            return (*static_cast<const std::vector<bool>*>(container))[static_cast<size_t>(i)];
        } else {
            return ContainerOps::getBool(container, i);
        }
    }
    void setBool(void* container, int32_t i, bool value) const override {
        if constexpr (std::is_same_v<E, bool>) {
            (*static_cast<std::vector<bool>*>(container))[static_cast<size_t>(i)] = value;
        } else {
            ContainerOps::setBool(container, i, value);
        }
    }
};

template <typename E>
class ArrayOps final : public ContainerOps {
public:
    int32_t size(const void* container) const override { return static_cast<const Array<E>*>(container)->count(); }
    void resize(void* container, int32_t n) const override { static_cast<Array<E>*>(container)->resize(n > 0 ? n : 0); }
    void appendDefault(void* container) const override { static_cast<Array<E>*>(container)->add(E()); }
    void* element(void* container, int32_t i) const override { return static_cast<Array<E>*>(container)->data() + i; }
    bool getBool(const void* container, int32_t i) const override {
        if constexpr (std::is_same_v<E, bool>) {
            return static_cast<const Array<bool>*>(container)->data()[i];
        } else {
            return ContainerOps::getBool(container, i);
        }
    }
    void setBool(void* container, int32_t i, bool value) const override {
        if constexpr (std::is_same_v<E, bool>) {
            static_cast<Array<bool>*>(container)->data()[i] = value;
        } else {
            ContainerOps::setBool(container, i, value);
        }
    }
};

// One described member. The entries of a type lie contiguously in one array; an entry whose name is null
// ends the array.
struct FieldDescriptor {
    const char* name = nullptr;  // also the key under which visitors store the field; null ends the array
    uint64_t hash = 0;           // ownerHash XOR the field-name hash
    int32_t typeCode = 0;        // a FieldType; other values are never visited
    int64_t offset = 0;          // byte offset of the member in the record (0 for accessor fields)
    int32_t flags = 0;           // kField... bits
    std::shared_ptr<FieldAccessor> accessor; // non-null exactly when kFieldHasAccessor is set
    std::string annotation;      // a field whose annotation holds the skip marker is left out of walks
    const TypeDescriptor* nestedType = nullptr; // described type of a nested record or record container
    std::shared_ptr<const ContainerOps> containerOps; // for container fields
    std::shared_ptr<FieldHandler> handler; // when present, the walk calls it instead of the default visit
    uint64_t ownerHash = 0;      // hash of the type that owns the field

    FieldType type() const { return static_cast<FieldType>(typeCode); }
    bool isVector() const { return (flags & kFieldIsVector) != 0; }
    bool isArray() const { return (flags & kFieldIsVector) == 0 && (flags & kFieldIsArray) != 0; }
    bool isContainer() const { return (flags & (kFieldIsVector | kFieldIsArray)) != 0; }
};

class TypeDescriptor {
public:
    const char* name = nullptr;
    uint64_t hash = 0;           // fnv1a32 of the name (terminator included), zero-extended: the type's key
    uint64_t parentHash = 0;     // 0 exactly when parent is null
    const TypeDescriptor* parent = nullptr;
    int64_t parentOffset = 0;    // where the parent's part lies inside a record of this type (usually 0)
    const FieldDescriptor* fields = nullptr; // null until the fields are described
    const char* text = "";       // per-type text given by the field builder
    std::shared_ptr<const TypeOps> ops; // null for types that cannot be created (abstract ones)
    int32_t size = 0;            // sizeof the record

    // Number of entries before the terminating one (0 while undescribed).
    int fieldCount() const;
    // The type's own field of that name, or null (the parent's fields are not searched).
    const FieldDescriptor* findField(const char* fieldName) const;
};

// fnv1a32 (name, strlen (name)) zero-extended: covers the name's terminating zero.
uint64_t typeNameHash(const char* name);
// ownerHash XOR the zero-extended fnv1a32 of the field name (terminator included).
uint64_t fieldNameHash(uint64_t ownerHash, const char* fieldName);

// Address of a field's value in a record: the accessor's get with kFieldHasAccessor; otherwise the record's
// address plus offset, and with kFieldIsPointer the pointer stored there (null when that pointer is null).
void* fieldAddress(void* object, const FieldDescriptor& field);

// Writes a value back: the accessor's set with kFieldHasAccessor; otherwise assignment at the member
// (through the stored pointer with kFieldIsPointer; nothing when it is null). A value stored onto itself
// is left unchanged.
template <typename V>
void fieldStore(void* object, const FieldDescriptor& field, const V& value) {
    if ((field.flags & kFieldHasAccessor) != 0) {
        if (field.accessor) {
            field.accessor->set(object, &value);
        }
        return;
    }
    char* at = static_cast<char*>(object) + field.offset;
    void* target = at;
    if ((field.flags & kFieldIsPointer) != 0) {
        std::memcpy(&target, at, sizeof(void*));
        if (target == nullptr) {
            return;
        }
    }
    if (target != static_cast<const void*>(&value)) {
        *static_cast<V*>(target) = value;
    }
}

// Registers a descriptor in the process-wide TypeRegistry (TypeRegistry::registerType).
void registerDescribedType(const TypeDescriptor* type);
// TypeRegistry::registerNestedTypes on the process-wide registry.
void registerDescribedNestedTypes(const TypeDescriptor* type);

// The stateless handler of record containers (code 14 with kFieldIsVector or kFieldIsArray): beginArray
// with the element count, resize, one element object per element holding its fields, endArray.
std::shared_ptr<FieldHandler> recordContainerHandler();

template <typename T>
concept DescribedRecord = requires {
    { T::getTypeDescriptor() } -> std::convertible_to<const TypeDescriptor*>;
};

namespace reflection_detail {

template <typename V>
constexpr int32_t deducedCode() {
    if constexpr (std::is_same_v<V, bool>) {
        return 6;
    } else if constexpr (std::is_same_v<V, int32_t>) {
        return 1;
    } else if constexpr (std::is_integral_v<V> && std::is_signed_v<V> && sizeof(V) == 8) {
        return 2;
    } else if constexpr (std::is_same_v<V, float>) {
        return 3;
    } else if constexpr (std::is_same_v<V, ResourcePath>) {
        return 13;
    } else if constexpr (std::is_same_v<V, String>) {
        return 4;
    } else if constexpr (std::is_same_v<V, std::string>) {
        return 5;
    } else if constexpr (std::is_same_v<V, ResourceNamePair>) {
        return 11;
    } else if constexpr (DescribedRecord<V>) {
        return 14;
    } else {
        return 0;
    }
}

// Whether an element type can be visited under an explicitly named code.
template <int32_t Code, typename E>
constexpr bool elementFits() {
    if constexpr (Code == 7 || Code == 9) {
        return std::is_trivially_copyable_v<E> && sizeof(E) == 8;
    } else if constexpr (Code == 8 || Code == 10) {
        return std::is_trivially_copyable_v<E> && sizeof(E) == 12;
    } else if constexpr (Code == 15) {
        return std::is_trivially_copyable_v<E> && sizeof(E) == 4;
    } else {
        return deducedCode<E>() == Code;
    }
}

// Shape of a member type: the container (vector or Array) and the element type.
template <typename M>
struct Shape {
    using Container = M;
    using Element = M;
    static constexpr int32_t flags = 0;
};
template <typename E, typename A>
struct Shape<std::vector<E, A>> {
    using Container = std::vector<E, A>;
    using Element = E;
    static constexpr int32_t flags = kFieldIsVector;
};
template <typename E>
struct Shape<Array<E>> {
    using Container = Array<E>;
    using Element = E;
    static constexpr int32_t flags = kFieldIsArray;
};
template <typename P>
struct Shape<P*> {
    using Container = typename Shape<P>::Container;
    using Element = typename Shape<P>::Element;
    static constexpr int32_t flags = Shape<P>::flags | kFieldIsPointer;
};

template <typename Container>
std::shared_ptr<const ContainerOps> containerOpsFor() {
    if constexpr (Shape<Container>::flags == kFieldIsVector) {
        static_assert(std::is_same_v<Container, std::vector<typename Shape<Container>::Element>>,
                      "vector fields use the default allocator");
        return std::make_shared<VectorOps<typename Shape<Container>::Element>>();
    } else if constexpr (Shape<Container>::flags == kFieldIsArray) {
        return std::make_shared<ArrayOps<typename Shape<Container>::Element>>();
    } else {
        return nullptr;
    }
}

// Itanium C++ ABI (gcc, clang): a pointer to a data member holds the member's byte offset.
template <typename T, typename M>
int64_t memberOffset(M T::*member) {
    static_assert(sizeof(member) == sizeof(std::ptrdiff_t), "data member pointers are plain offsets");
    std::ptrdiff_t offset = 0;
    std::memcpy(&offset, &member, sizeof(offset));
    return static_cast<int64_t>(offset);
}

template <typename T, typename Parent>
int64_t parentOffset() {
    if constexpr (std::is_void_v<Parent>) {
        return 0;
    } else {
        static_assert(std::is_base_of_v<Parent, T>, "the parent type is a base of the described type");
        alignas(T) static unsigned char storage[sizeof(T)];
        T* derived = reinterpret_cast<T*>(storage);
        Parent* base = derived;
        return static_cast<int64_t>(reinterpret_cast<unsigned char*>(base) - storage);
    }
}

template <typename T>
std::shared_ptr<const TypeOps> makeTypeOps() {
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T> && std::is_copy_assignable_v<T>) {
        return std::make_shared<TypeOpsOf<T>>();
    } else {
        return nullptr;
    }
}

// The value type a getter returns.
template <typename G>
struct GetterTraits;
template <typename T, typename R>
struct GetterTraits<R (T::*)() const> {
    using Value = std::remove_cvref_t<R>;
};
template <typename T, typename R>
struct GetterTraits<R (T::*)()> {
    using Value = std::remove_cvref_t<R>;
};

template <typename Callable>
const void* callableTag() {
    static const char tag = 0;
    return &tag;
}

template <typename T, typename V, typename G, typename S>
class MemberFieldAccessor final : public FieldAccessor {
public:
    MemberFieldAccessor(G getter, S setter) : getter_(getter), setter_(setter) {}
    const void* getterTag() const override { return callableTag<G>(); }
    const void* setterTag() const override { return callableTag<S>(); }
    void* get(void* object) override {
        slot_ = (static_cast<T*>(object)->*getter_)();
        return &slot_;
    }
    void set(void* object, const void* value) override { (static_cast<T*>(object)->*setter_)(*static_cast<const V*>(value)); }

private:
    G getter_;
    S setter_;
    V slot_{};
};

} // namespace reflection_detail

// Builds the field array of one type inside T::describeFields. Each add appends one field; annotate sets
// the annotation of the field added last.
template <typename T>
class FieldListBuilder {
public:
    FieldListBuilder(TypeDescriptor& owner, std::vector<FieldDescriptor>& storage) : owner_(owner), storage_(storage) {}

    // A member whose type code follows from its type: int32, 64-bit ints, float, String, std::string, bool,
    // ResourceNamePair, ResourcePath, a described record; or a std::vector, Array or pointer of those.
    template <typename M>
    FieldListBuilder& add(const char* name, M T::*member) {
        using E = typename reflection_detail::Shape<M>::Element;
        constexpr int32_t code = reflection_detail::deducedCode<E>();
        static_assert(code != 0, "this member type needs an explicit type code: add<FieldType::...>");
        return addMember<code, M>(name, member);
    }

    // A member visited under a named code (needed for Vec2, Vec3, IntVec2, IntVec3 and Color, whose members
    // may be any plain type of the right size).
    template <FieldType Code, typename M>
    FieldListBuilder& add(const char* name, M T::*member) {
        return addMember<static_cast<int32_t>(Code), M>(name, member);
    }

    // A member reached through a getter and a setter of the record (the value type follows from the getter).
    template <typename G, typename S>
    FieldListBuilder& addAccessor(const char* name, G getter, S setter) {
        using V = typename reflection_detail::GetterTraits<G>::Value;
        using E = typename reflection_detail::Shape<V>::Element;
        constexpr int32_t code = reflection_detail::deducedCode<E>();
        static_assert(code != 0, "this member type needs an explicit type code: addAccessor<FieldType::...>");
        return addAccessorAs<code, G, S>(name, getter, setter);
    }
    template <FieldType Code, typename G, typename S>
    FieldListBuilder& addAccessor(const char* name, G getter, S setter) {
        return addAccessorAs<static_cast<int32_t>(Code), G, S>(name, getter, setter);
    }

    // A field visited by its own handler (the handler receives the record and this descriptor).
    FieldListBuilder& addHandler(const char* name, FieldType code, std::shared_ptr<FieldHandler> handler, int64_t offset = 0) {
        FieldDescriptor field;
        field.typeCode = static_cast<int32_t>(code);
        field.offset = offset;
        field.handler = std::move(handler);
        return addField(name, std::move(field));
    }

    // A field filled in by hand (name, hash and owner are set here).
    FieldListBuilder& addField(const char* name, FieldDescriptor field) {
        field.name = name;
        field.ownerHash = owner_.hash;
        field.hash = fieldNameHash(owner_.hash, name);
        storage_.push_back(std::move(field));
        return *this;
    }

    FieldListBuilder& annotate(const char* annotation) {
        if (!storage_.empty()) {
            storage_.back().annotation = annotation != nullptr ? annotation : "";
        }
        return *this;
    }

    FieldListBuilder& setText(const char* text) {
        owner_.text = text != nullptr ? text : "";
        return *this;
    }

    const TypeDescriptor& owner() const { return owner_; }

private:
    template <int32_t Code, typename M>
    FieldListBuilder& addMember(const char* name, M T::*member) {
        using S = reflection_detail::Shape<M>;
        using E = typename S::Element;
        static_assert(reflection_detail::elementFits<Code, E>(), "the member type does not fit the type code");
        FieldDescriptor field;
        field.typeCode = Code;
        field.offset = reflection_detail::memberOffset(member);
        field.flags = S::flags;
        describeContainer<Code, typename S::Container, E>(field);
        if constexpr (Code == 14) {
            static_assert((S::flags & kFieldIsPointer) == 0, "nested records are held by value");
        }
        return addField(name, std::move(field));
    }

    template <int32_t Code, typename G, typename S>
    FieldListBuilder& addAccessorAs(const char* name, G getter, S setter) {
        using V = typename reflection_detail::GetterTraits<G>::Value;
        using Sh = reflection_detail::Shape<V>;
        static_assert((Sh::flags & kFieldIsPointer) == 0, "accessors give values, not pointers");
        static_assert(Code != 14, "nested records are members, not accessor values");
        static_assert(reflection_detail::elementFits<Code, typename Sh::Element>(), "the value type does not fit the type code");
        FieldDescriptor field;
        field.typeCode = Code;
        field.flags = Sh::flags | kFieldHasAccessor;
        field.accessor = std::make_shared<reflection_detail::MemberFieldAccessor<T, V, G, S>>(getter, setter);
        describeContainer<Code, typename Sh::Container, typename Sh::Element>(field);
        return addField(name, std::move(field));
    }

    template <int32_t Code, typename Container, typename E>
    static void describeContainer(FieldDescriptor& field) {
        field.containerOps = reflection_detail::containerOpsFor<Container>();
        if constexpr (Code == 14) {
            field.nestedType = E::getTypeDescriptor();
            if (field.containerOps) {
                field.handler = recordContainerHandler();
            }
        }
    }

    TypeDescriptor& owner_;
    std::vector<FieldDescriptor>& storage_;
};

namespace reflection_detail {

template <typename T>
void describeOnce(TypeDescriptor& descriptor) {
    static std::atomic<bool> done{false};
    if (done.load(std::memory_order_acquire)) {
        return;
    }
    static std::recursive_mutex mutex;
    std::lock_guard<std::recursive_mutex> lock(mutex);
    static bool started = false;
    if (started) {
        return; // described already, or being described further up this thread's stack (self reference)
    }
    started = true;
    static std::vector<FieldDescriptor> storage;
    FieldListBuilder<T> builder(descriptor, storage);
    T::describeFields(builder);
    storage.emplace_back(); // the terminating entry
    descriptor.fields = storage.data();
    registerDescribedNestedTypes(&descriptor);
    done.store(true, std::memory_order_release);
}

template <typename Parent>
const TypeDescriptor* parentDescriptor() {
    if constexpr (std::is_void_v<Parent>) {
        return nullptr;
    } else {
        return Parent::getTypeDescriptor();
    }
}

} // namespace reflection_detail

// The descriptor of T (with parent type Parent, or void for a root type), built on the first call in
// these steps, each once: the name text; the parent descriptor and parentHash; hash; the descriptor
// record; registration in the TypeRegistry; the fields (T::describeFields). Later calls return the same
// address and register nothing.
template <typename T, typename Parent = void>
const TypeDescriptor* describeType(const char* typeName) {
    static const std::string nameText(typeName != nullptr ? typeName : "");
    static const TypeDescriptor* const parent = reflection_detail::parentDescriptor<Parent>();
    static const uint64_t hash = typeNameHash(nameText.c_str());
    static TypeDescriptor descriptor = [] {
        TypeDescriptor made;
        made.name = nameText.c_str();
        made.hash = hash;
        made.parent = parent;
        made.parentHash = parent != nullptr ? parent->hash : 0;
        made.parentOffset = reflection_detail::parentOffset<T, Parent>();
        made.size = static_cast<int32_t>(sizeof(T));
        made.ops = reflection_detail::makeTypeOps<T>();
        return made;
    }();
    static const bool registered = (registerDescribedType(&descriptor), true);
    (void)registered;
    reflection_detail::describeOnce<T>(descriptor);
    return &descriptor;
}

} // namespace ql
