// The local analytics and social clients.
#include "LocalClients.h"

#include <cmath>
#include <exception>

#include "EventJournal.h"
#include "engine/core/FileRead.h"
#include "engine/core/Log.h"
#include "engine/core/LogText.h"
#include "engine/core/Time.h"

namespace engine {

namespace {

// Checks analytics events and appends the accepted ones to the journal, rereads a configuration
// file as game time passes, and holds callbacks back until a tick. An event method builds a
// description for warnings, runs the part checks, and then either drops the event with a warning
// or hands a JSON object to the journal with the current game time. Configuration is first read by
// initialize; later ticks reread it and tell subscribers when the values changed. The clients
// share a context whose log and journal may be null, but whose time is dereferenced unchecked by
// the ticks and must be set.
constexpr int kMaxParts = 5;
constexpr size_t kMaxPartLength = 64;
constexpr double kLookEverySeconds = 1.0;

// Takes an unsigned char because std::isalnum is undefined for negative values; the test against
// 128 keeps letters of an extended locale out. The colon is not in the list, so a single part can
// never contain the separator.
bool allowedChar(unsigned char c) {
    if (std::isalnum(c) && c < 128) return true;
    switch (c) {
        case ' ':
        case '-':
        case '_':
        case '.':
        case '(':
        case ')':
        case '!':
        case '?': return true;
        default: return false;
    }
}

// JSON text of a caller's string for a log line: quoted, control characters escaped, and a
// long one cut (its length said) so that one event cannot flood the log.
std::string quoted(const std::string& s) {
    if (s.size() > kLogTextMaxBytes) return "\"" + logText(s) + "\"";
    // The replace handler turns invalid UTF-8 into the replacement character. The default handler
    // would throw, and a mere warning about a bad event would then fail the caller.
    return nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Runs a subscriber's callback; what it throws is logged, never passed on into the frame.
void guardedCall(Log* log, const char* what, const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        if (log) log->error(std::string(what) + " failed: " + e.what());
    } catch (...) {
        if (log) log->error(std::string(what) + " failed: unknown exception");
    }
}

}  // namespace

const char* toString(ProgressionStatus s) {
    switch (s) {
        case ProgressionStatus::Start: return "Start";
        case ProgressionStatus::Complete: return "Complete";
        case ProgressionStatus::Fail: return "Fail";
    }
    return "?";
}

const char* toString(ResourceFlow f) { return f == ResourceFlow::Source ? "Source" : "Sink"; }

// The length is counted in bytes. The first broken rule is the one returned, so an overlong part
// with bad characters is reported as too long.
std::optional<std::string> checkEventPart(const std::string& part) {
    if (part.empty()) return "a part is empty";
    if (part.size() > kMaxPartLength) return "a part is longer than 64 characters";
    for (unsigned char c : part)
        if (!allowedChar(c))
            return "a part holds a character other than letters, digits, space and -_.()!?";
    return std::nullopt;
}

std::optional<std::string> checkEventId(const std::string& id) {
    int parts = 0;
    size_t start = 0;
    while (true) {
        // For "a:b" the first pass checks "a" and sets start to 2; the second finds no colon, and
        // substr clamps the huge count to the rest, "b". For "a:" start equals the size, which
        // substr allows, so the last part is empty and refused. An empty identifier is refused the
        // same way.
        const size_t end = id.find(':', start);
        if (++parts > kMaxParts) return "it has more than five parts";
        if (auto why = checkEventPart(id.substr(start, end - start))) return why;
        if (end == std::string::npos) return std::nullopt;
        start = end + 1;
    }
}

// --- LocalGameAnalytics ---------------------------------------------------------------------

LocalGameAnalytics::LocalGameAnalytics(LocalContext context, std::filesystem::path remoteConfig)
    : mContext(std::move(context)), mRemoteFile(std::move(remoteConfig)) {}

// Only the first call has an effect. The result of this first read is ignored, so subscribers are
// not called for it; isRemoteConfigsReady tells whether it succeeded.
void LocalGameAnalytics::initialize() {
    if (mInitialized) return;
    mInitialized = true;
    readRemoteConfig();
    mNextLook = mContext.time->time + kLookEverySeconds;
}

void LocalGameAnalytics::tick() {
    if (!mInitialized || mRemoteFile.empty()) return;
    const double now = mContext.time->time;
    // The small tolerance keeps rounding in the time from putting a look that is due now off to
    // the next frame.
    if (now + 1e-9 < mNextLook) return;
    // Counted from now, not from the missed deadline: a look due at 5.0 but reached at 7.3 sets
    // the next to 8.3, so a long frame causes one read and no catching up.
    mNextLook = now + kLookEverySeconds;
    if (!readRemoteConfig()) return;
    // Copies: a subscriber may subscribe or unsubscribe while being told.
    const auto subscribers = mSubscribers;
    // The lookup in the live map skips a subscriber that an earlier callback removed; one added
    // during the round first hears of the next change.
    for (const auto& [id, callback] : subscribers)
        if (mSubscribers.count(id))
            guardedCall(mContext.log, "remote configuration update", callback);
}

RemoteConfigText parseRemoteConfig(const std::string& text) {
    RemoteConfigText out;
    // With exceptions turned off, malformed text gives a discarded value instead of throwing.
    const auto doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        out.problem = "is not a JSON object";
        return out;
    }
    for (const auto& [key, value] : doc.items()) {
        if (!value.is_string()) {
            out.problem = "field " + quoted(key) + " is not a string";
            // All or nothing: {"a":"1","b":2} is refused for "b", and the "a" already stored is
            // cleared with it.
            out.values.clear();
            return out;
        }
        out.values[key] = value.get<std::string>();
    }
    return out;
}

