/*
 * Collects version, compiler, build type and sanitizer state from preprocessor macros into one
 * constant record, built on the first call of buildInfo and shared by later ones.
 */
#include "core/BuildInfo.h"

#ifndef QL_VERSION
#define QL_VERSION "0.0.0"
#endif
#ifndef QL_BUILD_TYPE
#define QL_BUILD_TYPE "unknown"
#endif

namespace ql {

namespace {
#if defined(__clang__)
// Clang defines __GNUC__ too, so it has to be tested first.
#define QL_STRINGIFY2(x) #x
// The extra level expands __clang_major__ to its number before # makes text of it.
#define QL_STRINGIFY(x) QL_STRINGIFY2(x)
constexpr const char* kCompiler = "clang " QL_STRINGIFY(__clang_major__) "." QL_STRINGIFY(__clang_minor__);
#elif defined(__GNUC__)
#define QL_STRINGIFY2(x) #x
#define QL_STRINGIFY(x) QL_STRINGIFY2(x)
constexpr const char* kCompiler = "g++ " QL_STRINGIFY(__GNUC__) "." QL_STRINGIFY(__GNUC_MINOR__);
#else
constexpr const char* kCompiler = "unknown";
#endif

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizers = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitizers = true;
#else
constexpr bool kSanitizers = false;
#endif
#else
constexpr bool kSanitizers = false;
#endif
} // namespace

const BuildInfo& buildInfo() {
    static const BuildInfo info{QL_VERSION, kCompiler, QL_BUILD_TYPE, kSanitizers};
    return info;
}

} // namespace ql
