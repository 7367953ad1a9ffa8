#pragma once
// The memory all requests being read may hold for their bodies at once. A request whose body
// does not fit is refused (503) instead of letting several large uploads exhaust memory.
#include <atomic>
#include <cstdint>

namespace zelk {

class BodyBudget {
public:
    explicit BodyBudget(std::uint64_t capacity) : capacity_(capacity) {}

    // A claim on part of the budget, given back when it goes.
    class Claim {
    public:
        Claim() = default;
        Claim(BodyBudget* budget, std::uint64_t bytes) : budget_(budget), bytes_(bytes) {}
        Claim(Claim&& other) noexcept : budget_(other.budget_), bytes_(other.bytes_) { other.budget_ = nullptr; }
        Claim& operator=(Claim&& other) noexcept {
            if (this != &other) {
                release();
                budget_ = other.budget_;
                bytes_ = other.bytes_;
                other.budget_ = nullptr;
            }
            return *this;
        }
        ~Claim() { release(); }
        explicit operator bool() const { return budget_ != nullptr; }

    private:
        void release() {
            if (budget_) budget_->used_ -= bytes_;
            budget_ = nullptr;
        }
        BodyBudget* budget_ = nullptr;
        std::uint64_t bytes_ = 0;
    };

    // An empty claim when the bytes do not fit beside what others hold.
    Claim claim(std::uint64_t bytes) {
        std::uint64_t used = used_.load();
        do {
            if (bytes > capacity_ - used) return {};
        } while (!used_.compare_exchange_weak(used, used + bytes));
        return {this, bytes};
    }

private:
    const std::uint64_t capacity_;
    std::atomic<std::uint64_t> used_{0};
};

}  // namespace zelk