bool LocalGameAnalytics::readRemoteConfig() {
    if (mRemoteFile.empty()) return false;
    // The whole text is compared, not a time stamp: a file rewritten within the stamp's
    // granularity must not go unseen. It is small, and read once a second at most. Only a
    // regular file of at most 64 KiB is read, so a pipe or a device put there cannot stall
    // the frame and a huge file costs nothing.
    const FileText file = readFileLimited(mRemoteFile, kMaxRemoteConfigBytes);
    // Returns before mSeen is touched, so the current values outlive a deleted file, and the same
    // text coming back is not parsed again.
    if (file.status == ReadStatus::Missing) return false;  // not there (yet, or any more)
    // A refused file is remembered by why it was refused, so it is reported once.
    const std::string seen = file.ok() ? file.text : "\x01" + file.why;
    if (mSeen && *mSeen == seen) return false;
    // Remembered before parsing, so a corrupt version also counts as seen and is warned about once
    // rather than at every look.
    mSeen = seen;

    RemoteConfigText parsed;
    if (file.ok())
        parsed = parseRemoteConfig(file.text);
    else
        parsed.problem = file.why;
    if (!parsed.problem.empty()) {
        if (mContext.log)
            mContext.log->warn("remote configuration " + mRemoteFile.string() + " " +
                               parsed.problem +
                               (mReady ? "; the last good values stay" : "; not ready yet"));
        return false;
    }
    // The first success counts as a change even for {}, whose empty map equals the initial one.
    // Later, text that differs only in spacing or key order gives an equal map and is not
    // announced.
    const bool changed = !mReady || parsed.values != mValues;
    mValues = std::move(parsed.values);
    mReady = true;
    return changed;
}

std::string LocalGameAnalytics::getRemoteConfigsValueAsString(
    const std::string& key, const std::string& defaultValue) const {
    auto it = mValues.find(key);
    return it == mValues.end() ? defaultValue : it->second;
}

int LocalGameAnalytics::onRemoteConfigsUpdated(std::function<void()> callback) {
    // Numbers go up and are not reused, so an old one cannot remove a later subscriber.
    const int id = mNextSubscription++;
    mSubscribers[id] = std::move(callback);
    return id;
}

void LocalGameAnalytics::unsubscribe(int subscription) { mSubscribers.erase(subscription); }

void LocalGameAnalytics::drop(const std::string& what, const std::string& why) {
    if (mContext.log) mContext.log->warn("analytics: " + what + " dropped: " + why);
}

void LocalGameAnalytics::journal(nlohmann::json event) {
    event["client"] = "game-analytics";
    if (mContext.journal) mContext.journal->append(std::move(event), mContext.time->time);
}

