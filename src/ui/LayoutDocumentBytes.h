#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ui/LayoutContainer.h"

// Layout documents as FlatBuffers bytes (the buffer starts with the offset of its root table):
//
//   root             field 4: [ElementEntry], field 5: [ConstraintEntry]
//   ElementEntry     0: ubyte type (1 or 3), 1: table (type 3: the ElementTable; type 1: a table whose
//                    field 0 is the ElementTable), 2: int id
//   ElementTable     0: {0: float} width, 1: {0: float} height (absent: -1), 2: float aspect (absent: -1),
//                    5: ubyte content kind (2: by path), 6: {0: string} the content's path,
//                    7: [{0: string key, 1: string value}] properties, 8: [{0: float}] margins (1 to 4)
//   ConstraintEntry  0: AnchorRef, 1: AnchorRef followed, 2: ubyte kind
//   AnchorRef        0: int node id, 1: ubyte anchor code
//
// The bytes come from files: the whole buffer is verified (every offset, table and vector inside it,
// bounded depth and table count) before anything is read, and documents larger than the caps are refused.

namespace ql {

namespace layout_document {
inline constexpr size_t kMaxBytes = 16u << 20;
inline constexpr uint32_t kMaxElements = 4096;
inline constexpr uint32_t kMaxConstraints = 16384;
inline constexpr uint32_t kMaxProperties = 4096;
} // namespace layout_document

// Fills `out` from the bytes; false (reported, `out` left empty) when they are not a valid document.
bool readLayoutDocument(const uint8_t* data, size_t size, LayoutDocument& out);
// The bytes of a document (what content tools write; readLayoutDocument gives it back).
std::vector<uint8_t> writeLayoutDocument(const LayoutDocument& document);
// readLayoutDocument, then LayoutContainer::applyDocument; false (the container unchanged) when invalid.
bool applyLayoutDocumentBytes(LayoutContainer& container, const uint8_t* data, size_t size);

} // namespace ql
