#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/String.h"
#include "ui/DisplayObject.h"

// A display object that plays a timeline definition of a clip file.
//
// A clip owns one instance per child of its definition (made when the clip is built, in the definition's
// child order) and shows them as its children; the definition's child-name list names them. Children whose
// definition is missing from the file leave their slot empty.

namespace ql {

class ClipDefinition;
class ClipFile;

class MovieClip : public Sprite {
public:
    // Use ClipDefinition::instantiate or ClipFile::instantiateExport.
    MovieClip(const ClipFile& file, const ClipDefinition& definition);
    ~MovieClip() override;

    bool isMovieClip() const override { return true; }

    const ClipFile& getClipFile() const { return *file_; }
    const ClipDefinition& getDefinition() const { return *definition_; }
    // The export name of the clip's definition (empty for a clip that is not exported).
    const String& getExportName() const;

    uint16_t getFrameCount() const;
    float getSecondsPerFrame() const;

    // Instance slots: one per child of the definition.
    int getInstanceCount() const { return static_cast<int>(instances_.size()); }
    DisplayObject* getInstance(int index) const;
    // The name of instance slot `index` (empty when the definition gives none or the index is outside).
    const String& getInstanceName(int index) const;

    // The first child with that name, of any kind / of the given kind; null when there is none.
    DisplayObject* getChildByName(const char* name) const;
    TextField* findTextField(const char* name) const;
    MovieClip* findMovieClip(const char* name) const;
    // Sets the text of the named text field; nothing when there is no such field.
    void setTextFieldText(const char* name, const String& text);
    // Sets the visible flag of the named child when it is found.
    void setChildVisible(const char* name, bool visible);

private:
    friend class ClipDefinition;
    void adoptInstance(std::unique_ptr<DisplayObject> instance);

    const ClipFile* file_;
    const ClipDefinition* definition_;
    std::vector<std::unique_ptr<DisplayObject>> instances_;
};

} // namespace ql
