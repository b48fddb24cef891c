#pragma once

#include <cstdint>
#include <string>

// Names of profiled scopes by small ids: registering a name gives its 1-based id (the same id every time),
// and an id gives its name back. Ids are dense and never change. Safe from any thread.

namespace ql {

// The text scopeName answers for an id that names nothing.
constexpr const char* kUnknownScopeName = "(unnamed scope)";

uint32_t registerScopeName(const char* name);
std::string scopeName(uint32_t id);
uint32_t scopeNameCount();

} // namespace ql
