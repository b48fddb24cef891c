// Fitting a text field's text into its box with DejaVu Sans at 20 px (skipped without the font).
//  - BM_TextFitLine: one line shrunk to half its width; reference BM_MeasureTextWidth: the font's width
//    measurement of the same text alone (fitting's floor).
//  - BM_TextFitWrapped: twelve words wrapped into a 120 x 40 box (several layouts in 5 % steps);
//    reference BM_LayoutOnce: one wrapped layout of the text at full size.
//  - BM_TextFitWrappedWholePoints: the same box fitted by whole points (autoFit off: the height fit
//    bisects between the size and the proportional estimate); reference BM_LayoutOnce.
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>

#include "text/Font.h"
#include "text/ITextLayout.h"
#include "ui/TextField.h"

namespace {

constexpr const char kSans[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char kLine[] = "A rather long line of text for the button label";
const char kWords[] = "one two three four five six seven eight nine ten eleven twelve";

std::unique_ptr<ql::Font> sans() {
    if (!std::ifstream(kSans).good()) return nullptr;
    return std::unique_ptr<ql::Font>(ql::Font::createFromFile(ql::String(kSans), 20));
}

void BM_TextFitLine(benchmark::State& state) {
    auto font = sans();
    if (!font) {
        state.SkipWithError("DejaVu Sans is not installed");
        return;
    }
    ql::TextField field;
    field.setFont(font.get());
    field.setText(ql::String(kLine));
    const float half = static_cast<float>(font->measureTextWidth(field.getText())) / 2.0f;
    for (auto _ : state) {
        field.setBox({0, 0, half, 30}); // marks the fit stale
        benchmark::DoNotOptimize(field.fitText());
    }
}
BENCHMARK(BM_TextFitLine);

void BM_MeasureTextWidth(benchmark::State& state) {
    auto font = sans();
    if (!font) {
        state.SkipWithError("DejaVu Sans is not installed");
        return;
    }
    const ql::String text(kLine);
    for (auto _ : state) {
        benchmark::DoNotOptimize(font->measureTextWidth(text));
    }
}
BENCHMARK(BM_MeasureTextWidth);

void BM_TextFitWrapped(benchmark::State& state) {
    auto font = sans();
    if (!font) {
        state.SkipWithError("DejaVu Sans is not installed");
        return;
    }
    ql::TextField field;
    field.setFont(font.get());
    field.setMultiline(true);
    field.setText(ql::String(kWords));
    for (auto _ : state) {
        field.setBox({0, 0, 120, 40});
        benchmark::DoNotOptimize(field.fitText());
    }
    state.counters["scale"] = field.getGlyphScale();
}
BENCHMARK(BM_TextFitWrapped);

void BM_TextFitWrappedWholePoints(benchmark::State& state) {
    auto font = sans();
    if (!font) {
        state.SkipWithError("DejaVu Sans is not installed");
        return;
    }
    ql::TextField field;
    field.setFont(font.get());
    field.setAutoFit(false);
    field.setMultiline(true);
    field.setText(ql::String(kWords));
    field.setBox({0, 0, 120, 40});
    for (auto _ : state) {
        field.fitToBoxHeight(true);
    }
    state.counters["size"] = field.getFontSize();
}
BENCHMARK(BM_TextFitWrappedWholePoints);

void BM_LayoutOnce(benchmark::State& state) {
    auto font = sans();
    if (!font) {
        state.SkipWithError("DejaVu Sans is not installed");
        return;
    }
    const ql::String text(kWords);
    for (auto _ : state) {
        std::unique_ptr<ql::ITextLayout> layout(font->createLayout(text, 0, true, 0, 120, 40, 1.0f, 0.0f));
        benchmark::DoNotOptimize(layout->textHeight());
    }
}
BENCHMARK(BM_LayoutOnce);

} // namespace
