#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/String.h"
#include "reflection/ResourceNamePair.h"

// A non-owning, type-erased view of one std::vector of an element type: size, resize, get, set, append,
// swap, erase and copy by index. The default field visit builds one on the stack over vectors of Strings,
// std::strings, ResourceNamePairs and ResourcePaths and stores every visited element through its set.

namespace ql {

// Reports an index outside a viewed vector.
void reportListIndexError(const char* operation, int64_t index, int64_t size);
// The most an adapter reserves up front: counts from outside input cannot make it allocate more before
// the elements arrive.
constexpr size_t kListAdapterMaxReserve = 1024;

class ListAdapter {
public:
    virtual ~ListAdapter() = default;
    virtual void clear() = 0;
    // Reserves up to kListAdapterMaxReserve elements; larger counts grow as elements arrive.
    virtual void reserve(size_t n) = 0;
    virtual void resize(size_t n) = 0;
    virtual size_t size() const = 0;
    virtual const void* at(size_t i) const = 0;
    virtual void setAt(size_t i, const void* value) = 0;
    virtual void swap(size_t i, size_t j) = 0;
    virtual void erase(size_t i) = 0;
    virtual void appendAt(const void* value) = 0;
    virtual void appendDefault() = 0;
    // A new vector with copies of the elements, owned by the returned pointer.
    virtual std::shared_ptr<void> clone() const = 0;
    virtual void setContainer(void* container) = 0;
    virtual void* container() const = 0;
};

// The adapter of a vector of T (T is String, std::string, ResourceNamePair or ResourcePath).
template <typename T>
class ListAdapterOf final : public ListAdapter {
public:
    explicit ListAdapterOf(std::vector<T>* container = nullptr) : container_(container) {}

    void clear() override { container_->clear(); }
    void reserve(size_t n) override { container_->reserve(n < kListAdapterMaxReserve ? n : kListAdapterMaxReserve); }
    void resize(size_t n) override { container_->resize(n); }
    size_t size() const override { return container_->size(); }
    const void* at(size_t i) const override { return elementAddress(i); }
    void setAt(size_t i, const void* value) override { set(i, *static_cast<const T*>(value)); }
    // Exchanges elements i and j through a temporary copy; out-of-range indices are reported.
    void swap(size_t i, size_t j) override {
        if (i >= size() || j >= size()) {
            reportListIndexError("swap", static_cast<int64_t>(i >= size() ? i : j), static_cast<int64_t>(size()));
            return;
        }
        if (i == j) {
            return;
        }
        T held((*container_)[i]);
        (*container_)[i] = (*container_)[j];
        (*container_)[j] = held;
    }
    // Removes element i; the later ones move down in order.
    void erase(size_t i) override {
        if (i >= size()) {
            reportListIndexError("erase", static_cast<int64_t>(i), static_cast<int64_t>(size()));
            return;
        }
        container_->erase(container_->begin() + static_cast<std::ptrdiff_t>(i));
    }
    void appendAt(const void* value) override { append(*static_cast<const T*>(value)); }
    void appendDefault() override { container_->push_back(defaultElement()); }
    std::shared_ptr<void> clone() const override {
        auto copy = std::make_shared<std::vector<T>>();
        copyTo(*copy);
        return copy;
    }
    void setContainer(void* container) override { container_ = static_cast<std::vector<T>*>(container); }
    void* container() const override { return container_; }

    // Address of element i, without a bounds test.
    T* elementAddress(size_t i) const { return container_->data() + i; }
    void append(const T& value) { container_->push_back(value); }
    // Assigns element i; an index at or beyond the size is reported and changes nothing.
    void set(size_t i, const T& value) {
        if (i >= size()) {
            reportListIndexError("set", static_cast<int64_t>(i), static_cast<int64_t>(size()));
            return;
        }
        (*container_)[i] = value;
    }
    void copyTo(std::vector<T>& out) const {
        if (&out == container_) {
            return;
        }
        out.resize(container_->size());
        for (size_t i = 0; i < container_->size(); ++i) {
            out[i] = (*container_)[i];
        }
    }

    // The element appendDefault appends: a static empty value built on first use.
    static const T& defaultElement() {
        static const T empty{};
        return empty;
    }

private:
    std::vector<T>* container_;
};

} // namespace ql
