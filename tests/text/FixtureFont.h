#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// A TrueType font built in memory for exact layout tests. 1000 units per em, ascent 800, descent 200.
// Glyphs (id: character, advance, box):
//   0 .notdef 500 (0,0)-(400,700)      4 'i' 300 (50,0)-(250,700)
//   1 'A' 600 (0,0)-(600,700)           5 the 'fi' ligature 550 (0,0)-(550,700)
//   2 'V' 600 (0,0)-(600,700)           6 U+0301 combining acute 0 (-400,750)-(-200,900), a mark
//   3 'f' 400 (0,0)-(400,700)           7 space 250, no outline
// A legacy kern pair A,V of -100 and a GSUB 'liga' ligature f,i -> fi; GDEF classes mark 6 as a mark.

namespace ql::fixture {

class Bytes {
public:
    std::vector<uint8_t> data;
    void u8(uint32_t v) { data.push_back(static_cast<uint8_t>(v)); }
    void u16(uint32_t v) { u8(v >> 8); u8(v); }
    void s16(int v) { u16(static_cast<uint16_t>(static_cast<int16_t>(v))); }
    void u32(uint32_t v) { u16(v >> 16); u16(v & 0xFFFF); }
    void tag(const char* t) { for (int i = 0; i < 4; ++i) u8(static_cast<uint8_t>(t[i])); }
    void append(const Bytes& b) { data.insert(data.end(), b.data.begin(), b.data.end()); }
    void pad4() { while (data.size() % 4) u8(0); }
    size_t size() const { return data.size(); }
};

struct Box {
    int x0, y0, x1, y1;
};

// fullName, when given, goes into a name table as the full name (id 4, Windows platform, US English,
// UTF-16BE; ASCII expected); without it the font has no name table.
inline std::vector<uint8_t> makeFixtureFont(const std::string& fullName = {}) {
    const int advances[8] = {500, 600, 600, 400, 300, 550, 0, 250};
    const Box boxes[8] = {{0, 0, 400, 700},    {0, 0, 600, 700},    {0, 0, 600, 700},   {0, 0, 400, 700},
                          {50, 0, 250, 700},   {0, 0, 550, 700},    {-400, 750, -200, 900}, {0, 0, 0, 0}};
    const int kGlyphs = 8;
    std::map<std::string, Bytes> tables;

    // glyf and loca (long offsets).
    Bytes glyf, loca;
    for (int g = 0; g < kGlyphs; ++g) {
        loca.u32(static_cast<uint32_t>(glyf.size()));
        if (g == 7) continue; // empty glyph
        const Box& b = boxes[g];
        glyf.s16(1); // one contour
        glyf.s16(b.x0); glyf.s16(b.y0); glyf.s16(b.x1); glyf.s16(b.y1);
        glyf.u16(3);  // end point of the contour
        glyf.u16(0);  // no instructions
        for (int i = 0; i < 4; ++i) glyf.u8(0x01); // on curve, long coordinates
        const int xs[4] = {b.x0, b.x0, b.x1, b.x1}, ys[4] = {b.y0, b.y1, b.y1, b.y0};
        int px = 0, py = 0;
        for (int x : xs) { glyf.s16(x - px); px = x; }
        for (int y : ys) { glyf.s16(y - py); py = y; }
        glyf.pad4();
    }
    loca.u32(static_cast<uint32_t>(glyf.size()));
    tables["glyf"] = glyf;
    tables["loca"] = loca;

    Bytes head;
    head.u32(0x00010000); head.u32(0x00010000); head.u32(0); head.u32(0x5F0F3CF5);
    head.u16(0x000B); head.u16(1000);
    for (int i = 0; i < 4; ++i) head.u32(0); // created, modified
    head.s16(-400); head.s16(0); head.s16(600); head.s16(900);
    head.u16(0); head.u16(8); head.s16(2); head.s16(1); head.s16(0);
    tables["head"] = head;

    Bytes hhea;
    hhea.u32(0x00010000); hhea.s16(800); hhea.s16(-200); hhea.s16(0); hhea.u16(600);
    hhea.s16(-400); hhea.s16(0); hhea.s16(600); hhea.s16(1); hhea.s16(0); hhea.s16(0);
    for (int i = 0; i < 4; ++i) hhea.s16(0);
    hhea.s16(0); hhea.u16(kGlyphs);
    tables["hhea"] = hhea;

    Bytes maxp;
    maxp.u32(0x00010000); maxp.u16(kGlyphs); maxp.u16(4); maxp.u16(1); maxp.u16(0); maxp.u16(0);
    maxp.u16(2); maxp.u16(0); maxp.u16(0); maxp.u16(0); maxp.u16(0); maxp.u16(0); maxp.u16(0); maxp.u16(0); maxp.u16(0);
    tables["maxp"] = maxp;

    Bytes hmtx;
    for (int g = 0; g < kGlyphs; ++g) { hmtx.u16(static_cast<uint32_t>(advances[g])); hmtx.s16(boxes[g].x0); }
    tables["hmtx"] = hmtx;

    // cmap format 4: one segment per character plus the final one.
    const std::vector<std::pair<uint16_t, uint16_t>> map = {
        {0x20, 7}, {0x41, 1}, {0x56, 2}, {0x66, 3}, {0x69, 4}, {0x301, 6}};
    Bytes sub;
    const uint16_t segs = static_cast<uint16_t>(map.size() + 1);
    sub.u16(4); sub.u16(static_cast<uint32_t>(16 + 8 * segs)); sub.u16(0); sub.u16(segs * 2u);
    sub.u16(4); sub.u16(1); sub.u16(segs * 2u - 4); // search fields (unused by readers)
    for (const auto& [c, g] : map) sub.u16(c);
    sub.u16(0xFFFF);
    sub.u16(0);
    for (const auto& [c, g] : map) sub.u16(c);
    sub.u16(0xFFFF);
    for (const auto& [c, g] : map) sub.u16(static_cast<uint16_t>(g - c));
    sub.u16(1);
    for (size_t i = 0; i < segs; ++i) sub.u16(0);
    Bytes cmap;
    cmap.u16(0); cmap.u16(1); cmap.u16(3); cmap.u16(1); cmap.u32(12);
    cmap.append(sub);
    tables["cmap"] = cmap;

    Bytes kern; // version 0, one format-0 subtable with one pair
    kern.u16(0); kern.u16(1);
    kern.u16(0); kern.u16(6 + 8 + 6); kern.u16(0x0001);
    kern.u16(1); kern.u16(6); kern.u16(0); kern.u16(0);
    kern.u16(1); kern.u16(2); kern.s16(-100);
    tables["kern"] = kern;

    // GSUB: script DFLT -> default language system -> feature 0 'liga' -> lookup 0 (ligature f i -> fi).
    Bytes gsub;
    gsub.u32(0x00010000); gsub.u16(10); gsub.u16(30); gsub.u16(44);
    // ScriptList at 10
    gsub.u16(1); gsub.tag("DFLT"); gsub.u16(8);
    gsub.u16(4); gsub.u16(0);                          // Script: default LangSys at 4
    gsub.u16(0); gsub.u16(0xFFFF); gsub.u16(1); gsub.u16(0); // LangSys: feature 0
    // FeatureList at 30
    gsub.u16(1); gsub.tag("liga"); gsub.u16(8);
    gsub.u16(0); gsub.u16(1); gsub.u16(0);
    // LookupList at 44
    gsub.u16(1); gsub.u16(4);
    gsub.u16(4); gsub.u16(0); gsub.u16(1); gsub.u16(8); // Lookup type 4, one subtable at 8
    // LigatureSubst at lookup + 8
    gsub.u16(1); gsub.u16(8); gsub.u16(1); gsub.u16(14); // format 1, coverage at 8, one set at 14
    gsub.u16(1); gsub.u16(1); gsub.u16(3);                // Coverage format 1: glyph 3 ('f')
    gsub.u16(1); gsub.u16(4);                             // LigatureSet: one ligature at 4
    gsub.u16(5); gsub.u16(2); gsub.u16(4);                // Ligature fi: glyph 5, two components, 'i'
    tables["GSUB"] = gsub;

    Bytes gdef; // class definition: 5 ligature, 6 mark
    gdef.u32(0x00010000); gdef.u16(12); gdef.u16(0); gdef.u16(0); gdef.u16(0);
    gdef.u16(1); gdef.u16(0); gdef.u16(8); // format 1 from glyph 0, eight classes
    for (int c : {1, 1, 1, 1, 1, 2, 3, 1}) gdef.u16(static_cast<uint32_t>(c));
    tables["GDEF"] = gdef;

    if (!fullName.empty()) {
        Bytes name; // format 0, one record, the string storage right after it
        name.u16(0); name.u16(1); name.u16(6 + 12);
        name.u16(3); name.u16(1); name.u16(0x409); name.u16(4);
        name.u16(static_cast<uint32_t>(2 * fullName.size())); name.u16(0);
        for (char c : fullName) name.u16(static_cast<uint8_t>(c));
        tables["name"] = name;
    }

    // The file: the table directory sorted by tag, then the tables.
    Bytes font;
    const uint16_t count = static_cast<uint16_t>(tables.size());
    font.u32(0x00010000); font.u16(count); font.u16(128); font.u16(3); font.u16(count * 16u - 128);
    uint32_t offset = 12 + 16u * count;
    std::vector<const Bytes*> order;
    for (const auto& [name, table] : tables) {
        font.tag(name.c_str());
        font.u32(0);
        font.u32(offset);
        font.u32(static_cast<uint32_t>(table.size()));
        offset += static_cast<uint32_t>((table.size() + 3) & ~size_t{3});
        order.push_back(&table);
    }
    for (const Bytes* table : order) {
        font.append(*table);
        font.pad4();
    }
    return font.data;
}

} // namespace ql::fixture
