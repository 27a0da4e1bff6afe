// What the uploader does with the collector's answer, and how long it waits before trying
// again: the rules mobile analytics clients follow so that a queue never jams nor hammers.
#pragma once

#include <string>

namespace engine {

enum class Answer {
    Taken,    // 2xx: the batch is acknowledged
    Refused,  // 3xx, and 4xx other than 408 and 429: sending it again cannot help
    Retry,    // no answer, 408, 429, 5xx: the collector or the network may recover
};

Answer classifyAnswer(long status);

// The back-off after `failures` failed attempts in a row: `first` doubled each time up to
// `cap`, then a random share of it (`random01` in [0, 1)) taken off, so that the wait lies in
// [half of it, all of it]. Many devices failing together thus spread their retries out.
double backOffSeconds(int failures, double first, double cap, double random01);

// The longest Retry-After obeyed; a larger one (a misconfigured collector) is cut to this.
inline constexpr double kMaxRetryAfterSeconds = 24 * 3600.0;

// Seconds to wait that a Retry-After value asks for, given the wall time `now` (Unix
// seconds): a number of seconds, or an HTTP date. Negative when there is none or it is not
// understood.
double retryAfterSeconds(const std::string& value, double now);

}  // namespace engine
