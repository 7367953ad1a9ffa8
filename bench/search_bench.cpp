// The search of the stored conversations in-process, on a store that make_store.py wrote:
// CPU time per search, which a busy machine disturbs less than the wall-clock figures of
// search_scale.mjs.
//   ZELK_SEARCH_STORE=DIR build/bench/search_bench      (DIR holds sessions.json)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "base/caseless_finder.h"
#include "store/session_manager.h"

namespace zelk {
namespace {

SessionManager& store() {
    static const std::unique_ptr<SessionManager> loaded = [] {
        const char* directory = std::getenv("ZELK_SEARCH_STORE");
        if (!directory) {
            std::fputs("[bench] ZELK_SEARCH_STORE must name a directory holding sessions.json\n", stderr);
            std::exit(2);
        }
        return std::make_unique<SessionManager>(directory);
    }();
    return *loaded;
}

void Search(benchmark::State& state, const char* text) {
    SessionManager& sessions = store();
    const CaselessFinder finder(text);
    for (auto _ : state) benchmark::DoNotOptimize(sessions.search_json(finder, 0, 100));
    state.counters["conversations"] = static_cast<double>(
        std::stoul(sessions.session_list_json(0, 1).substr(10)));
}

BENCHMARK_CAPTURE(Search, common_word, "parser")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Search, case_variant, "PARSER")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Search, cjk, "配置 文件")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Search, phrase, "refactor of the parser so")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Search, nowhere, "no such words")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Search, only_in_member_names, "user")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Search, with_a_quote, "\"the")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zelk

BENCHMARK_MAIN();
