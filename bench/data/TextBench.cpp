// Localized-text lookups through the global text table (core's getLocalizedText and localize, and the
// table's own find), against std::unordered_map<std::string, std::string> holding the same texts, on a
// generated text set: a common text file of 10,000 keys in 15 languages plus a language file of 2,000
// keys for the current language. The table's memory is reported as counters: its own index structures,
// and the heap taken by the parsed text files.
//
//   cmake --build build/release --target data_bench && build/release/bench/data_bench --benchmark_filter=Text

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/LocalizedText.h"
#include "core/String.h"
#include "data/CsvRow.h"
#include "data/CsvSection.h"
#include "data/CsvTable.h"
#include "data/TextTable.h"

namespace {

using namespace ql;

constexpr int kKeys = 10000;
constexpr int kLanguages = 15;
constexpr int kLanguageFileKeys = 2000;
constexpr int kCurrentLanguage = 7;
constexpr int kLookupsPerBatch = 4096;

std::string keyName(int i) {
    return "TEXT_KEY_" + std::to_string(100000 + i);
}

size_t heapInUse() {
    return mallinfo2().uordblks;
}

std::unique_ptr<CsvSection> parse(const std::string& text, const char* name) {
    return std::make_unique<CsvSection>(text.data(), static_cast<int>(text.size()), String(name));
}

// The generated text set, installed as the global text table once.
struct TextSet {
    std::unique_ptr<CsvSection> languages;
    std::unique_ptr<CsvSection> common;
    std::unique_ptr<CsvSection> own;
    std::vector<std::string> keys;       // random order, each key once
    std::vector<String> keyStrings;      // the same keys as Strings
    std::unordered_map<std::string, std::string> reference;
    size_t fileBytes = 0;

    TextSet() {
        std::string languageText = "Name,TextFile,Enabled\nString,String,Boolean\n";
        std::string commonText = "Key";
        std::string types = "String";
        for (int l = 0; l < kLanguages; ++l) {
            const std::string name = "L" + std::to_string(10 + l);
            languageText += name + ",texts/" + name + ".csv,TRUE\n";
            commonText += "," + name;
            types += ",String";
        }
        commonText += "\n" + types + "\n";
        for (int i = 0; i < kKeys; ++i) {
            commonText += keyName(i);
            for (int l = 0; l < kLanguages; ++l) {
                commonText += ",text " + std::to_string(i) + " in language " + std::to_string(l);
            }
            commonText += "\n";
        }
        std::string ownText = "Key,Text\nString,String\n";
        for (int i = 0; i < kLanguageFileKeys; ++i) {
            ownText += "OWN_KEY_" + std::to_string(100000 + i) + ",own text " + std::to_string(i) + "\n";
        }
        const size_t before = heapInUse();
        languages = parse(languageText, "data/table01.csv");
        common = parse(commonText, "data/common_texts.csv");
        own = parse(ownText, "texts/L17.csv");
        fileBytes = heapInUse() - before;

        TextTable* table = TextTable::create(languages->getTable());
        table->setCommonTexts(common->getTable());
        table->installLanguageTexts(kCurrentLanguage, own->getTable());
        setCurrentLanguageIndex(kCurrentLanguage);

        for (int i = 0; i < kKeys; ++i) {
            keys.push_back(keyName(i));
            reference[keyName(i)] = "text " + std::to_string(i) + " in language " + std::to_string(kCurrentLanguage);
        }
        for (int i = 0; i < kLanguageFileKeys; i += 5) {
            keys.push_back("OWN_KEY_" + std::to_string(100000 + i));
            reference[keys.back()] = "own text " + std::to_string(i);
        }
        std::shuffle(keys.begin(), keys.end(), std::mt19937(42));
        keys.resize(kLookupsPerBatch);
        for (const std::string& key : keys) {
            keyStrings.emplace_back(key.c_str());
        }
    }
};

TextSet& textSet() {
    static TextSet set;
    return set;
}

void addMemoryCounters(benchmark::State& state) {
    TextSet& set = textSet();
    state.counters["table_bytes"] = static_cast<double>(TextTable::getGlobal()->getMemoryUsage());
    state.counters["file_bytes"] = static_cast<double>(set.fileBytes);
    state.SetItemsProcessed(state.iterations() * kLookupsPerBatch);
}

void BM_TextGetLocalizedText(benchmark::State& state) {
    TextSet& set = textSet();
    for (auto _ : state) {
        for (const std::string& key : set.keys) {
            benchmark::DoNotOptimize(getLocalizedText(key.c_str()));
        }
    }
    addMemoryCounters(state);
}
BENCHMARK(BM_TextGetLocalizedText);

void BM_TextLocalize(benchmark::State& state) {
    TextSet& set = textSet();
    for (auto _ : state) {
        for (const String& key : set.keyStrings) {
            benchmark::DoNotOptimize(localize(key));
        }
    }
    addMemoryCounters(state);
}
BENCHMARK(BM_TextLocalize);

void BM_TextTableGetText(benchmark::State& state) {
    TextSet& set = textSet();
    TextTable* table = TextTable::getGlobal();
    for (auto _ : state) {
        for (const String& key : set.keyStrings) {
            benchmark::DoNotOptimize(&table->getText(key, kCurrentLanguage));
        }
    }
    addMemoryCounters(state);
}
BENCHMARK(BM_TextTableGetText);

// Reference: the same texts in a std::unordered_map, looked up by std::string.
void BM_TextReferenceUnorderedMap(benchmark::State& state) {
    TextSet& set = textSet();
    for (auto _ : state) {
        for (const std::string& key : set.keys) {
            benchmark::DoNotOptimize(set.reference.find(key));
        }
    }
    state.SetItemsProcessed(state.iterations() * kLookupsPerBatch);
}
BENCHMARK(BM_TextReferenceUnorderedMap);

// Keys that have no text: the key comes back (each is logged once, the first time).
void BM_TextLocalizeMissingKey(benchmark::State& state) {
    TextSet& set = textSet();
    std::vector<String> missing;
    for (int i = 0; i < 64; ++i) {
        missing.emplace_back(("MISSING_KEY_" + std::to_string(i)).c_str());
    }
    for (const String& key : missing) {
        localize(key);
    }
    (void)set;
    for (auto _ : state) {
        for (const String& key : missing) {
            benchmark::DoNotOptimize(localize(key));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(missing.size()));
}
BENCHMARK(BM_TextLocalizeMissingKey);

} // namespace
