#pragma once

#include <vector>

#include "core/String.h"

// Searches of the display tree by what it shows and by the names of clips' children: the widgets whose
// label text matches a query, and the named instances whose names contain a pattern.

namespace ql {

class ClipWidget;
class DisplayObject;
class MovieClip;
class Sprite;
class TextField;

// The instance name of a label text field when a search names none.
inline constexpr const char kDefaultLabelFieldName[] = "label";

// What a label search matches: the label's text equal to `text` (exact case when `exactCase`, else
// ignoring letter case), or containing it with `substring`. `labelField` names the label text field in the
// clip (the default name when no field of that name exists).
struct LabelCriteria {
    String text;
    bool substring = false;
    bool exactCase = false;
    String labelField;
};
// The query of the widget search by shown text is the same record.
using TextQuery = LabelCriteria;

// Whether a label's text matches the criteria.
bool labelMatches(const String& label, const LabelCriteria& criteria);

// The label text field of a clip: the one named `fieldName`, else the default one; null when it has neither.
TextField* findLabelField(const MovieClip& clip, const String& fieldName);

// Visits the sprites below `root`, depth first and in child order, each before what is inside it; every
// visited clip widget holding a clip whose label field (the query's, else the default one) matches the
// query is appended to `out`. Returns how many were appended.
int findSpritesByText(const Sprite& root, std::vector<ClipWidget*>& out, const TextQuery& query);

// A named instance found by findNamedChildren: the object and its name (the clip's slot name).
struct NamedPair {
    DisplayObject* object = nullptr;
    const String* name = nullptr;
};

// Appends, growing the list's room to twice its count (5 when empty) whenever it is full.
void appendNamedPair(std::vector<NamedPair>& list, const NamedPair& pair);

// The named instances of `object` (nothing unless it is a clip) whose names contain `pattern`, in slot
// order; letter case is ignored unless `exact`. With `recurse`, each instance that is itself a clip is
// searched the same way (ignoring case) right after it is looked at. Returns how many were appended.
int findNamedChildren(const DisplayObject& object, const String& pattern, std::vector<NamedPair>& out, bool recurse,
                      bool exact);

} // namespace ql
