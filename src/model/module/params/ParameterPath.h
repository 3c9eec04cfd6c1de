#pragma once
#include <atomic>
#include <cstdint>
#include <memory>

namespace tarvik {

// Derived state marked stale by parameter changes and rebuilt by the
// processing thread at the start of its next block: coefficients, gains,
// anything cheap to compute from the current parameter values.
//
//     parameterChanged: dirty_.mark(kCoefficients);          // any thread
//     process:          if (dirty_.take()) updateCoefficients();
//
// Threads: mark from any thread; take on the processing thread only. One
// atomic word; marks made while a rebuild runs are kept for the next take.
class ChangeFlags {
public:
    static constexpr uint32_t kAll = ~0u;

    void mark(uint32_t bits = kAll) { bits_.fetch_or(bits, std::memory_order_release); }
    // The marks since the last take (0: nothing changed), cleared.
    // Most blocks find nothing: a plain load first spares them the locked
    // exchange (a mark it misses is taken at the next block).
    uint32_t take()
    {
        if (bits_.load(std::memory_order_relaxed) == 0)
            return 0;
        return bits_.exchange(0, std::memory_order_acquire);
    }
    bool pending() const { return bits_.load(std::memory_order_relaxed) != 0; }

private:
    std::atomic<uint32_t> bits_{kAll};
};

// Hands heavy state (a table, FIR taps, a delay buffer) built on the GUI
// thread to the processing thread without a lock, and makes sure it is
// freed on the GUI thread, never on the processing thread.
//
//     GUI thread:        taps_.publish(std::make_unique<Taps>(...));
//     processing thread: Taps* t = taps_.acquire();   // once per block
//     GUI/idle thread:   taps_.collect();             // frees what was replaced
//
// The processing thread switches to the newest published object at acquire
// and puts the one it leaves on a retired list (a push without allocation:
// the list node came with the object); publish, collect and the destructor
// free the list. An offer replaced before any block took it is freed by
// publish at once.
//
// Threads: publish and collect on one non-real-time thread (GUI or idle);
// acquire and current on the processing thread; construction, settle and
// destruction while no block runs.
template <class T>
class HandOver {
public:
    HandOver() = default;
    explicit HandOver(std::unique_ptr<T> initial) : current_(new Node{std::move(initial), nullptr}) {}
    ~HandOver()
    {
        collect();
        delete pending_.load(std::memory_order_relaxed);
        delete current_;
    }
    HandOver(const HandOver&) = delete;
    HandOver& operator=(const HandOver&) = delete;

    // Offers next to the processing thread; frees the retired objects.
    void publish(std::unique_ptr<T> next)
    {
        collect();
        delete pending_.exchange(new Node{std::move(next), nullptr}, std::memory_order_acq_rel);
    }

    // Frees the objects the processing thread left.
    void collect()
    {
        Node* n = retired_.exchange(nullptr, std::memory_order_acquire);
        while (n) {
            Node* next = n->next;
            delete n;
            n = next;
        }
    }

    // The object to use for this block (null until one was published).
    T* acquire()
    {
        if (pending_.load(std::memory_order_relaxed) != nullptr) {
            if (Node* next = pending_.exchange(nullptr, std::memory_order_acq_rel)) {
                if (current_) {
                    current_->next = retired_.load(std::memory_order_relaxed);
                    while (!retired_.compare_exchange_weak(current_->next, current_, std::memory_order_release,
                                                           std::memory_order_relaxed)) {
                    }
                }
                current_ = next;
            }
        }
        return current();
    }
    // The object acquired last, without looking for a newer one.
    T* current() const { return current_ ? current_->object.get() : nullptr; }

    // While no block runs: the newest object becomes current now.
    void settle()
    {
        acquire();
        collect();
    }

private:
    struct Node {
        std::unique_ptr<T> object;
        Node* next;
    };

    std::atomic<Node*> pending_{nullptr};
    std::atomic<Node*> retired_{nullptr};
    Node* current_ = nullptr;  // processing thread
};

} // namespace tarvik
