// Native threads for a lab run, which touch no Python object: each runs the
// task until it returns, fails or is asked to stop. The pool joins every
// thread when it goes, on every path out of the call that made it.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vantor::lab {

class worker_pool {
public:
    using task = std::function<void(const std::atomic<bool>& stop)>;

    worker_pool(unsigned threads, const task& work) {
        running_ = threads;
        for (unsigned i = 0; i < threads; ++i) {
            threads_.emplace_back([this, work] { run(work); });
        }
    }

    worker_pool(const worker_pool&) = delete;
    worker_pool& operator=(const worker_pool&) = delete;

    ~worker_pool() { join(); }

    // Whether every thread has ended, after waiting at most `wait`.
    bool wait_for(std::chrono::microseconds wait) {
        std::unique_lock lock(mutex_);
        return ended_.wait_for(lock, wait, [this] { return running_ == 0; });
    }

    // Joins every thread, then rethrows the first failure of one.
    void finish() {
        join();
        if (failure_) {
            std::rethrow_exception(failure_);
        }
    }

private:
    void run(const task& work) {
        try {
            work(stop_);
        } catch (...) {
            const std::lock_guard lock(mutex_);
            if (!failure_) {
                failure_ = std::current_exception();
            }
            stop_ = true;
        }
        const std::lock_guard lock(mutex_);
        --running_;
        ended_.notify_all();
    }

    void join() {
        stop_ = true;
        for (std::thread& thread : threads_) {
            if (thread.joinable()) {
                thread.join();
            }
        }
    }

    std::atomic<bool> stop_ = false;
    std::mutex mutex_;
    std::condition_variable ended_;
    unsigned running_ = 0;
    std::exception_ptr failure_;
    std::vector<std::thread> threads_;
};

}  // namespace vantor::lab
