#include "data/TextUtils.h"

#include <cctype>
#include <climits>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>

#include "core/Hash.h"
#include "core/Log.h"
#include "core/LongId.h"
#include "core/StringBuilder.h"
#include "files/FileOperations.h"
#include "files/VirtualFileSystem.h"

namespace ql {

namespace {

// The stored texts of these helpers.
constexpr const char kThreeFieldFormat[] = "%s: %s (%s)";
constexpr const char kStoredText[] = "none";
constexpr const char kPreferredSuffix[] = ".png";
constexpr const char kAlternativeSuffix1[] = ".ktx";
constexpr const char kAlternativeSuffix2[] = ".pvr";
constexpr const char kPlaceholderMarker[] = "{#";
constexpr const char kPlaceholderTerminator[] = "}";
constexpr const char kMissingRowText[] = "(none)";
constexpr const char kIdLabel[] = "id=";
constexpr const char kCountsLabel[] = " counts=";
constexpr const char kCountLabel[] = "count=";
constexpr const char kRowLabel[] = " row=";
constexpr const char kFlagLabel[] = " flag=";
constexpr const char kFirstLabel[] = "first=";
constexpr const char kSecondLabel[] = " second=";
constexpr const char kNamedObjectOpen[] = " <";
constexpr const char kNamedObjectClose[] = ">";
constexpr const char kItemFormat[] = "[%s]";
constexpr const char kValuesLabel[] = " values=";
constexpr const char kFlagsLabel[] = " flags=";
constexpr const char kSubRecordLabel[] = " sub=";
constexpr const char kLastLabel[] = " last=";
constexpr const char kListOpen[] = " [";
constexpr const char kListClose[] = "]";
constexpr const char kListSeparator[] = ",";
constexpr const char kByteIndexReport[] = "byteAt: index %d outside a text of %d bytes";

bool alternativesOn = false;

// atoi over bytes [begin, end): blanks, sign, digits; saturating.
int atoiBytes(const char* begin, const char* end) {
    while (begin < end && std::isspace(static_cast<unsigned char>(*begin))) {
        ++begin;
    }
    bool negative = false;
    if (begin < end && (*begin == '+' || *begin == '-')) {
        negative = *begin == '-';
        ++begin;
    }
    int64_t value = 0;
    while (begin < end && *begin >= '0' && *begin <= '9') {
        value = value * 10 + (*begin - '0');
        if (value > static_cast<int64_t>(INT_MAX) + 1) {
            value = static_cast<int64_t>(INT_MAX) + 1;
        }
        ++begin;
    }
    if (negative) {
        value = -value;
    }
    if (value > INT_MAX) {
        return INT_MAX;
    }
    return static_cast<int>(value);
}

void appendRow(StringBuilder& out, const String* rowKey) {
    if (rowKey != nullptr) {
        out.append(*rowKey);
    } else {
        out.append(kMissingRowText);
    }
}

void appendList(StringBuilder& out, const StringArray& items) {
    out.append(kListOpen);
    for (int i = 0; i < items.count(); ++i) {
        if (i > 0) {
            out.append(kListSeparator);
        }
        out.append(items[i]);
    }
    out.append(kListClose);
}

} // namespace

uint32_t hashFnv1a(const String& text) {
    return hashBytesFnv1a(text.c_str(), static_cast<size_t>(text.length()));
}

uint32_t hashPaddedBuffer(const PaddedBuffer& buffer) {
    const int32_t length = buffer.size > buffer.paddedSize ? buffer.size : buffer.paddedSize;
    if (buffer.bytes == nullptr || length <= 0) {
        return kFnv1a32OffsetBasis;
    }
    return hashBytesFnv1a(buffer.bytes, static_cast<size_t>(length));
}

int toIntC(const String& text) {
    return atoiBytes(text.c_str(), text.c_str() + text.length());
}

int parseIntSlice(const String& text, int first, int end) {
    if (end <= first) {
        return 0;
    }
    const int from = text.byteOffsetOfCharacter(first < 0 ? 0 : first);
    const int to = text.byteOffsetOfCharacter(end);
    if (to <= from) {
        return 0;
    }
    return atoiBytes(text.c_str() + from, text.c_str() + to);
}

int byteAt(const String& text, int i) {
    if (i < 0 || i >= text.length()) {
        reportError(String::format(kByteIndexReport, i, text.length()));
        return 0;
    }
    return static_cast<unsigned char>(text.c_str()[i]);
}

bool NameSlice::equals(const String& other) const {
    return text != nullptr && length == other.length() && std::strncmp(text, other.c_str(), static_cast<size_t>(length)) == 0;
}

bool NameSlice::equalsIgnoreCase(const String& other) const {
    return text != nullptr && length == other.length() && strncasecmp(text, other.c_str(), static_cast<size_t>(length)) == 0;
}

String formatThree(const String& a, const String& b, const String& c) {
    return String::format(kThreeFieldFormat, a.c_str(), b.c_str(), c.c_str());
}

String storedText() {
    return String(kStoredText);
}

void setAlternativeFilesEnabled(bool enabled) {
    alternativesOn = enabled;
}

bool alternativeFilesEnabled() {
    return alternativesOn;
}

String preferAlternativeFile(const String& name) {
    if (!alternativesOn || !name.endsWith(kPreferredSuffix)) {
        return name;
    }
    const String stem = String::fromBytes(name.c_str(), name.length() - static_cast<int>(std::strlen(kPreferredSuffix)), -1);
    for (const char* suffix : {kAlternativeSuffix1, kAlternativeSuffix2}) {
        String candidate = stem + suffix;
        if (fileExists(candidate, true)) {
            return candidate;
        }
    }
    return name;
}

bool substituteNumberedPlaceholder(INumberedTextSource& source, String& text, int position) {
    if (position < 0) {
        return false;
    }
    const int start = text.byteOffsetOfCharacter(position);
    const int markerLength = static_cast<int>(std::strlen(kPlaceholderMarker));
    if (start >= text.length() || !text.regionMatches(kPlaceholderMarker, markerLength, start)) {
        return false;
    }
    const char* bytes = text.c_str();
    int digitsEnd = start + markerLength;
    while (digitsEnd < text.length() && bytes[digitsEnd] >= '0' && bytes[digitsEnd] <= '9' && digitsEnd - start - markerLength < 9) {
        ++digitsEnd;
    }
    const int terminatorLength = static_cast<int>(std::strlen(kPlaceholderTerminator));
    if (digitsEnd == start + markerLength || !text.regionMatches(kPlaceholderTerminator, terminatorLength, digitsEnd)) {
        return false;
    }
    const int number = atoiBytes(bytes + start + markerLength, bytes + digitsEnd);
    const String replacement = source.getNumberedText(number);
    StringBuilder out(text.length() + replacement.length());
    out.append(bytes, start);
    out.append(replacement);
    out.append(bytes + digitsEnd + terminatorLength, text.length() - digitsEnd - terminatorLength);
    text = out.toString();
    return true;
}

String describeIdAndCounts(const LongId& id, const int32_t (&counts)[6]) {
    StringBuilder out;
    out.append(kIdLabel);
    out.append(id.getHigh());
    out.appendChar('-');
    out.append(id.getLow());
    out.append(kCountsLabel);
    for (int i = 0; i < 6; ++i) {
        if (i > 0) {
            out.append(kListSeparator);
        }
        out.append(counts[i]);
    }
    return out.toString();
}

String describeRowCountAndFlag(int32_t count, const String* rowKey, bool flag) {
    StringBuilder out;
    out.append(kCountLabel);
    out.append(count);
    out.append(kRowLabel);
    appendRow(out, rowKey);
    out.append(kFlagLabel);
    out.appendBool(flag);
    return out.toString();
}

String describeRowAndCount(const String* rowKey, int32_t count) {
    StringBuilder out;
    out.append(kRowLabel + 1);
    appendRow(out, rowKey);
    out.appendChar(' ');
    out.append(kCountLabel);
    out.append(count);
    return out.toString();
}

String describePair(int32_t first, int32_t second) {
    StringBuilder out;
    out.append(kFirstLabel);
    out.append(first);
    out.append(kSecondLabel);
    out.append(second);
    return out.toString();
}

String describeNamedObject(const String& rowName, const String& objectDescription) {
    return rowName + kNamedObjectOpen + objectDescription + kNamedObjectClose;
}

String describeSettingsRecord(const StringArray& itemTexts, const Array<int32_t>& values, const Array<bool>& flags,
                              const String* subRecordText, const Array<bool>& moreFlags, int32_t last) {
    StringBuilder out;
    for (const String& item : itemTexts) {
        out.append(String::format(kItemFormat, item.c_str()));
    }
    out.append(kValuesLabel);
    for (int i = 0; i < values.count(); ++i) {
        if (i > 0) {
            out.append(kListSeparator);
        }
        out.append(values[i]);
    }
    out.append(kFlagsLabel);
    for (int i = 0; i < flags.count(); ++i) {
        if (i > 0) {
            out.append(kListSeparator);
        }
        out.appendBool(flags[i]);
    }
    out.append(kSubRecordLabel);
    appendRow(out, subRecordText);
    out.append(kFlagsLabel);
    for (int i = 0; i < moreFlags.count(); ++i) {
        if (i > 0) {
            out.append(kListSeparator);
        }
        out.appendBool(moreFlags[i]);
    }
    out.append(kLastLabel);
    out.append(last);
    return out.toString();
}

String describeListsRecord(const int32_t (&values)[12], const StringArray* firstList, const StringArray* secondList,
                           const String* subRecordText) {
    StringBuilder out;
    out.append(kValuesLabel + 1);
    for (int i = 0; i < 12; ++i) {
        if (i > 0) {
            out.append(kListSeparator);
        }
        out.append(values[i]);
    }
    if (firstList != nullptr) {
        appendList(out, *firstList);
    }
    if (secondList != nullptr) {
        appendList(out, *secondList);
    }
    if (subRecordText != nullptr) {
        out.append(kSubRecordLabel);
        out.append(*subRecordText);
    }
    return out.toString();
}

int64_t fileModificationTime(const String& virtualPath) {
    const std::string real = VirtualFileSystem::instance()->getRealPath(std::string(virtualPath.view()));
    struct stat info;
    if (::stat(real.c_str(), &info) != 0) {
        return -1;
    }
    return static_cast<int64_t>(info.st_mtime);
}

int64_t fileModificationTime(const char* virtualPath) {
    return fileModificationTime(String(virtualPath));
}

bool writeBytesToFile(const void* bytes, size_t length, const String& path) {
    return writeFileAtomically(path, bytes, length);
}

bool writeBytesToFile(const Array<uint8_t>& buffer, const String& path) {
    return writeFileAtomically(path, buffer.data(), static_cast<size_t>(buffer.count()));
}

} // namespace ql
