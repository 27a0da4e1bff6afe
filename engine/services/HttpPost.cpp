// One POST through libcurl, loaded the first time a post is made.
#include "HttpPost.h"

#include <cctype>

#ifndef __EMSCRIPTEN__
#include <curl/curl.h>
#include <dlfcn.h>
#endif

#include <mutex>

namespace engine {

#ifdef __EMSCRIPTEN__

// The browser build has no libcurl: a post there says it could not be sent, and the journal
// keeps its events.
struct CurlPoster::Api {};

CurlPoster::CurlPoster(std::vector<std::string>) {}

CurlPoster::~CurlPoster() = default;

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

// Keeps the value of an answer's Retry-After header; every other header is passed over.
size_t keepRetryAfter(char* line, size_t size, size_t count, void* into) {
    const size_t n = size * count;
    static constexpr char kName[] = "retry-after:";
    constexpr size_t kLen = sizeof kName - 1;
    if (n > kLen && n < 256) {
        bool match = true;
        for (size_t i = 0; i < kLen && match; ++i)
            match = std::tolower(static_cast<unsigned char>(line[i])) == kName[i];
        if (match) {
            std::string value(line + kLen, n - kLen);
            while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
                value.erase(value.begin());
            while (!value.empty() && std::isspace(static_cast<unsigned char>(value.back())))
                value.pop_back();
            *static_cast<std::string*>(into) = value;
        }
    }
    return n;
}

int checkCancel(void* cancel, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::atomic<bool>*>(cancel)->load() ? 1 : 0;
}

}  // namespace

// The functions of libcurl that a post uses, looked up in the loaded library. Linking libcurl
// would load it and its TLS, Kerberos and LDAP libraries into every run (5 MB, mostly never
// used: only a configured collector ever posts), and a machine without it could not start
// the game at all.
struct CurlPoster::Api {
    void* library = nullptr;
    std::string error;  // why it could not be loaded
    decltype(&curl_global_init) globalInit = nullptr;
    decltype(&curl_easy_init) easyInit = nullptr;
    decltype(&curl_easy_setopt) setopt = nullptr;
    decltype(&curl_easy_perform) perform = nullptr;
    decltype(&curl_easy_getinfo) getinfo = nullptr;
    decltype(&curl_easy_strerror) strerror = nullptr;
    decltype(&curl_easy_cleanup) cleanup = nullptr;
    decltype(&curl_slist_append) slistAppend = nullptr;
    decltype(&curl_slist_free_all) slistFree = nullptr;

    explicit Api(const std::vector<std::string>& names) {
        std::string tried;
        for (const auto& name : names) {
            library = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (library) break;
            const char* why = ::dlerror();
            tried += (tried.empty() ? "" : "; ") + std::string(why ? why : name);
        }
        if (!library) {
            error = "libcurl could not be loaded (" + tried + ")";
            return;
        }
        const bool found =
            find(globalInit, "curl_global_init") && find(easyInit, "curl_easy_init") &&
            find(setopt, "curl_easy_setopt") && find(perform, "curl_easy_perform") &&
            find(getinfo, "curl_easy_getinfo") && find(strerror, "curl_easy_strerror") &&
            find(cleanup, "curl_easy_cleanup") && find(slistAppend, "curl_slist_append") &&
            find(slistFree, "curl_slist_free_all");
        if (!found) return;
        // Once a process, and never undone: the library stays loaded until exit, as it would
        // have linked.
        static std::once_flag once;
        static CURLcode initialised = CURLE_OK;
        std::call_once(once, [this] { initialised = globalInit(CURL_GLOBAL_DEFAULT); });
        if (initialised != CURLE_OK) error = "libcurl could not be initialised";
    }

    template <class Fn>
    bool find(Fn& fn, const char* name) {
        fn = reinterpret_cast<Fn>(::dlsym(library, name));
        if (!fn) error = std::string("libcurl has no ") + name;
        return fn != nullptr;
    }
};

CurlPoster::CurlPoster(std::vector<std::string> libraryNames)
    : mLibraryNames(std::move(libraryNames)) {}

CurlPoster::~CurlPoster() = default;

HttpResult CurlPoster::post(const std::string& url, const std::string& body,
                            const std::vector<std::string>& headers,
                            const std::atomic<bool>& cancel) {
    HttpResult result;
    if (!mApi) mApi = std::make_unique<Api>(mLibraryNames);
    const Api& api = *mApi;
    if (!api.error.empty()) {
        result.error = api.error;
        return result;
    }
    CURL* curl = api.easyInit();
    if (!curl) {
        result.error = "libcurl could not start a request";
        return result;
    }
    curl_slist* list = nullptr;
    for (const auto& h : headers) list = api.slistAppend(list, h.c_str());
    size_t answered = 0;
    char errorText[CURL_ERROR_SIZE] = {};
    api.setopt(curl, CURLOPT_URL, url.c_str());
    api.setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    api.setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    api.setopt(curl, CURLOPT_NOSIGNAL, 1L);
    api.setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
    api.setopt(curl, CURLOPT_TIMEOUT, kRequestSeconds);
    api.setopt(curl, CURLOPT_POST, 1L);
    api.setopt(curl, CURLOPT_POSTFIELDS, body.data());
    api.setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    api.setopt(curl, CURLOPT_HTTPHEADER, list);
    api.setopt(curl, CURLOPT_WRITEFUNCTION, discardAnswer);
    api.setopt(curl, CURLOPT_WRITEDATA, &answered);
    api.setopt(curl, CURLOPT_NOPROGRESS, 0L);
    api.setopt(curl, CURLOPT_XFERINFOFUNCTION, checkCancel);
    api.setopt(curl, CURLOPT_XFERINFODATA, &cancel);
    api.setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    api.setopt(curl, CURLOPT_HEADERFUNCTION, keepRetryAfter);
    api.setopt(curl, CURLOPT_HEADERDATA, &result.retryAfter);
    const CURLcode code = api.perform(curl);
    if (code == CURLE_OK) {
        api.getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    } else {
        result.error = errorText[0] ? errorText : api.strerror(code);
    }
    api.slistFree(list);
    api.cleanup(curl);
    return result;
}

#endif

}  // namespace engine
