#include "main/SystemFont.h"

#include <cstdio>

#include "core/String.h"
#include "text/Font.h"

ql::Font* openSystemSansFont(int size) {
    const char* sans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    FILE* f = std::fopen(sans, "rb");
    if (f == nullptr) {
        return nullptr;
    }
    std::fclose(f);
    return ql::Font::createFromFile(ql::String(sans), size);
}
