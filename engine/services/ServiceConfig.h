// The analytics and social clients' own settings: keys, identifiers and the collector address.
//
// They come from DIR/analytics.json (a JSON object of strings) and from the command line, which
// wins; never from the code. The secret key comes from the file or from the environment
// variable SWELL_ANALYTICS_SECRET (which wins), never from the command line, where any local
// user could read it in the process list. It is only ever used to sign upload batches:
// nothing writes it to the log or the journal, and describe() leaves it out. A collector
// address that is not an http or https URL with a host is refused when the keys are read.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class Log;

inline constexpr const char* kSecretEnvironmentVariable = "SWELL_ANALYTICS_SECRET";

// Why `url` cannot be a collector's address; empty when it can.
std::string collectorUrlProblem(const std::string& url);

struct ServiceConfig {
    std::string gameKey;       // "game_key": the game-analytics client's public game key
    std::string secretKey;     // "secret_key": signs upload batches
    std::string collectorUrl;  // "collector_url": where batches go; empty sends nothing
    std::string socialAppId;   // "social_app_id": the social client's application identifier

    static constexpr const char* kFileName = "analytics.json";
    static const std::vector<std::string>& keyNames();

    // Sets a key by its file name; false for an unknown key.
    bool set(const std::string& key, std::string value);
    // What is configured, safe for the log: which keys are set, never their values.
    std::string describe() const;
};

// Reads DIR/analytics.json (missing: no keys; unreadable or not an object of strings: the keys
// that were good and one warning naming the file and the field), then applies `overrides`
// (KEY=VALUE pairs from the command line; an unknown key is one warning). An empty `dir`
// reads no file.
ServiceConfig loadServiceConfig(Log& log, const std::filesystem::path& dir,
                                const std::vector<std::pair<std::string, std::string>>& overrides);

}  // namespace engine
