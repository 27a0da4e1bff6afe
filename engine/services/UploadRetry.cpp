// Answer classes, jittered back-off and Retry-After.
#include "UploadRetry.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ctime>

namespace engine {

Answer classifyAnswer(long status) {
    if (status >= 200 && status < 300) return Answer::Taken;
    // Zero and negative values stand for no answer. 408 and 429 must be caught here, before the
    // 4xx range below refuses them.
    if (status == 408 || status == 429 || status >= 500 || status <= 0) return Answer::Retry;
    if (status >= 300 && status < 500) return Answer::Refused;
    return Answer::Retry;  // 1xx as a final answer: nothing was said about the batch
}

double backOffSeconds(int failures, double first, double cap, double random01) {
    if (failures <= 0) return 0.0;
    // With first 5, cap 300 and 4 failures this is 5 * 8 = 40; random01 of 0.5 then makes the wait
    // 30.
    const double full = std::min(cap, first * std::pow(2.0, std::min(failures - 1, 30)));
    const double r = std::clamp(random01, 0.0, 1.0);
    return full * (1.0 - 0.5 * r);
}

double retryAfterSeconds(const std::string& value, double now) {
    if (value.empty()) return -1.0;
    if (std::all_of(value.begin(), value.end(), [](unsigned char c) { return std::isdigit(c); })) {
        // Nine digits fit a 32-bit long; longer numbers skip std::stol, which could throw.
        if (value.size() > 9) return kMaxRetryAfterSeconds;
        return std::min(kMaxRetryAfterSeconds, static_cast<double>(std::stol(value)));
    }
    // "Wed, 21 Oct 2026 07:28:00 GMT"
    std::tm tm{};
    const char* end = ::strptime(value.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &tm);
    if (!end || *end != '\0') return -1.0;
    // timegm reads the fields as UTC, whatever the local time zone.
    const double at = static_cast<double>(::timegm(&tm));
    // A date already past gives 0, retry now, since negative means not understood.
    return std::clamp(at - now, 0.0, kMaxRetryAfterSeconds);
}

}  // namespace engine
