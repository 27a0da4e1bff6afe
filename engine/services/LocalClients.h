// Local clients of the analytics and social services: they keep everything on this device,
// writing events to the journal and reading remote configuration from a file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "AnalyticsClients.h"

namespace engine {

class EventJournal;
class Log;
struct Time;

// What the local clients share: the journal, the log and the clocks of the game.
struct LocalContext {
    Log* log = nullptr;
    EventJournal* journal = nullptr;
    const Time* time = nullptr;
};

// The service's rules for identifiers: parts separated by ":", at most five, each 1 to 64
// characters of letters, digits, space and -_.()!? . The reason an identifier breaks them, or
// nothing when it keeps them.
std::optional<std::string> checkEventId(const std::string& id);
// The same rules for a single part (no ":" inside).
std::optional<std::string> checkEventPart(const std::string& part);

// What the text of a remote configuration file holds: its values, or why it is refused
// ("is not a JSON object", "field \"K\" is not a string"); the values are empty then.
struct RemoteConfigText {
    std::map<std::string, std::string> values;
    std::string problem;
};
RemoteConfigText parseRemoteConfig(const std::string& text);

// The largest remote configuration file read; a larger one is refused unread.
inline constexpr std::uintmax_t kMaxRemoteConfigBytes = 64 * 1024;

// Design, progression, resource and business events go to the journal; remote configuration
// is DIR/remote-config.json, a JSON object of strings. It is ready once read; from then on the
// file is looked at once a second of game time, and a change is announced to the subscribers
// at the next frame boundary. A corrupt file keeps the last good values, with one warning per
// corrupt version. An event whose identifier breaks the rules is dropped with one warning.
class LocalGameAnalytics : public GameAnalyticsClient {
public:
    static constexpr const char* kRemoteConfigFile = "remote-config.json";

    // An empty `remoteConfig` path: remote configuration never becomes ready.
    LocalGameAnalytics(LocalContext context, std::filesystem::path remoteConfig);

    void initialize() override;
    void addDesignEvent(const std::string& eventId) override;
    void addProgressionEvent(ProgressionStatus status, const std::string& part1,
                             const std::string& part2, const std::string& part3) override;
    void addResourceEvent(ResourceFlow flow, const std::string& currency, float amount,
                          const std::string& itemType, const std::string& itemId) override;
    void addBusinessEvent(const std::string& currency, int amount, const std::string& itemType,
                          const std::string& itemId, const std::string& cartType,
                          const std::string& receipt, const std::string& signature) override;
    bool isRemoteConfigsReady() const override { return mReady; }
    std::string getRemoteConfigsValueAsString(const std::string& key,
                                              const std::string& defaultValue) const override;
    int onRemoteConfigsUpdated(std::function<void()> callback) override;
    void unsubscribe(int subscription) override;

    // Called by the services at every frame boundary.
    void tick();

private:
    bool readRemoteConfig();  // true when the values changed
    void drop(const std::string& what, const std::string& why);
    void journal(nlohmann::json event);

    LocalContext mContext;
    std::filesystem::path mRemoteFile;
    bool mInitialized = false;
    bool mReady = false;
    std::map<std::string, std::string> mValues;
    std::optional<std::string> mSeen;  // the file's text when last read
    double mNextLook = 0.0;
    std::map<int, std::function<void()>> mSubscribers;
    int mNextSubscription = 1;
};

// Initialises on the frame after init is called (always successfully: there is nobody to
// refuse it here) and journals app activations.
class LocalSocialClient : public SocialClient {
public:
    LocalSocialClient(LocalContext context, std::string appId);

    bool isInitialized() const override { return mInitialized; }
    void init(std::function<void()> onInitComplete, std::function<void(bool)> onHideGame) override;
    void activateApp() override;
    std::string appId() const override { return mAppId; }

    void tick();

private:
    LocalContext mContext;
    std::string mAppId;
    bool mInitialized = false;
    bool mInitPending = false;
    std::uint64_t mInitFrame = 0;
    std::function<void()> mOnInitComplete;
    std::function<void(bool)> mOnHideGame;
};

class LocalEventLog : public EventLogClient {
public:
    static constexpr const char* kLoginEvent = "login";

    explicit LocalEventLog(LocalContext context) : mContext(std::move(context)) {}

    std::string loginEventName() const override { return kLoginEvent; }
    void logEvent(const std::string& name) override;

private:
    LocalContext mContext;
};

}  // namespace engine
