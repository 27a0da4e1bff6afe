// The interfaces of the platform's analytics and social clients. The game talks to these only;
// local clients (LocalClients.h) implement them on this device, and a real service's client
// can take their place without the game noticing.
//
// Every call comes from the main thread, and every callback is delivered there, at a frame
// boundary; no call blocks.
#pragma once

#include <functional>
#include <string>

namespace engine {

enum class ProgressionStatus { Start, Complete, Fail };
enum class ResourceFlow { Source, Sink };

const char* toString(ProgressionStatus s);
const char* toString(ResourceFlow f);

// The game-analytics service: events of four kinds, and remote configuration.
class GameAnalyticsClient {
public:
    virtual ~GameAnalyticsClient() = default;

    // Reads the client's own settings and its remote configuration; further calls do nothing.
    virtual void initialize() = 0;

    virtual void addDesignEvent(const std::string& eventId) = 0;
    // Parts 2 and 3 may be empty: the event then has fewer parts.
    virtual void addProgressionEvent(ProgressionStatus status, const std::string& part1,
                                     const std::string& part2, const std::string& part3) = 0;
    virtual void addResourceEvent(ResourceFlow flow, const std::string& currency, float amount,
                                  const std::string& itemType, const std::string& itemId) = 0;
    // An app-store purchase with its receipt and the receipt's signature.
    virtual void addBusinessEvent(const std::string& currency, int amount,
                                  const std::string& itemType, const std::string& itemId,
                                  const std::string& cartType, const std::string& receipt,
                                  const std::string& signature) = 0;

    virtual bool isRemoteConfigsReady() const = 0;
    virtual std::string getRemoteConfigsValueAsString(const std::string& key,
                                                      const std::string& defaultValue) const = 0;
    // `callback` runs each time the remote configuration changed; the result identifies the
    // subscription for unsubscribe.
    virtual int onRemoteConfigsUpdated(std::function<void()> callback) = 0;
    virtual void unsubscribe(int subscription) = 0;
};

// The social network's client: initialisation and app activation.
class SocialClient {
public:
    virtual ~SocialClient() = default;

    virtual bool isInitialized() const = 0;
    // Starts initialising; `onInitComplete` runs on a later frame, whether it worked or not
    // (isInitialized tells). `onHideGame` runs when the game is hidden (false) or shown again.
    virtual void init(std::function<void()> onInitComplete,
                      std::function<void(bool)> onHideGame) = 0;
    virtual void activateApp() = 0;
    virtual std::string appId() const = 0;
};

// The second analytics client: named events.
class EventLogClient {
public:
    virtual ~EventLogClient() = default;

    // The client's predefined name of a login event.
    virtual std::string loginEventName() const = 0;
    virtual void logEvent(const std::string& name) = 0;
};

}  // namespace engine
