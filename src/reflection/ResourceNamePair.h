#pragma once

#include <utility>

#include "core/String.h"

// Member types that name resource files (field type codes 11 and 13).

namespace ql {

// {file, name}: a resource file path and a name inside that file. Whenever a path is put into `file`
// (construction, copy construction, setFile, parse) a stored scheme prefix is removed from its front; the
// rest is kept unchanged. Assignment copies member by member.
class ResourceNamePair {
public:
    ResourceNamePair() = default;
    ResourceNamePair(const String& file, const String& name);
    // The same with the file taken from a source object's resource file (a clip gives its clip file's path).
    template <class Source, class = decltype(std::declval<const Source&>().resourceFile())>
    ResourceNamePair(const Source& source, const String& name) : ResourceNamePair(source.resourceFile(), name) {}
    ResourceNamePair(const ResourceNamePair& other);
    ResourceNamePair& operator=(const ResourceNamePair& other) = default;
    ResourceNamePair(ResourceNamePair&&) noexcept = default;
    ResourceNamePair& operator=(ResourceNamePair&&) noexcept = default;

    // Splits at the first stored separator: file before it, name after it. Without a separator the whole
    // text is the file and the name is empty. A null text gives an empty pair.
    static ResourceNamePair parse(const char* text);

    String* file() { return &file_; }
    const String* file() const { return &file_; }
    String* name() { return &name_; }
    const String* name() const { return &name_; }
    const String& getFile() const { return file_; }
    const String& getName() const { return name_; }

    void setFile(const String& file); // with the prefix rule
    void setName(const String& name) { name_ = name; }

    bool operator==(const ResourceNamePair& other) const { return file_ == other.file_ && name_ == other.name_; }

    // The text with the stored prefix removed when it begins with it.
    static String stripFilePrefix(const String& path);

private:
    String file_;
    String name_;
};

// A String that names a resource file: a distinct value type with the operations of String.
class ResourcePath : public String {
public:
    using String::String;
    ResourcePath() = default;
    ResourcePath(const String& text) : String(text) {}
    ResourcePath& operator=(const String& text) {
        String::operator=(text);
        return *this;
    }
    ResourcePath& operator=(const char* text) {
        String::operator=(text);
        return *this;
    }
};

} // namespace ql
