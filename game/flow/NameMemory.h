// Keeps the name typed last: shown in the name field at the next launch.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "engine/core/Behaviour.h"

namespace engine {
class TypeRegistry;
class InputField;
}  // namespace engine

namespace game {

// On the name field's object. At creation the field shows the name stored in the data
// directory (DIR/name.txt); when the field hides (the countdown takes it away) a name that
// changed is written back, atomically. A file that is too large, is not UTF-8, holds a control
// character or more characters than the field takes is ignored with one warning and left
// alone until the next name replaces it. Without a data directory nothing is read or kept.
class NameMemory : public engine::Behaviour {
public:
    static constexpr const char* kTypeName = "NameMemory";

    static constexpr const char* kFileName = "name.txt";
    static constexpr std::uintmax_t kFileLimit = 256;  // bytes; a name is a few dozen at most

    // The name in `text` when the field could hold it; else why not.
    static std::optional<std::string> checkName(const std::string& text, int characterLimit,
                                                std::string& why);

    void onCreate() override;
    void onDisable() override;

    static void registerType(engine::TypeRegistry& types);

private:
    std::filesystem::path file() const;
    engine::InputField* field() const;

    std::optional<std::string> mStored;  // what the file holds, once read or written
};

}  // namespace game
