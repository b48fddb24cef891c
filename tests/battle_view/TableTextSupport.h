#pragma once

// Tables of a test's own rows: CSV text loaded as a table the way the loader hands a file to the tables, and
// the two header lines of the effect rows (table 7).

#include <memory>
#include <string>

#include "core/String.h"
#include "data/CsvSection.h"
#include "data/DataTables.h"
#include "data/ResourceFactory.h"

namespace ql::test {

// The effect rows' columns and their types: the first two lines of a table-7 file.
inline constexpr char kEffectRowsCsvHeader[] =
    "Name,ChildSpeed,Height,ChildFile,ChildExport,Looping,ChildLayer,ChildOrientation,ChildSound,Follow,"
    "TurnWithAnchor,AnchorPoint,ChildScale,ChildStartTime,DurationAlt,Duration,Int1,Int2,ChildKind,"
    "ChildParticle,Int3,Int4,ChildTextField,ChildSubClip,ChildEffect,VariantEffect,AlternativeEffect,"
    "ChildParticleAlt\n"
    "String,Int,Int,String,String,Boolean,String,Boolean,String,Boolean,Boolean,String,Int,Int,Int,Int,"
    "Int,Int,String,String,Int,Int,String,String,String,String,String,String\n";

// Loads CSV text as table n, named fileName in its reports; the table keeps the parsed file.
inline void loadTableText(const std::string& text, int n, const char* fileName) {
    auto payload = std::make_shared<CsvPayload>(
        std::make_unique<CsvSection>(text.data(), static_cast<int>(text.size()), String(fileName)));
    DataTables::createTable(payload->section(), n, payload);
}

} // namespace ql::test