void LocalGameAnalytics::addDesignEvent(const std::string& eventId) {
    if (auto why = checkEventId(eventId)) return drop("design event " + quoted(eventId), *why);
    journal({{"kind", "design"}, {"identifier", eventId}});
}

void LocalGameAnalytics::addProgressionEvent(ProgressionStatus status, const std::string& part1,
                                             const std::string& part2, const std::string& part3) {
    std::vector<std::string> parts{part1};
    if (!part2.empty()) parts.push_back(part2);
    if (!part3.empty()) parts.push_back(part3);
    const std::string what = "progression event " + quoted(part1 + ":" + part2 + ":" + part3);
    // Without this test the third part would slide into second place in the list, and the journal
    // could not tell the two apart.
    if (!part3.empty() && part2.empty()) return drop(what, "part 3 without part 2");
    for (const auto& p : parts)
        if (auto why = checkEventPart(p)) return drop(what, *why);
    journal({{"kind", "progression"}, {"status", toString(status)}, {"parts", parts}});
}

void LocalGameAnalytics::addResourceEvent(ResourceFlow flow, const std::string& currency,
                                          float amount, const std::string& itemType,
                                          const std::string& itemId) {
    const std::string what = "resource event " + quoted(currency + ":" + itemType + ":" + itemId);
    for (const auto* p : {&currency, &itemType, &itemId})
        if (auto why = checkEventPart(*p)) return drop(what, *why);
    // NaN compares false with everything, so the test against zero alone would let it through, and
    // JSON has no form for NaN or infinity.
    if (!std::isfinite(amount) || amount <= 0.0f)
        return drop(what, "the amount is not a positive number");
    journal({{"kind", "resource"},
             {"flow", toString(flow)},
             {"currency", currency},
             {"amount", amount},
             {"item_type", itemType},
             {"item_id", itemId}});
}

void LocalGameAnalytics::addBusinessEvent(const std::string& currency, int amount,
                                          const std::string& itemType, const std::string& itemId,
                                          const std::string& cartType, const std::string& receipt,
                                          const std::string& signature) {
    const std::string what = "business event " + quoted(itemType + ":" + itemId);
    for (const auto* p : {&itemType, &itemId, &cartType})
        if (auto why = checkEventPart(*p)) return drop(what, *why);
    if (auto why = checkEventPart(currency)) return drop(what, *why);
    // Zero is accepted here, unlike in a resource event.
    if (amount < 0) return drop(what, "the amount is negative");
    journal({{"kind", "business"},
             {"currency", currency},
             {"amount", amount},
             {"item_type", itemType},
             {"item_id", itemId},
             {"cart_type", cartType},
             {"receipt", receipt},
             {"signature", signature}});
}

// --- LocalSocialClient ----------------------------------------------------------------------

LocalSocialClient::LocalSocialClient(LocalContext context, std::string appId)
    : mContext(std::move(context)), mAppId(std::move(appId)) {}

void LocalSocialClient::init(std::function<void()> onInitComplete,
                             std::function<void(bool)> onHideGame) {
    mOnInitComplete = std::move(onInitComplete);
    mOnHideGame = std::move(onHideGame);
    mInitPending = true;
    // The frame is noted so that tick can tell a later one: after init in frame 10, a tick still
    // in frame 10 returns, and one in frame 11 completes it.
    mInitFrame = mContext.time->frameCount;
}

void LocalSocialClient::tick() {
    // The end of initialisation is never told within the frame that asked for it.
    if (!mInitPending || mContext.time->frameCount == mInitFrame) return;
    // Both flags change before the callback runs, so isInitialized is already true inside it, and
    // a callback that throws is not called again at the next tick.
    mInitPending = false;
    mInitialized = true;
    if (mOnInitComplete)
        guardedCall(mContext.log, "social initialisation callback", mOnInitComplete);
}

void LocalSocialClient::activateApp() {
    if (mContext.journal)
        mContext.journal->append({{"client", "social"}, {"kind", "app_activation"}},
                                 mContext.time->time);
}

// --- LocalEventLog --------------------------------------------------------------------------

void LocalEventLog::logEvent(const std::string& name) {
    if (mContext.journal)
        mContext.journal->append({{"client", "event-log"}, {"kind", "event"}, {"name", name}},
                                 mContext.time->time);
}

}  // namespace engine
