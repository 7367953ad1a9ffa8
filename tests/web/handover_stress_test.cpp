// The hand-over under contention: replies over HTTP and WebSocket and stops from the page
// race against a call that keeps opening waits which are served, stopped or time out.
// Every reply must be accounted for exactly once.
#include <atomic>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include "web/feedback_intake.h"
#include "web_service_fixture.h"

namespace zelk::testing {
namespace {

struct Round {
    WaitOutcome::Kind kind;
    std::string feedback;
    bool standby;
};

TEST(HandOverUnderContention, EveryReplyIsHandedOverOrQueuedExactlyOnce) {
    constexpr int HTTP_SENDERS = 4, WS_SENDERS = 3, REPLIES_EACH = 60;
    WebService service;
    service.start_web();
    RunState& state = service.state();

    // Counts every feedback_pending, that is every WebSocket reply that was queued.
    auto observer = connected_client(service);

    std::atomic<bool> replies_done{false};
    std::vector<Round> rounds;
    std::thread agent([&] {
        std::mt19937 random(7);
        while (!replies_done || state.has_pending()) {
            const bool standby = random() % 4 == 0;
            if (standby) {
                service.sessions().force_new_conversation();
                state.enter_standby("Report of round " + std::to_string(rounds.size()), "/home/user/p");
            } else {
                state.leave_standby();
            }
            const WaitTicket ticket = state.open_call();
            const WaitOutcome outcome =
                state.wait_for_reply(ticket, std::chrono::milliseconds(random() % 8), service.sessions());
            rounds.push_back({outcome.kind, outcome.result.feedback, standby});
        }
    });

    std::mutex http_mutex;
    std::map<std::string, bool> http_pending;  // reply id -> queued?
    std::vector<std::thread> senders;
    for (int t = 0; t < HTTP_SENDERS; ++t)
        senders.emplace_back([&, t] {
            std::mt19937 random(100 + t);
            for (int i = 0; i < REPLIES_EACH; ++i) {
                const std::string id = "h" + std::to_string(t) + "-" + std::to_string(i);
                const ordered_json reply = post_json(service.http_port(), "/submit", {{"feedback", id}}).json();
                std::lock_guard lock(http_mutex);
                http_pending[id] = reply.at("pending").get<bool>();
                if (random() % 3 == 0) std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
            }
        });
    for (int t = 0; t < WS_SENDERS; ++t)
        senders.emplace_back([&, t] {
            std::mt19937 random(200 + t);
            auto sender = connected_client(service);
            for (int i = 0; i < REPLIES_EACH; ++i) {
                sender->send(ordered_json{{"type", "submit_feedback"}, {"feedback", "w" + std::to_string(t) + "-" + std::to_string(i)}});
                if (random() % 3 == 0) std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
            }
            sender->drain_until_pong();  // all of this client's replies have been taken in
        });
    std::atomic<int> stops_accepted{0};
    std::atomic<bool> stopping{true};
    std::thread stopper([&] {
        while (stopping) {
            if (http_post(service.http_port(), "/api/stop").json().at("stopped") == true) ++stops_accepted;
            std::this_thread::sleep_for(4ms);
        }
    });

    for (auto& sender : senders) sender.join();
    stopping = false;
    stopper.join();
    replies_done = true;
    agent.join();

    std::size_t ws_queued = 0;
    for (const ordered_json& message : observer->drain_until_pong()) ws_queued += message.at("type") == "feedback_pending";

    // Tally what the waits returned.
    std::multiset<std::string> returned;
    std::set<std::string> handed_over, taken_from_queue;
    int stops_returned = 0, conversations_due = 0, timeouts = 0;
    for (const Round& round : rounds) {
        if (round.kind == WaitOutcome::Kind::TimedOut) ++timeouts;
        if (round.kind != WaitOutcome::Kind::Reply && round.kind != WaitOutcome::Kind::QueuedReply) continue;
        if (round.feedback == STOP_FEEDBACK_TEXT) {
            ++stops_returned;
            continue;
        }
        returned.insert(round.feedback);
        (round.kind == WaitOutcome::Kind::Reply ? handed_over : taken_from_queue).insert(round.feedback);
        conversations_due += round.standby;
    }

    // Never twice.
    EXPECT_EQ(std::set<std::string>(returned.begin(), returned.end()).size(), returned.size());
    // Every reply the server said it handed over reached a wait, and nothing else was handed over.
    std::size_t http_handed = 0;
    for (const auto& [id, queued] : http_pending) {
        if (queued) {
            EXPECT_FALSE(handed_over.count(id)) << id;
        } else {
            ++http_handed;
            EXPECT_TRUE(handed_over.count(id)) << id << " was handed over but no wait returned it";
        }
    }
    const std::size_t ws_sent = WS_SENDERS * REPLIES_EACH;
    EXPECT_EQ(handed_over.size(), http_handed + (ws_sent - ws_queued));
    for (const std::string& id : taken_from_queue)
        EXPECT_TRUE(id[0] == 'w' || http_pending.at(id)) << id << " came from the queue but was not queued";
    EXPECT_EQ(stops_returned, stops_accepted.load());
    EXPECT_FALSE(state.has_pending());
    // Exactly one conversation per standby round that got a reply, never a second one.
    EXPECT_EQ(service.sessions().get_all_sessions().size(), static_cast<std::size_t>(conversations_due));

    // The run must really have mixed all outcomes for the checks above to mean something.
    EXPECT_GT(handed_over.size(), 0u);
    EXPECT_GT(taken_from_queue.size(), 0u);
    EXPECT_GT(timeouts, 0);
    EXPECT_GT(stops_returned, 0);
    EXPECT_GT(ws_queued, 0u);
    EXPECT_LT(ws_queued, ws_sent);
}

}  // namespace
}  // namespace zelk::testing
