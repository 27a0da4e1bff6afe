// Reading the clients' settings.
#include "ServiceConfig.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/Log.h"

namespace engine {

namespace {
// Settings files are a few lines; anything much bigger is not one.
constexpr std::uintmax_t kMaxFileBytes = 64 * 1024;
}  // namespace

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid. Its names must match the branches of set(), and the warning for a bad override
// spells them out once more.
const std::vector<std::string>& ServiceConfig::keyNames() {
    static const std::vector<std::string> names = {"game_key", "secret_key", "collector_url",
                                                   "social_app_id"};
    return names;
}

// An unknown key leaves the settings untouched. A known one replaces the earlier value, and an
// empty string is accepted, which describe() then reports as unset.
bool ServiceConfig::set(const std::string& key, std::string value) {
    if (key == "game_key")
        gameKey = std::move(value);
    else if (key == "secret_key")
        secretKey = std::move(value);
    else if (key == "collector_url")
        collectorUrl = std::move(value);
    else if (key == "social_app_id")
        socialAppId = std::move(value);
    else
        return false;
    return true;
}

// With only the game key set this gives "game key set, secret key unset, social app id unset,
// upload off".
std::string ServiceConfig::describe() const {
    auto said = [](const std::string& v) { return v.empty() ? "unset" : "set"; };
    return std::string("game key ") + said(gameKey) + ", secret key " + said(secretKey) +
           ", social app id " + said(socialAppId) + ", upload " +
           (collectorUrl.empty() ? "off" : "on");
}

ServiceConfig loadServiceConfig(Log& log, const std::filesystem::path& dir,
                                const std::vector<std::pair<std::string, std::string>>& overrides) {
    ServiceConfig config;
    if (!dir.empty()) {
        const std::filesystem::path file = dir / ServiceConfig::kFileName;
        std::error_code ec;
        const bool exists = std::filesystem::exists(file, ec);
        if (exists) {
            const auto size = std::filesystem::file_size(file, ec);
            nlohmann::json doc;
            std::string problem;
            // The error is tested first because file_size returns the largest possible number on
            // failure, which would otherwise read as too large. A file of exactly 65536 bytes
            // still passes.
            if (ec || size > kMaxFileBytes) {
                problem = ec ? "cannot be read" : "is larger than 64 KB";
            } else {
                std::ifstream in(file, std::ios::binary);
                std::stringstream text;
                text << in.rdbuf();
                // With exceptions turned off, malformed or empty text comes back as a discarded
                // value, so a bad file ends in a warning and not in a throw.
                doc = nlohmann::json::parse(text.str(), nullptr, false);
                if (!in || doc.is_discarded() || !doc.is_object()) problem = "is not a JSON object";
            }
            if (!problem.empty()) {
                log.warn("analytics settings " + file.string() + " " + problem +
                         "; the clients run without keys");
            } else {
                // Each field is judged alone: a number under "game_key" is skipped with a warning
                // while a good "secret_key" beside it is still taken.
                for (const auto& [key, value] : doc.items()) {
                    if (!value.is_string()) {
                        log.warn("analytics settings " + file.string() + ": field \"" + key +
                                 "\" is not a string; ignored");
                    } else if (!config.set(key, value.get<std::string>())) {
                        log.warn("analytics settings " + file.string() + ": unknown field \"" +
                                 key + "\"; ignored");
                    }
                }
            }
        }
    }
    // Applied after the file so that they replace its values; an empty collector_url given here
    // switches off an upload the file had configured.
    for (const auto& [key, value] : overrides)
        if (!config.set(key, value))
            log.warn("--analytics " + key +
                     ": unknown key; known are game_key, secret_key, "
                     "collector_url, social_app_id");
    return config;
}

}  // namespace engine
