#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/ModelViewportDisplay.h"
#include "data/CsvSection.h"
#include "data/ResourceFactory.h"
#include "data/DataClasses.h"
#include "data/DataTables.h"
#include "data/rows/CharacterData.h"
#include "data/rows/Table29Data.h"
#include "models/ModelMaterial.h"
#include "ui/DrawContext.h"

// The model viewport tests' fixture: small data tables of characters, looks and items, and viewport
// services that count the frames drawn and record every model load.

namespace ql {
namespace {

// A character with seven distinct model scale factors (1.1 .. 1.7), its look with a model file, and items:
// an animated one and a still one showing that look, a placed item with offsets only, and looks whose file
// would leave the content folder.
const char kCharacters[] =
    "Name,Factor1,Factor2,Factor3,Factor4,Factor5,Factor6,Factor7\n"
    "String,Int,Int,Int,Int,Int,Int,Int\n"
    "hero,110,120,130,140,150,160,170\n";
const char kLooks[] =
    "Name,Character,Text4\n"
    "String,String,String\n"
    "hero_look,hero,models/hero.qlm:body|hat\n"
    "up_look,,../secret/hero.qlm\n"
    "root_look,,/etc/hero.qlm\n"
    "back_look,,models\\hero.qlm\n";
const char kItems[] =
    "Name,Ref1,Int10,Int11,Flag4\n"
    "String,String,Int,Int,Boolean\n"
    "moving,hero_look,25,0,TRUE\n"
    "still,hero_look,0,40,FALSE\n"
    "placed,,50,-10,FALSE\n"
    "up,up_look,0,0,FALSE\n"
    "root,root_look,0,0,FALSE\n"
    "back,back_look,0,0,FALSE\n";

// What the installed services saw, and a content that counts its frames.
struct SeenLoad {
    std::string row;
    std::string dataRow;
    std::string light;
};

class CountingContent : public IScene3DContent {
public:
    bool drawScene(DrawContext&, const Scene3DFrame& frame) override {
        ++frames;
        viewport = frame.viewport;
        return true;
    }
    int frames = 0;
    QuadRect viewport{0, 0, 0, 0};
};

class ScreenModelViewportTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        registerAllDataClasses();
        DataTables::unloadAll();
        addTable(kCharacters, 16, "table16.csv");
        addTable(kLooks, 44, "table44.csv");
        addTable(kItems, 29, "table29.csv");
        DataTables::resolveReferences();
    }
    static void TearDownTestSuite() { DataTables::unloadAll(); }
    static void addTable(const char* text, int n, const char* file) {
        const std::string csv = text;
        auto payload = std::make_shared<CsvPayload>(
            std::make_unique<CsvSection>(csv.data(), static_cast<int>(csv.size()), String(file)));
        DataTables::createTable(payload->section(), n, payload);
    }
    void SetUp() override {
        ModelViewportServices services;
        services.screenWidth = [] { return 800; };
        services.screenHeight = [] { return 600; };
        services.makeContent = [this](ModelViewportDisplay&) -> std::shared_ptr<IScene3DContent> {
            content = std::make_shared<CountingContent>();
            return content;
        };
        services.loadModel = [this](ModelView&, const Table29Data* row, const CharacterData* data,
                                    const ModelMaterial* light) {
            loads.push_back({row != nullptr ? row->getName().c_str() : "", data != nullptr ? data->getName().c_str() : "",
                             light != nullptr ? light->name.c_str() : ""});
            return true;
        };
        setModelViewportServices(std::move(services));
    }
    void TearDown() override { setModelViewportServices({}); }
    static const Table29Data* item(const char* name) { return findInTable29(String(name), nullptr); }
    static const CharacterData* hero() {
        return static_cast<const CharacterData*>(DataTables::findInTable(String("hero"), 16, nullptr));
    }

    std::vector<SeenLoad> loads;
    std::shared_ptr<CountingContent> content;
};

} // namespace
} // namespace ql
