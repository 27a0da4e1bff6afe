// A collector of analytics batches on the loopback address, for the upload tests: it checks
// each batch's signature, counts every event by id, and can fail requests or hold an answer.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <thread>

#include "engine/services/Hmac.h"

namespace testing_services {

// One background thread accepts a connection, reads one request, answers it and closes, so
// requests are handled strictly one after another. Tests set the behaviour and read the counts
// from their own thread; `mMutex` guards the fields both sides touch. The secret, the port and the
// descriptors are set before the thread starts and need no lock.
class Collector {
public:
    explicit Collector(std::string secret) : mSecret(std::move(secret)) {
        mListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;  // any free port
        if (mListen < 0 || ::bind(mListen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::listen(mListen, 16) != 0 || ::pipe2(mStopPipe, O_CLOEXEC) != 0)
            throw std::runtime_error("the collector cannot listen on the loopback address");
        // Port 0 let the system choose, so the real port has to be asked for after binding;
        // `url()` is built from it.
        socklen_t len = sizeof addr;
        ::getsockname(mListen, reinterpret_cast<sockaddr*>(&addr), &len);
        mPort = ntohs(addr.sin_port);
        // Started last, because `serve` uses the socket and the pipe at once.
        mThread = std::thread([this] { serve(); });
    }
    // The byte wakes the thread wherever it is polling. Nobody reads it, so later polls see it too
    // and the thread unwinds from `handle` as well as from `serve`.
    ~Collector() {
        (void)!::write(mStopPipe[1], "x", 1);
        // The descriptors are closed only after this, as the thread may use them until it ends.
        mThread.join();
        ::close(mListen);
        ::close(mStopPipe[0]);
        ::close(mStopPipe[1]);
    }

    std::string url() const { return "http://127.0.0.1:" + std::to_string(mPort) + "/events"; }

    // Every other request (the first, the third, ...) is answered 503 without being looked at.
    void failEveryOther(bool on) {
        std::lock_guard lock(mMutex);
        mFailEveryOther = on;
    }
    // The next `count` requests are answered `status` (with a Retry-After header when one is
    // given) and their events not taken; their ids are kept in refused().
    void answerNext(int count, int status, std::string retryAfter = {}) {
        std::lock_guard lock(mMutex);
        mAnswerCount = count;
        mAnswerStatus = status;
        mRetryAfter = std::move(retryAfter);
    }
    std::map<std::string, int> refused() const {
        std::lock_guard lock(mMutex);
        return mRefused;
    }
    // The next batch is recorded, but no answer is given until the sender hangs up.
    void holdNextAnswer() {
        // `mHeld` is reset along with the request, or a hold from before would let `waitUntilHeld`
        // return at once.
        std::lock_guard lock(mMutex);
        mHoldNext = true;
        mHeld = false;
    }
    void waitUntilHeld() {
        std::unique_lock lock(mMutex);
        // The condition is checked before sleeping, so a batch that was held before this call is
        // not missed.
        mChanged.wait(lock, [&] { return mHeld; });
    }
    void waitForIds(size_t count) {
        std::unique_lock lock(mMutex);
        // Counts different ids, not arrivals: an event sent twice adds one. Events in refused
        // requests do not count.
        mChanged.wait(lock, [&] { return mReceived.size() >= count; });
    }

    // Times each event id arrived, counting repeats.
    std::map<std::string, int> received() const {
        // The map is copied under the lock, so the caller can read it while the thread goes on
        // counting.
        std::lock_guard lock(mMutex);
        return mReceived;
    }
    int requests() const {
        std::lock_guard lock(mMutex);
        return mRequests;
    }
    int failedOnPurpose() const {
        std::lock_guard lock(mMutex);
        return mFailed;
    }
    int badSignatures() const {
        std::lock_guard lock(mMutex);
        return mBadSignatures;
    }
    // Every byte that reached the collector, for checks that a secret never travels.
    std::string everything() const {
        std::lock_guard lock(mMutex);
        return mEverything;
    }

private:
    // Waits without a time limit until `fd` has something or the collector is being stopped. True
    // means stop; false lets the caller go on to accept or receive.
    bool stopRequested(int fd) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {mStopPipe[0], POLLIN, 0}};
        ::poll(fds, 2, -1);
        return fds[1].revents != 0;
    }

    void serve() {
        while (!stopRequested(mListen)) {
            const int client = ::accept4(mListen, nullptr, nullptr, SOCK_CLOEXEC);
            // A failed accept is skipped, and the loop waits for the next connection.
            if (client < 0) continue;
            handle(client);
            ::close(client);
        }
    }

