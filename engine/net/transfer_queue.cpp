/*
 * Moves transfers from running_ or failed_ through ready_ to their callbacks. poll() first gathers
 * all that has ended, calling finish() on what libcurl completed, and only then starts delivering,
 * so caller code never runs while the multi handle is being read. A transfer sits in one list at a
 * time, which is what makes pending() a plain sum.
 */
#include "engine/net/transfer_queue.h"

#include <algorithm>
#include <utility>

#include "engine/net/curl_setup.h"

namespace engine::net {

Transfer::~Transfer() {
    if (easy_) curl_easy_cleanup(easy_);
}

TransferQueue::TransferQueue() {
    ensureCurlReady();
    multi_ = curl_multi_init();
}

TransferQueue::~TransferQueue() {
    abandonAll();
    if (multi_) curl_multi_cleanup(multi_);
}

void TransferQueue::start(std::unique_ptr<Transfer> transfer) {
    if (!multi_ || !transfer->easy() || curl_multi_add_handle(multi_, transfer->easy()) != CURLM_OK) {
        failLater(std::move(transfer), CURLE_FAILED_INIT);
        return;
    }
    running_.push_back(std::move(transfer));
}

void TransferQueue::failLater(std::unique_ptr<Transfer> transfer, CURLcode reason) {
    // finish() runs now but deliver() waits, so the error is settled before the transfer is
    // queued.
    transfer->finish(reason);
    failed_.push_back(std::move(transfer));
}

void TransferQueue::poll() {
    if (polling_) return;
    polling_ = true;
    for (auto& transfer : failed_) ready_.push_back(std::move(transfer));
    failed_.clear();
    collectFinished();

    // Callbacks may start transfers (they wait for the next poll) or abandon everything
    // (which empties ready_ and so ends this loop).
    while (!ready_.empty()) {
        // Taken out of the deque first: the callback may call abandonAll(), which clears ready_
        // and would otherwise destroy the transfer while it is delivering.
        std::unique_ptr<Transfer> transfer = std::move(ready_.front());
        ready_.pop_front();
        transfer->deliver();
    }
    polling_ = false;
}

void TransferQueue::collectFinished() {
    if (running_.empty()) return;
    int stillRunning = 0;
    curl_multi_perform(multi_, &stillRunning);
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
        if (message->msg != CURLMSG_DONE) continue;
        // The message dies with the handle's removal: copy what we need first.
        CURL* easy = message->easy_handle;
        CURLcode result = message->data.result;
        curl_multi_remove_handle(multi_, easy);
        auto it = std::find_if(running_.begin(), running_.end(),
                               [easy](const auto& t) { return t->easy() == easy; });
        if (it == running_.end()) continue;
        std::unique_ptr<Transfer> transfer = std::move(*it);
        running_.erase(it);
        transfer->finish(result);
        ready_.push_back(std::move(transfer));
    }
}

std::size_t TransferQueue::abandonAll() {
    std::size_t count = pending();
    // Handles must leave the multi handle before clear() runs the destructors that clean them up.
    // Those in failed_ and ready_ are not attached to it.
    for (auto& transfer : running_) curl_multi_remove_handle(multi_, transfer->easy());
    running_.clear();
    failed_.clear();
    ready_.clear();
    return count;
}

} // namespace engine::net
