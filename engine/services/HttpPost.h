// Sending one HTTP POST: an interface for the uploader, and its libcurl implementation.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct HttpResult {
    long status = 0;         // the HTTP status; 0 when no answer came
    std::string error;       // why no answer came (never holds the request's headers or body)
    std::string retryAfter;  // the answer's Retry-After header, when it had one
    bool ok() const { return status >= 200 && status < 300; }
};

class HttpPoster {
public:
    virtual ~HttpPoster() = default;
    // Blocks until an answer, a failure or `cancel` turning true (checked often).
    virtual HttpResult post(const std::string& url, const std::string& body,
                            const std::vector<std::string>& headers,
                            const std::atomic<bool>& cancel) = 0;
};

// http and https only, no redirects, peers verified as libcurl does by default, a bounded
// time for each request. libcurl is loaded at the first post, from the first of
// `libraryNames` that loads; when none does, every post reports why and sends nothing.
class CurlPoster : public HttpPoster {
public:
    explicit CurlPoster(std::vector<std::string> libraryNames = {"libcurl.so.4",
                                                                 "libcurl-gnutls.so.4"});
    ~CurlPoster() override;
    HttpResult post(const std::string& url, const std::string& body,
                    const std::vector<std::string>& headers,
                    const std::atomic<bool>& cancel) override;

private:
    struct Api;
    std::vector<std::string> mLibraryNames;
    std::unique_ptr<Api> mApi;
};

}  // namespace engine
