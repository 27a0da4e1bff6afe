// Setting up the clients, and their frame-boundary work.
#include "PlatformServices.h"

#include "EventJournal.h"
#include "HttpPost.h"
#include "JournalState.h"
#include "JournalUploader.h"
#include "LocalClients.h"
#include "engine/core/Engine.h"
#include "engine/core/Settings.h"

namespace engine {

// Builds the journal, the local clients and, when configuration allows, the upload worker, then
// drives them once a frame. The clients append events to the journal, while the worker is given
// the path of the same file; the main thread only wakes it and collects its log lines. An empty
// directory switches off the file paths and the upload together.
PlatformServices::PlatformServices(Engine& engine, ServiceConfig config,
                                   std::unique_ptr<HttpPoster> poster)
    : mEngine(engine), mConfig(std::move(config)) {
    // A second game on the same data directory writes nothing there: its events stay in
    // memory, and only the first game's upload reads the journal.
    const bool lockedOut = engine.settings().lockedOut();
    const std::filesystem::path dir =
        lockedOut ? std::filesystem::path() : engine.options().dataDir;
    mJournal = std::make_unique<EventJournal>(
        engine.log(), dir.empty() ? std::filesystem::path() : dir / EventJournal::kFileName);
    // Holds plain pointers, so the journal must be created first, and the clients may be used only
    // while the engine and this object live.
    const LocalContext context{&engine.log(), mJournal.get(), &engine.time()};
    mLocalGameAnalytics = std::make_shared<LocalGameAnalytics>(
        context,
        dir.empty() ? std::filesystem::path() : dir / LocalGameAnalytics::kRemoteConfigFile);
    mLocalSocial = std::make_shared<LocalSocialClient>(context, mConfig.socialAppId);
    // The local clients are also kept under their own type, so onFrameBegin goes on ticking them
    // after a setter has replaced the public ones.
    mGameAnalytics = mLocalGameAnalytics;
    mSocial = mLocalSocial;
    mEventLog = std::make_shared<LocalEventLog>(context);

    if (!mConfig.collectorUrl.empty() && mConfig.secretKey.empty()) {
        // An unsigned batch could be sent by anyone: none goes out, and the events wait.
        engine.log().warn(
            "analytics upload: a collector is set but no signing secret (\"secret_key\" in " +
            std::string(ServiceConfig::kFileName) + " or " + kSecretEnvironmentVariable +
            "); nothing is sent, the journal keeps the events");
    } else if (!mConfig.collectorUrl.empty() && !dir.empty()) {
        UploadSettings s;
        s.url = mConfig.collectorUrl;
        s.secretKey = mConfig.secretKey;
        s.journal = dir / EventJournal::kFileName;
        s.state = dir / JournalUploader::kStateFileName;
        s.quarantine = dir / kQuarantineFileName;
        mUploader = std::make_unique<JournalUploader>(
            std::move(s), poster ? std::move(poster) : std::make_unique<CurlPoster>());
        mUploader->start();
    }
    engine.log().info("analytics clients: " + mConfig.describe());
}

PlatformServices::~PlatformServices() {
    // There is no worker without a collector, a secret and a directory, hence the null test.
    if (mUploader) mUploader->stop();
}

void PlatformServices::onFrameBegin(Engine& engine) {
    mLocalGameAnalytics->tick();
    mLocalSocial->tick();
    if (!mUploader) return;
    for (const auto& line : mUploader->takeMessages()) engine.log().write(line.level, line.text);
    // Comparing counters joins all lines since the last frame into one wake: going from 3 to 7
    // wakes the worker once, and an unchanged count leaves it alone.
    if (mJournal->linesWritten() != mJournalLinesSeen) {
        mJournalLinesSeen = mJournal->linesWritten();
        mUploader->wake();
    }
}

PlatformServices& installPlatformServices(Engine& engine, std::unique_ptr<HttpPoster> poster) {
    // The configuration is loaded first because the constructor already decides from it whether to
    // start an upload.
    ServiceConfig config =
        loadServiceConfig(engine.log(), engine.options().dataDir, engine.options().serviceSettings);
    return engine.addModule(
        std::make_unique<PlatformServices>(engine, std::move(config), std::move(poster)));
}

PlatformServices* platformServices(Engine& engine) { return engine.findModule<PlatformServices>(); }

}  // namespace engine
