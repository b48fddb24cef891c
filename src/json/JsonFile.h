#pragma once

#include "core/String.h"

// Saving JSON documents to files. Every write goes through writeFileAtomically (files/FileOperations.h):
// a reader never sees a partial file, and a failed write leaves the previous file as it was.

namespace ql {

class JsonNode;

// Writes the node's compact text to the real path of a virtual path (resolveVirtualPath); the folder must
// exist. The text replaces the file whole or not at all: a write that fails part way (a full disk) leaves
// the previous document as it was, where writing over the file in place would have cut it short. False
// (reported) when the file could not be written.
bool saveJsonFile(const JsonNode* node, const String& virtualPath);

// Writes the content manifest's compact text into the documents folder (writeManifestText). True when the
// whole text reached the disk; on failure the previous manifest stays untouched.
bool writeDocumentsManifest(const JsonNode* manifest);

// The bytes of a real file path into text, at most maxBytes of them; false (reported) when the file is
// missing, unreadable or larger.
bool readJsonFileText(const String& path, String& text, long maxBytes);

class JsonObjectRef;

// The JSON object document of a file of that name, looked up in the content search folder and then, when
// downloaded content is used, the documents folder (resolveDocumentsPath). Found and read: stored in the
// holder (replacing what it held), true. Otherwise the name is reported and the holder is left as it was.
bool loadRequiredJsonFile(JsonObjectRef& holder, const String& name);

// Largest JSON document file read by JsonObjectRef::load.
constexpr long kMaxJsonFileBytes = 256L * 1024 * 1024;

} // namespace ql
