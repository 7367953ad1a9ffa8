#pragma once
// The memory all requests being read may hold for their bodies at once. A body is claimed as
// its bytes arrive, not as its header announces them, so a request that announces much and
// sends little holds little. A body that does not fit is refused (503) instead of letting
// several large uploads exhaust memory.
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

        // Extends the claim to `total` bytes; false, with the claim unchanged, when they do not fit.
        bool grow_to(std::uint64_t total) {
            if (!budget_ || total <= bytes_) return budget_ != nullptr;
            if (!budget_->take(total - bytes_)) return false;
            bytes_ = total;
            return true;
        }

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
        if (!take(bytes)) return {};
        return {this, bytes};
    }

private:
    bool take(std::uint64_t bytes) {
        std::uint64_t used = used_.load();
        do {
            if (bytes > capacity_ - used) return false;
        } while (!used_.compare_exchange_weak(used, used + bytes));
        return true;
    }

    const std::uint64_t capacity_;
    std::atomic<std::uint64_t> used_{0};
};

}  // namespace zelk