    // The order of checks decides what a request counts as: planned 503, planned answer,
    // signature, format, and only then recorded. Returning without `answer` leaves the sender with
    // a closed connection, since `serve` closes the socket.
    void handle(int client) {
        std::string request;
        size_t headerEnd = std::string::npos;
        size_t length = 0;
        char buf[4096];
        // A request may arrive in several pieces, so it is collected until the headers and the
        // announced body length are complete.
        while (true) {
            if (stopRequested(client)) return;
            const ssize_t n = ::recv(client, buf, sizeof buf, 0);
            if (n <= 0) return;
            request.append(buf, static_cast<size_t>(n));
            if (headerEnd == std::string::npos) {
                headerEnd = request.find("\r\n\r\n");
                if (headerEnd != std::string::npos) {
                    // Looked up once, when the blank line first appears. Without the header the
                    // body counts as empty.
                    const std::string value = header(request, "content-length");
                    length = value.empty() ? 0 : std::stoul(value);
                }
            }
            // The 4 is the blank line's "\r\n\r\n": headers ending at 100 with a body of 20 need
            // 124 bytes.
            if (headerEnd != std::string::npos && request.size() >= headerEnd + 4 + length) break;
        }
        const std::string body = request.substr(headerEnd + 4, length);
        bool fail = false, hold = false;
        {
            std::lock_guard lock(mMutex);
            mEverything += request;
            ++mRequests;
            // The counter was raised just before, so the first request is number 1 and fails, and
            // the second passes.
            fail = mFailEveryOther && mRequests % 2 == 1;
            if (fail) ++mFailed;
        }
        // Leaves before the planned answers are looked at, so such a request does not use one of
        // them up.
        if (fail) return answer(client, 503);
        int status = 0;
        std::string retryAfter;
        {
            std::lock_guard lock(mMutex);
            if (mAnswerCount > 0) {
                --mAnswerCount;
                status = mAnswerStatus;
                retryAfter = mRetryAfter;
                // With `false` as the last argument, bad JSON gives a value that is not an object
                // instead of throwing on this thread.
                const auto doc = nlohmann::json::parse(body, nullptr, false);
                if (doc.is_object() && doc.contains("events"))
                    for (const auto& e : doc["events"]) ++mRefused[e["id"].get<std::string>()];
            }
        }
        if (status != 0) return answer(client, status, retryAfter);
        // The signature covers the body's exact bytes, so it is checked on the raw text before
        // parsing. A mismatch is counted and its events are not recorded.
        if (header(request, "x-signature") != engine::base64(engine::hmacSha256(mSecret, body))) {
            std::lock_guard lock(mMutex);
            ++mBadSignatures;
            return answer(client, 401);
        }
        const auto doc = nlohmann::json::parse(body, nullptr, false);
        if (!doc.is_object() || !doc.contains("events")) return answer(client, 400);
        {
            std::lock_guard lock(mMutex);
            // The ids and the hold flag change under one lock, so a test that sees `mHeld` also
            // finds the batch in `received()`.
            for (const auto& e : doc["events"]) ++mReceived[e["id"].get<std::string>()];
            hold = mHoldNext;
            mHoldNext = false;
            // The hold serves one batch, but `mHeld` stays true until the next `holdNextAnswer`.
            mHeld = mHeld || hold;
        }
        // Tests may be waiting for ids or for a hold on the same condition variable, so all
        // waiters are woken to check their own.
        mChanged.notify_all();
        // While an answer is held, the thread takes no other connection.
        if (hold) {
            // Wait for the sender to go away (killed, or its request cancelled).
            while (!stopRequested(client) && ::recv(client, buf, sizeof buf, 0) > 0) {
            }
            return;
        }
        answer(client, 200);
    }

    static std::string header(const std::string& request, const std::string& lowerName) {
        // Only the headers are searched, so text in the body cannot match. The search uses a
        // lower-case copy, but the value is cut from the original at the same position, because
        // base64 depends on case.
        std::string lower = request.substr(0, request.find("\r\n\r\n"));
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        // The line break in front ties the match to the start of a line, so "x-content-length" is
        // not taken for "content-length".
        const size_t at = lower.find("\r\n" + lowerName + ":");
        if (at == std::string::npos) return {};
        // Skips the line break, the name and the colon.
        size_t begin = at + 2 + lowerName.size() + 1;
        const size_t end = request.find("\r\n", begin);
        while (begin < end && request[begin] == ' ') ++begin;
        return request.substr(begin, end - begin);
    }

    static void answer(int client, int status, const std::string& retryAfter = {}) {
        // The 2 is the length of the "{}" body, and the connection is announced as closing because
        // `serve` closes it after each request.
        std::string headers = "Content-Length: 2\r\nConnection: close\r\n";
        if (!retryAfter.empty()) headers += "Retry-After: " + retryAfter + "\r\n";
        // The redirect names another port than the collector's, so a sender that follows it does
        // not show up here again.
        if (status >= 300 && status < 400) headers += "Location: http://127.0.0.1:1/elsewhere\r\n";
        // Sent with `MSG_NOSIGNAL`: if the sender has already hung up, the call fails instead of
        // raising a signal that would end the test program.
        const std::string text =
            "HTTP/1.1 " + std::to_string(status) + " X\r\n" + headers + "\r\n{}";
        (void)!::send(client, text.data(), text.size(), MSG_NOSIGNAL);
    }

    std::string mSecret;
    int mListen = -1;
    int mStopPipe[2] = {-1, -1};
    int mPort = 0;
    std::thread mThread;
    // Mutable so that the const getters can lock it.
    mutable std::mutex mMutex;
    std::condition_variable mChanged;
    bool mFailEveryOther = false;
    int mAnswerCount = 0;
    int mAnswerStatus = 0;
    std::string mRetryAfter;
    std::map<std::string, int> mRefused;
    bool mHoldNext = false;
    bool mHeld = false;
    int mRequests = 0;
    int mFailed = 0;
    int mBadSignatures = 0;
    std::map<std::string, int> mReceived;
    std::string mEverything;
};

}  // namespace testing_services
