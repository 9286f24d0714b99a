#pragma once
// The libcurl multi handle behind one network service. The service hands it transfers;
// poll() moves them on without waiting and hands every ended transfer back through
// Transfer::deliver() from inside poll(), so callbacks run on the thread that polls.
#include <cstddef>
#include <deque>
#include <memory>
#include <vector>

#include <curl/curl.h>

namespace engine::net {

class Transfer {
public:
    Transfer() = default;
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;
    virtual ~Transfer();

    CURL* easy() const { return easy_; }

    // The transfer is over for libcurl (or never reached it). Settles the result and
    // cleans up; runs no caller code, so it is safe inside the queue's bookkeeping.
    virtual void finish(CURLcode result) = 0;
    // Traces the end and runs the caller's callback, which may use the service again.
    virtual void deliver() = 0;

protected:
    CURL* easy_ = nullptr; // owned; the queue takes it out of the multi handle before we die
    char errorBuffer_[CURL_ERROR_SIZE] = {};
};

class TransferQueue {
public:
    TransferQueue();
    ~TransferQueue(); // drops everything pending without running callbacks
    TransferQueue(const TransferQueue&) = delete;
    TransferQueue& operator=(const TransferQueue&) = delete;

    // Starts the transfer; one libcurl refuses fails on the next poll.
    void start(std::unique_ptr<Transfer> transfer);
    // Ends the transfer with `reason` on the next poll, never at once: callers may rely on
    // their callback not running inside the call that made the request.
    void failLater(std::unique_ptr<Transfer> transfer, CURLcode reason);

    // Never waits. A poll() from inside a callback returns at once.
    void poll();
    // Drops every pending transfer; their callbacks never run. Returns how many there were.
    std::size_t abandonAll();
    std::size_t pending() const { return running_.size() + failed_.size() + ready_.size(); }

private:
    void collectFinished();

    CURLM* multi_ = nullptr;
    std::vector<std::unique_ptr<Transfer>> running_; // in start order
    std::deque<std::unique_ptr<Transfer>> failed_;   // end on the next poll
    std::deque<std::unique_ptr<Transfer>> ready_;    // ended, callback not run yet
    bool polling_ = false;
};

} // namespace engine::net
