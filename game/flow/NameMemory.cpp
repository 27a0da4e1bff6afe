// The remembered name: read once at creation, written when the field is taken away.
#include "game/flow/NameMemory.h"

#include "engine/core/AtomicFile.h"
#include "engine/core/Engine.h"
#include "engine/core/FileRead.h"
#include "engine/core/Settings.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/Utf8.h"
#include "engine/ui/Widgets.h"

namespace game {

// Carries the typed name from one launch to the next. onCreate passes the file's text through
// checkName and puts an accepted name into the field; onDisable writes the field's text back when
// it differs from mStored. checkName walks the text one code point at a time, so the limit counts
// characters and not bytes: "Zoë" is 4 bytes but 3 characters.
std::optional<std::string> NameMemory::checkName(const std::string& text, int characterLimit,
                                                 std::string& why) {
    int chars = 0;
    for (std::size_t i = 0; i < text.size();) {
        const engine::utf8::Step s = engine::utf8::decodeAt(text, i);
        if (!s.valid) {
            why = "is not UTF-8 text";
            return std::nullopt;
        }
        // Line breaks fall in this range, so a file whose name ends in a newline is refused.
        if (s.codePoint < 0x20u || s.codePoint == 0x7Fu) {
            why = "holds a control character";
            return std::nullopt;
        }
        ++chars;
        i += s.length;
    }
    // A limit of 0 or less means no limit.
    if (characterLimit > 0 && chars > characterLimit) {
        why = "holds " + std::to_string(chars) + " characters, more than the field's " +
              std::to_string(characterLimit);
        return std::nullopt;
    }
    return text;
}

std::filesystem::path NameMemory::file() const {
    const std::filesystem::path& dir = engine().options().dataDir;
    return dir.empty() ? std::filesystem::path() : dir / kFileName;
}

engine::InputField* NameMemory::field() const {
    return gameObject().getComponent<engine::InputField>();
}

void NameMemory::onCreate() {
    const std::filesystem::path path = file();
    engine::InputField* f = field();
    if (path.empty() || !f) return;
    const engine::FileText read = engine::readFileLimited(path, kFileLimit);
    if (read.status == engine::ReadStatus::Missing) return;
    std::string why;
    std::optional<std::string> name;
    if (read.ok())
        name = checkName(read.text, f->characterLimit, why);
    else
        why = read.why;
    if (!name) {
        log().warn("the remembered name is ignored: " + path.string() + " " + why);
        return;
    }
    // Set along with the field, so that hiding it unedited writes nothing.
    mStored = *name;
    f->setText(*name);
}

void NameMemory::onDisable() {
    const std::filesystem::path path = file();
    const engine::InputField* f = field();
    // With nothing stored, an empty field counts as unchanged, which leaves a refused file in
    // place; clearing a stored name does write an empty file.
    if (path.empty() || !f || f->text == mStored.value_or(std::string())) return;
    // Another game holds the data directory: this one writes nothing there (see Settings).
    if (engine().settings().lockedOut()) return;
    std::string error;
    if (!engine::writeFileAtomically(path, f->text, error)) {
        log().warn("the name could not be kept: " + error);
        return;
    }
    // Reached only after a good write, so a failed one is tried again the next time the field
    // hides.
    mStored = f->text;
}

void NameMemory::registerType(engine::TypeRegistry& types) {
    types.component<NameMemory>(kTypeName);
}

}  // namespace game
