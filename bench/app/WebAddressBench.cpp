// The game's address checks (parse, host or subdomain, port, path boundary) over 10,000 addresses,
// against libcurl's URL parser alone (curl_url_set) on the same addresses: the checks should cost no
// more than a parse.
#include <benchmark/benchmark.h>

#include <curl/curl.h>

#include <string>
#include <vector>

#include "app/WebAddressChecks.h"

namespace {

std::vector<ql::String> webAddressBenchUrls() {
    const char* const forms[] = {
        "https://pages.example/news/%d",        "https://cdn.pages.example/img/%d.png", "https://pages.example.evil/%d",
        "https://evil.invalid/?https://pages.example/%d", "https://user@pages.example/%d", "https://pages.example:8443/%d",
        "http://pages.example/%d",              "https://pages.example/app/../admin/%d",
    };
    std::vector<ql::String> urls;
    urls.reserve(10000);
    for (int i = 0; i < 10000; ++i) {
        urls.push_back(ql::String::format(forms[i % 8], i));
    }
    return urls;
}

void BM_GameAddressChecks(benchmark::State& state) {
    const std::vector<ql::String> urls = webAddressBenchUrls();
    const ql::String base("https://pages.example/");
    for (auto _ : state) {
        int same = 0;
        for (const ql::String& url : urls) {
            same += ql::isSameSite(url, base) ? 1 : 0;
        }
        // Handing the count to the library keeps the compiler from dropping the calls whose
        // results feed it.
        benchmark::DoNotOptimize(same);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(urls.size()));
}
BENCHMARK(BM_GameAddressChecks);

void BM_CurlUrlParseOnly(benchmark::State& state) {
    const std::vector<ql::String> urls = webAddressBenchUrls();
    // One handle serves the whole run: setting CURLUPART_URL replaces the previous address, so
    // making and freeing the handle stay outside the timing.
    CURLU* handle = curl_url();
    for (auto _ : state) {
        int parsed = 0;
        for (const ql::String& url : urls) {
            parsed += curl_url_set(handle, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK ? 1 : 0;
        }
        benchmark::DoNotOptimize(parsed);
    }
    curl_url_cleanup(handle);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(urls.size()));
}
BENCHMARK(BM_CurlUrlParseOnly);

} // namespace
