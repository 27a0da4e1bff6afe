// One POST through libcurl.
#include "HttpPost.h"

#ifndef __EMSCRIPTEN__
#include <curl/curl.h>
#endif

#include <mutex>

namespace engine {

#ifdef __EMSCRIPTEN__

// The browser build has no libcurl: a post there says it could not be sent, and the journal
// keeps its events.
CurlPoster::CurlPoster() = default;

HttpResult CurlPoster::post(const std::string&, const std::string&, const std::vector<std::string>&,
                            const std::atomic<bool>&) {
    HttpResult r;
    r.error = "no HTTP client in the browser build";
    return r;
}

#else

namespace {

constexpr long kConnectSeconds = 10;
constexpr long kRequestSeconds = 30;
constexpr size_t kMaxAnswerBytes = 64 * 1024;

size_t discardAnswer(char*, size_t size, size_t count, void* seen) {
    auto& total = *static_cast<size_t*>(seen);
    total += size * count;
    // An answer far bigger than an acknowledgement is not our collector's: stop reading it.
    return total > kMaxAnswerBytes ? 0 : size * count;
}

int checkCancel(void* cancel, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::atomic<bool>*>(cancel)->load() ? 1 : 0;
}

}  // namespace

CurlPoster::CurlPoster() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

HttpResult CurlPoster::post(const std::string& url, const std::string& body,
                            const std::vector<std::string>& headers,
                            const std::atomic<bool>& cancel) {
    HttpResult result;
    CURL* curl = curl_easy_init();
    if (!curl) {
        result.error = "libcurl could not start a request";
        return result;
    }
    curl_slist* list = nullptr;
    for (const auto& h : headers) list = curl_slist_append(list, h.c_str());
    size_t answered = 0;
    char errorText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, kRequestSeconds);
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discardAnswer);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answered);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, checkCancel);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &cancel);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    const CURLcode code = curl_easy_perform(curl);
    if (code == CURLE_OK) {
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    } else {
        result.error = errorText[0] ? errorText : curl_easy_strerror(code);
    }
    curl_slist_free_all(list);
    curl_easy_cleanup(curl);
    return result;
}

#endif

}  // namespace engine
