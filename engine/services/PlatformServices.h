// The platform's analytics and social clients of one engine, and the journal and upload behind
// the local ones.
//
// Installed by the game's start-up (not by read-only runs, which therefore write nothing). With
// a data directory, events go to DIR/analytics.jsonl and remote configuration comes from
// DIR/remote-config.json; without one, everything stays in memory. The clients' callbacks and
// the upload worker's log lines are delivered at the start of a frame, on the main thread.
// Tests may put their own clients in place of the local ones.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "AnalyticsClients.h"
#include "HttpPost.h"
#include "ServiceConfig.h"
#include "engine/core/EngineModule.h"

namespace engine {

class Engine;
class EventJournal;
class JournalUploader;
class LocalGameAnalytics;
class LocalSocialClient;

class PlatformServices : public EngineModule {
public:
    // `poster` sends upload batches (libcurl when none is given); it is used only when the
    // configuration names a collector and there is a data directory.
    PlatformServices(Engine& engine, ServiceConfig config,
                     std::unique_ptr<HttpPoster> poster = nullptr);
    ~PlatformServices() override;

    std::shared_ptr<GameAnalyticsClient> gameAnalytics() const { return mGameAnalytics; }
    std::shared_ptr<SocialClient> social() const { return mSocial; }
    std::shared_ptr<EventLogClient> eventLog() const { return mEventLog; }

    void setGameAnalytics(std::shared_ptr<GameAnalyticsClient> c) { mGameAnalytics = std::move(c); }
    void setSocial(std::shared_ptr<SocialClient> c) { mSocial = std::move(c); }
    void setEventLog(std::shared_ptr<EventLogClient> c) { mEventLog = std::move(c); }

    const ServiceConfig& config() const { return mConfig; }
    EventJournal& journal() { return *mJournal; }
    JournalUploader* uploader() { return mUploader.get(); }

    void onFrameBegin(Engine& engine) override;

private:
    Engine& mEngine;
    ServiceConfig mConfig;
    std::unique_ptr<EventJournal> mJournal;
    std::shared_ptr<LocalGameAnalytics> mLocalGameAnalytics;
    std::shared_ptr<LocalSocialClient> mLocalSocial;
    std::shared_ptr<GameAnalyticsClient> mGameAnalytics;
    std::shared_ptr<SocialClient> mSocial;
    std::shared_ptr<EventLogClient> mEventLog;
    std::unique_ptr<JournalUploader> mUploader;
    std::uint64_t mJournalLinesSeen = 0;
};

// Reads the clients' settings (DIR/analytics.json and the engine options' overrides) and adds
// the services to `engine`.
PlatformServices& installPlatformServices(Engine& engine,
                                          std::unique_ptr<HttpPoster> poster = nullptr);
// The engine's services, or nullptr when none were installed.
PlatformServices* platformServices(Engine& engine);

}  // namespace engine
