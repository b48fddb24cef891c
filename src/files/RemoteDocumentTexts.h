#pragma once

#include <cstddef>

// The stored texts of the remote document request (RemoteDocumentRequest.h): the address format, the file
// names in the secondary documents folder, the document's member keys and the log lines.

namespace ql::remote_document_texts {

// Applied to the address text and the three start values.
constexpr const char* kAddressFormat = "%s/document?first=%d&second=%d&third=%d";
// Only addresses with this scheme are requested.
constexpr const char* kRequiredScheme = "https://";
// Where the downloaded document is kept, in the secondary documents folder: appended to the folder's
// path as it is (the separator is the name's own).
constexpr const char* kDocumentFileName = "/remote-document.json";
// The second fixed file of that folder (getSecondaryDocumentsFile), appended the same way.
constexpr const char* kSecondaryFileName = "/secondary-record.json";

// Members of the document. A document holding kErrorKey is an answer without results.
constexpr const char* kErrorKey = "error";
constexpr const char* kFirstTextKey = "first";
constexpr const char* kSecondTextKey = "second";
constexpr const char* kFirstNumberKey = "firstNumber";
constexpr const char* kSecondNumberKey = "secondNumber";

// Log lines.
constexpr const char* kNotHttps = "Remote document: the address %s is not https; nothing requested";
constexpr const char* kTooLarge = "Remote document: %s is larger than %u bytes; ignored";
constexpr const char* kNotAnObject = "Remote document: %s is not a JSON object; ignored";
constexpr const char* kErrorAnswer = "Remote document: %s is an error answer; the results stay";
constexpr const char* kMemberType = "Remote document: member %s is missing or not a %s";

} // namespace ql::remote_document_texts
