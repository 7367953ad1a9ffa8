// Cost of one recorded reply as the conversation store grows, and of the title heuristics.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <system_error>
#include <filesystem>
#include <string>

#include "base/json_file.h"
#include "store/record_index.h"
#include "store/session_manager.h"
#include "store/title_heuristics.h"

namespace zelk {
namespace {

std::string repeated(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

// About 700 bytes: a typical agent report mixing Chinese prose and code names.
const std::string REPORT = repeated("已完成登录页面的重构，修复了 src/login.tsx 中的样式问题。", 10);
const std::string REPLY = "看起来不错，继续下一步，顺便把注册页面也改一下";

// A storage directory holding `conversations` finished conversations of 20 messages each.
std::filesystem::path make_store(int conversations) {
    std::string pattern = (std::filesystem::temp_directory_path() / "zelk-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    ordered_json list = ordered_json::array();
    for (int c = 0; c < conversations; ++c) {
        ordered_json messages = ordered_json::array();
        for (int m = 0; m < 10; ++m) {
            messages.push_back({{"role", "ai"}, {"text", REPORT}, {"timestamp", "2025-03-07T14:05:09.123456"}});
            messages.push_back({{"role", "user"}, {"text", REPLY}, {"timestamp", "2025-03-07T14:06:09.654321"},
                                {"image_count", 0}});
        }
        char id[9];
        std::snprintf(id, sizeof id, "%08x", c);
        list.push_back({{"id", id},
                        {"timestamp", "2025-03-07T14:05:09.123456"},
                        {"project_directory", "/home/user/projects/web-app"},
                        {"summary", REPORT},
                        {"auto_title", "登录页面重构"},
                        {"title_source", "user"},
                        {"messages", std::move(messages)},
                        {"feedback", REPLY},
                        {"image_count", 0},
                        {"images_meta", ordered_json::array()},
                        {"status", "completed"},
                        {"completed_at", "2025-03-07T14:06:09.654321"}});
    }
    write_file_atomically(std::filesystem::path(pattern) / "sessions.json", dump_pretty(list));
    return pattern;
}

// With `saved`, each iteration also waits until the change is in the file; without, it
// measures what the caller of complete_session waits for (the writer thread saves behind it).
void run_complete_session(benchmark::State& state, bool saved) {
    const auto dir = make_store(static_cast<int>(state.range(0)));
    {
        SessionManager store(dir);
        store.create_session(REPORT, "/home/user/projects/web-app");
        for (auto _ : state) {
            store.complete_session(REPLY, {});
            if (saved) store.flush();
        }
        store.flush();
        state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(store.file_path())) / 1e6;
    }
    std::error_code error;
    std::filesystem::remove_all(dir, error);
}

void BM_complete_session(benchmark::State& state) { run_complete_session(state, false); }
void BM_complete_session_saved(benchmark::State& state) { run_complete_session(state, true); }
BENCHMARK(BM_complete_session_saved)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_complete_session)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Indexing a store file at load: every record checked, and its light listing entry written.
void BM_index_records(benchmark::State& state) {
    const auto dir = make_store(static_cast<int>(state.range(0)));
    std::string text = read_whole_file(dir / "sessions.json").value();
    const std::size_t size = text.size();
    text.append(JSON_READ_AHEAD, ' ');
    std::string reason;
    for (auto _ : state) benchmark::DoNotOptimize(index_records(std::string_view(text).substr(0, size), text.size(), reason));
    std::error_code error;
    std::filesystem::remove_all(dir, error);
}
BENCHMARK(BM_index_records)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

// The light listing entry of a parsed record, written again after each change.
void BM_fields_of(benchmark::State& state) {
    const ordered_json record = {{"id", "0000002a"},
                                 {"timestamp", "2025-03-07T14:05:09.123456"},
                                 {"summary", REPORT},
                                 {"auto_title", "登录页面重构"},
                                 {"messages", ordered_json::array({{{"role", "user"}, {"text", REPLY}}})},
                                 {"status", "completed"},
                                 {"completed_at", "2025-03-07T14:06:09.654321"}};
    for (auto _ : state) benchmark::DoNotOptimize(fields_of(record));
}
BENCHMARK(BM_fields_of)->Unit(benchmark::kMicrosecond);

void BM_generate_topic(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(_generate_topic(REPORT));
}
BENCHMARK(BM_generate_topic)->Unit(benchmark::kMicrosecond);

void BM_generate_topic_from_user(benchmark::State& state) {
    const std::string reply = "背景：我是新手。请帮我分析一下这段代码为什么在高并发场景下会出现内存泄漏问题";
    for (auto _ : state) benchmark::DoNotOptimize(_generate_topic_from_user(reply));
}
BENCHMARK(BM_generate_topic_from_user)->Unit(benchmark::kMicrosecond);

void BM_is_greeting(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(_is_greeting(REPORT));
}
BENCHMARK(BM_is_greeting)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zelk

BENCHMARK_MAIN();
