#pragma once

#include <utility>

// The identity operations: each hands its argument back unchanged. They stand where an operation is
// expected and nothing is to be done (a value left as it is, a pointer seen as the type it already has).

namespace ql {

// The value itself (an lvalue stays the same object).
template <class T>
constexpr T&& returnSelf(T&& value) noexcept {
    return std::forward<T>(value);
}

// The value as the type it already has.
template <class T>
constexpr T identityCast(T value) noexcept {
    return value;
}

// The pointer itself.
template <class T>
constexpr T* identityPointer(T* pointer) noexcept {
    return pointer;
}

} // namespace ql
