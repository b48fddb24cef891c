#pragma once

#include "core/String.h"

// The character rows' own textures queued into a resource load batch (the battle's), so that they are
// decoded while the battle loads and the characters' model materials take them at their first draw
// instead of decoding the files then. Kept apart from the material set-up's header: the battle's resource
// lists include the interface's texture loaders, whose base-directory join has the same name.

namespace ql {

class GameData;
class ResourceLoadBatch;

// Queues a texture file into the batch, under the name the content update serves and below the base
// directory; nothing for an empty path. True when the batch did not have it yet.
bool queueTextureLoad(ResourceLoadBatch& batch, const String& path);
// The row's two textures for the side (the alternate pair unless usePrimaryTextures) through
// queueTextureLoad; the number added.
int queueRowTextures(ResourceLoadBatch& batch, const GameData* row, bool usePrimaryTextures);

} // namespace ql
