// Reading the clients' settings.
#include "ServiceConfig.h"

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/LogText.h"

namespace engine {

namespace {
// Settings files are a few lines; anything much bigger is not one.
constexpr std::uintmax_t kMaxFileBytes = 64 * 1024;
}  // namespace

// Returns a phrase that the caller puts after the address in its warning. The tests run from the
// outside in: characters, scheme, then the host and port cut from between scheme and path.
std::string collectorUrlProblem(const std::string& url) {
    for (unsigned char c : url)
        if (c <= 0x20 || c >= 0x7f) return "holds a blank, a control or a non-ASCII character";
    size_t rest = 0;
    if (url.rfind("https://", 0) == 0)
        rest = 8;
    else if (url.rfind("http://", 0) == 0)
        rest = 7;
    else
        return "is not an http:// or https:// address";
    const std::string authority = url.substr(rest, url.find_first_of("/?#", rest) - rest);
    // Drops a "user:password@" part. Without an '@', npos + 1 wraps to 0 and the whole text stays.
    const std::string hostPort = authority.substr(authority.find('@') + 1);
    std::string host = hostPort;
    // Brackets come first because the address inside has colons of its own: "[::1]:80" gives the
    // host "::1", where the other branch would cut at the first colon.
    if (!host.empty() && host.front() == '[') {
        const size_t close = host.find(']');
        if (close == std::string::npos) return "has an unclosed [address]";
        const std::string after = host.substr(close + 1);
        host = host.substr(1, close - 1);
        if (!after.empty() && after.front() != ':') return "has text after its [address]";
    } else if (const size_t colon = host.find(':'); colon != std::string::npos) {
        const std::string port = host.substr(colon + 1);
        host = host.substr(0, colon);
        // The order matters: std::stoi only sees one to five digits, so it can neither throw nor
        // overflow. "99999" gets that far and fails the range test.
        if (port.empty() || port.size() > 5 ||
            port.find_first_not_of("0123456789") != std::string::npos || std::stoi(port) == 0 ||
            std::stoi(port) > 65535)
            return "has a port that is not 1 to 65535";
    }
    if (host.empty()) return "names no host";
    return {};
}

// This list is separate from the chain in set() and from the warning text in loadServiceConfig, so
// a new key has to be added to all three.
const std::vector<std::string>& ServiceConfig::keyNames() {
    static const std::vector<std::string> names = {"game_key", "secret_key", "collector_url",
                                                   "social_app_id"};
    return names;
}

// A later call replaces an earlier value, which is how overrides win over the file. An empty value
// is accepted too, so "collector_url" set to nothing turns upload off.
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
        // The error_code overloads report failure through ec instead of throwing.
        const bool exists = std::filesystem::exists(file, ec);
        if (exists) {
            const auto size = std::filesystem::file_size(file, ec);
            nlohmann::json doc;
            std::string problem;
            if (ec || size > kMaxFileBytes) {
                problem = ec ? "cannot be read" : "is larger than 64 KB";
            } else {
                std::ifstream in(file, std::ios::binary);
                std::stringstream text;
                text << in.rdbuf();
                // With exceptions turned off, bad JSON comes back as a discarded value, tested
                // below; a file that did not open leaves `in` false.
                doc = nlohmann::json::parse(text.str(), nullptr, false);
                if (!in || doc.is_discarded() || !doc.is_object()) problem = "is not a JSON object";
            }
            if (!problem.empty()) {
                log.warn("analytics settings " + file.string() + " " + problem +
                         "; the clients run without keys");
            } else {
                for (const auto& [key, value] : doc.items()) {
                    // Tested before get<std::string>(), which throws on other types. A bad field
                    // is skipped alone, and the warning names the field without its value.
                    if (!value.is_string()) {
                        log.warn("analytics settings " + file.string() + ": field \"" +
                                 logText(key) + "\" is not a string; ignored");
                    } else if (!config.set(key, value.get<std::string>())) {
                        log.warn("analytics settings " + file.string() + ": unknown field \"" +
                                 logText(key) + "\"; ignored");
                    }
                }
            }
        }
    }
    for (const auto& [key, value] : overrides) {
        // Must come before set(), which would accept this key like the others.
        if (key == "secret_key") {
            log.warn(
                "--analytics secret_key: a secret is not taken from the command line, "
                "where any local user can read it; put it in " +
                std::string(ServiceConfig::kFileName) + " or " + kSecretEnvironmentVariable);
        } else if (!config.set(key, value)) {
            log.warn("--analytics " + logText(key) +
                     ": unknown key; known are game_key, secret_key, "
                     "collector_url, social_app_id");
        }
    }
    // Runs after the file is read so that the environment wins; a variable that is set but empty
    // leaves the file's secret in place.
    if (const char* secret = std::getenv(kSecretEnvironmentVariable); secret && *secret)
        config.secretKey = secret;
    // Checked last, so only the address that won is judged: a good override hides a bad one in the
    // file.
    if (!config.collectorUrl.empty()) {
        if (const std::string problem = collectorUrlProblem(config.collectorUrl);
            !problem.empty()) {
            log.warn("analytics settings: the collector address \"" + logText(config.collectorUrl) +
                     "\" " + problem + "; nothing is sent, the journal keeps the events");
            config.collectorUrl.clear();
        }
    }
    return config;
}

}  // namespace engine
