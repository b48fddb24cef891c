#pragma once

#include <cstddef>
#include <cstdint>

#include "core/Array.h"
#include "core/String.h"

// Small text, file and debug-text helpers. UTF-16 length counts are String::utf16Length and
// countUtf16Units (core); the plain 32-bit FNV-1a of bytes is hashBytesFnv1a (core/Hash.h).
// Main thread unless a function says otherwise.

namespace ql {

class LongId;

// hashBytesFnv1a of the text's bytes.
uint32_t hashFnv1a(const String& text);

// A buffer with a used size and a padded (allocated) size; both describe readable bytes.
struct PaddedBuffer {
    const uint8_t* bytes = nullptr;
    int32_t size = 0;
    int32_t paddedSize = 0;
};
// hashBytesFnv1a over the larger of the two sizes (none for a null buffer or negative sizes).
uint32_t hashPaddedBuffer(const PaddedBuffer& buffer);

// C atoi of the text: leading blanks, an optional sign, then the leading digits; 0 when none. Values
// past the int32 range saturate.
int toIntC(const String& text);
// atoi of the characters [first, end); 0 for an empty or reversed range (the range is clipped to the text).
int parseIntSlice(const String& text, int first, int end);
// Byte i of the text, unsigned; a bad index is reported and gives 0.
int byteAt(const String& text, int i);

// A name as a pointer and a length, compared against Strings.
struct NameSlice {
    const char* text = nullptr;
    int32_t length = 0;

    // Equal lengths and equal bytes (ignoring ASCII case for the second form).
    bool equals(const String& other) const;
    bool equalsIgnoreCase(const String& other) const;
};

// The three texts through a stored three-field format.
String formatThree(const String& a, const String& b, const String& c);
// The stored placeholder text.
String storedText();

// The alternative-file switch (off at start).
void setAlternativeFilesEnabled(bool enabled);
bool alternativeFilesEnabled();
// With the switch on and a name ending in the stored suffix: the name with the first stored alternative
// suffix when that file exists, else with the second when that one exists; otherwise the name itself.
String preferAlternativeFile(const String& name);

// Gives the text of a numbered entry for substituteNumberedPlaceholder.
class INumberedTextSource {
public:
    virtual ~INumberedTextSource() = default;
    virtual String getNumberedText(int number) = 0;
};
// When the stored marker stands at character `position` of text and is followed by digits and the
// stored terminator: the marker, the number and the terminator are replaced by the source's text for the
// number. True when a replacement happened.
bool substituteNumberedPlaceholder(INumberedTextSource& source, String& text, int position);

// Debug texts of records: stored labels followed by the values (ints as decimal text, bools as the
// builder's words, rows by their key text or a stored default when missing).
String describeIdAndCounts(const LongId& id, const int32_t (&counts)[6]);
String describeRowCountAndFlag(int32_t count, const String* rowKey, bool flag);
String describeRowAndCount(const String* rowKey, int32_t count);
String describePair(int32_t first, int32_t second);
String describeNamedObject(const String& rowName, const String& objectDescription);
// Items (each already described), the record's ints and flags in member order, an optional sub-record
// text, its remaining flags and a last int.
String describeSettingsRecord(const StringArray& itemTexts, const Array<int32_t>& values, const Array<bool>& flags,
                              const String* subRecordText, const Array<bool>& moreFlags, int32_t last);
// Twelve ints, two optional lists of element texts, an optional sub-record text.
String describeListsRecord(const int32_t (&values)[12], const StringArray* firstList, const StringArray* secondList,
                           const String* subRecordText);

// The modification time, in seconds since the epoch, of the file behind a virtual path; -1 when the
// file does not exist.
int64_t fileModificationTime(const String& virtualPath);
int64_t fileModificationTime(const char* virtualPath);
// Writes the bytes to a real path atomically (a temporary file flushed and renamed); true when every
// byte reached the file. Failures are reported and the previous file stays as it was.
bool writeBytesToFile(const void* bytes, size_t length, const String& path);
bool writeBytesToFile(const Array<uint8_t>& buffer, const String& path);

} // namespace ql
