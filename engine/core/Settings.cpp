// Minimal in-memory store; file persistence is added with the settings tests.
#include "Settings.h"

#include "Log.h"

namespace engine {

Settings::Settings(Log& log, std::filesystem::path dir) : mLog(log) {
    if (!dir.empty()) mFile = dir / "settings.json";
    load();
}

int Settings::getInt(std::string_view key, int defaultValue) const {
    auto it = mValues.find(key);
    return it == mValues.end() ? defaultValue : it->second;
}

bool Settings::hasKey(std::string_view key) const { return mValues.find(key) != mValues.end(); }

void Settings::setInt(std::string_view key, int value) {
    mValues[std::string(key)] = value;
    save();
}

void Settings::deleteKey(std::string_view key) {
    if (auto it = mValues.find(key); it != mValues.end()) mValues.erase(it);
    save();
}

void Settings::load() {}
bool Settings::save() { return true; }

}  // namespace engine
