// Editor commands on scene files: load, check, run, write the changed object's children back.
#include "app/SceneEdit.h"

#include <charconv>
#include <cstdlib>
#include <functional>
#include <ostream>

#include "engine/core/AtomicFile.h"
#include "engine/core/FileRead.h"
#include "engine/core/NumberText.h"
#include "engine/scene/ContentText.h"
#include "engine/scene/EngineSetup.h"
#include "engine/scene/FieldValues.h"
#include "engine/scene/Prefab.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneLoader.h"
#include "game/GameTypes.h"
#include "game/course/WaterTile.h"

namespace swell {

namespace {

using Ordered = nlohmann::ordered_json;

// The commands a scene editor offers, each with the check that must pass before it runs.
struct Command {
    // Matched twice: against the text between colon and dot in the call, and later against
    // typeName() of the target's components.
    std::string type;
    std::string name;
    std::function<std::string(engine::Component&)> check;  // "" when the input is good
    std::function<std::string(engine::Component&)> run;    // "" when it succeeded
};

// Built on the first call and kept for the whole program, so the pointer editScene takes to one
// entry stays valid.
const std::vector<Command>& commands() {
    // The static_casts below are unchecked. They hold because editScene passes only a component
    // whose typeName() equals this entry's type, so a new entry must cast to the class it names.
    static const std::vector<Command> list = {
        {game::WaterTile::kTypeName, "ResetWater",
         [](engine::Component& c) { return static_cast<game::WaterTile&>(c).checkWaterCfg(); },
         [](engine::Component& c) {
             return static_cast<game::WaterTile&>(c).resetWaterReporting();
         }},
        {game::WaterTile::kTypeName, "ClearWater", [](engine::Component&) { return ""; },
         [](engine::Component& c) {
             // ClearWater reports nothing back, so the empty text below counts as success.
             static_cast<game::WaterTile&>(c).ClearWater();
             return "";
         }},
    };
    return list;
}

std::string commandList() {
    std::string out;
    for (const auto& c : commands()) out += (out.empty() ? "" : ", ") + c.type + "." + c.name;
    return out;
}

// "Stage/Water:WaterTile.ResetWater" -> path, type, command.
bool splitCall(const std::string& call, std::string& path, std::string& type, std::string& name) {
    // The last colon ends the path, so an object name may itself hold a colon. In
    // "Stage/Water:WaterTile.ResetWater" the colon is at 11 and the dot at 21, which makes the
    // type the 9 characters from 12.
    const size_t colon = call.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    const size_t dot = call.find('.', colon);
    // Refuses an empty type (":.Name") and an empty command ("Type."). The outputs are set only
    // after these checks, so a refused call leaves them untouched.
    if (dot == std::string::npos || dot == colon + 1 || dot + 1 == call.size()) return false;
    path = call.substr(0, colon);
    type = call.substr(colon + 1, dot - colon - 1);
    name = call.substr(dot + 1);
    return true;
}

std::filesystem::path sceneFile(const EditRequest& r, std::string& error) {
    // A .json name is used as given, not looked up under the assets root. The size test keeps a
    // bare ".json" from passing as a file.
    if (r.scene.size() > 5 && r.scene.ends_with(".json")) return r.scene;
    if (!engine::isValidAssetName(r.scene)) {
        error = "scene \"" + r.scene + "\": not a valid scene name (or give a .json file)";
        // The empty path is the failure sign; editScene tests for it before reading.
        return {};
    }
    return std::filesystem::path(r.assetsRoot) / "scenes" / (r.scene + ".json");
}

// Used twice by editScene: for the text to edit, and again just before the replacement to see
// whether the file is still the same. `text` is set only on success.
bool readText(const std::filesystem::path& file, std::string& text, std::string& error) {
    engine::FileText read = engine::readFileLimited(file, engine::kContentFileLimit);
    if (read.status == engine::ReadStatus::Missing) {
        error = file.string() + ": no such scene file";
        return false;
    }
    if (!read.ok()) {
        error = read.message(file);
        return false;
    }
    text = std::move(read.text);
    return true;
}

// The object at `path` in the file's own tree. Template instances are not entered: what lies
// inside them belongs to the template's file.
Ordered* findInDocument(Ordered& doc, const std::string& path, std::string& error) {
    // contains() is false for anything but an object, so a document that failed to parse ends in
    // the "no object" error below.
    Ordered* list = doc.contains("objects") ? &doc["objects"] : nullptr;
    Ordered* found = nullptr;
    std::string walked;
    size_t start = 0;
    // The <= lets a trailing slash count as an empty last name: "A/" looks for a child named ""
    // instead of quietly settling for "A". The loop ends only through the break or a return.
    while (start <= path.size()) {
        const size_t slash = path.find('/', start);
        const std::string name =
            path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        walked += (walked.empty() ? "" : "/") + name;
        found = nullptr;
        if (list && list->is_array())
            for (auto& o : *list)
                if (o.is_object() && o.contains("name") && o["name"] == name) {
                    // The first of several siblings with the same name wins.
                    found = &o;
                    break;
                }
        if (!found) {
            error = "no object \"" + walked + "\" written in the scene file";
            return nullptr;
        }
        // Tested at each level, the last included, so the target itself cannot be a template
        // instance either.
        if (found->contains("prefab")) {
            error = "object \"" + walked + "\" is a template instance; edit its template instead";
            return nullptr;
        }
        if (slash == std::string::npos) break;
        // Without children the list is null, and the next name on the path is then reported as not
        // found.
        list = found->contains("children") ? &(*found)["children"] : nullptr;
        start = slash + 1;
    }
    return found;
}

Ordered numbers(const engine::Vec3& v) {
    // Through each float's own shortest text, so that 0.1f is written 0.1.
    Ordered out = Ordered::array();
    for (int i = 0; i < 3; ++i) {
        // Pushing the float itself would widen it to double and write 0.1f as 0.10000000149011612.
        out.push_back(std::strtod(engine::shortestText(v[i]).c_str(), nullptr));
    }
    return out;
}

bool sameVec(const nlohmann::json& root, const char* key, const engine::Vec3& v,
             const engine::Vec3& fallback) {
    // A key the template leaves out is compared as the fallback: zero rotation or unit scale.
    engine::Vec3 stored = fallback;
    std::string ignored;
    if (root.contains(key)) engine::readFloats(root[key], &stored[0], 3, ignored);
    // Each axis must differ by less than 0.0001. Angles are compared as plain numbers, so 0 and
    // 360 count as different.
    return glm::all(glm::lessThan(glm::abs(stored - v), engine::Vec3(1e-4f)));
}

// A child written back as the template instance it was made from.
bool writeChild(const engine::GameObject& child, engine::Resources& assets, Ordered& out,
                std::string& error) {
    const std::string& from = child.templateName();
    std::string why;
    // An empty template name, a failed load and an asset that is not a prefab all end as null here
    // and share one error message.
    auto prefab = std::dynamic_pointer_cast<engine::Prefab>(
        from.empty() ? nullptr : assets.tryLoad(engine::Prefab::kAssetType, from, why));
    if (!prefab) {
        error = "object \"" + engine::hierarchyPath(child) +
                "\" was not made from a template, so it cannot be written back";
        return false;
    }
    // Only the template, name, position, rotation and scale reach the file. The position is
    // written even when it equals the template's; rotation and scale only when they differ from
    // its root.
    out = Ordered::object();
    out["prefab"] = from;
    out["name"] = child.name();
    out["position"] = numbers(child.localPosition());
    if (!sameVec(prefab->root, "rotation", child.localEulerAngles(), engine::Vec3(0.0f)))
        out["rotation"] = numbers(child.localEulerAngles());
    if (!sameVec(prefab->root, "scale", child.localScale(), engine::Vec3(1.0f)))
        out["scale"] = numbers(child.localScale());
    return true;
}

}  // namespace

// Two views of the scene run side by side: `doc`, the file's own JSON, and the objects loaded into
// an engine. The command works on the objects, and then only the target's list of children is
// carried into `doc`. Returns 2 for a bad call or unknown command, 1 for later faults, 0 once the
// file is replaced.
int editScene(const EditRequest& request, std::ostream& out, std::ostream& err) {
    std::string path, type, name, error;
    if (!splitCall(request.call, path, type, name)) {
        err << "swell: --call expects PATH:Type.Command, e.g. Stage/Water:WaterTile.ResetWater\n";
        return 2;
    }
    const Command* command = nullptr;
    for (const auto& c : commands())
        if (c.type == type && c.name == name) command = &c;
    if (!command) {
        err << "swell: " << type << "." << name << " is not an editor command (there are "
            << commandList() << ")\n";
        return 2;
    }
    const std::filesystem::path file = sceneFile(request, error);
    std::string text;
    if (file.empty() || !readText(file, text, error)) {
        err << "swell: " << error << "\n";
        return 1;
    }
    // The loader skips comments, but the content layout written back has none: an edit would
    // drop them without a word.
    if (!Ordered::accept(text, false) && Ordered::accept(text, true)) {
        // Reached only when comments are what stands between the text and strict JSON. A "//"
        // inside a string does not count, and text that is broken either way goes on to the
        // loader.
        err << "swell: " << file.string()
            << ": has // or /* */ comments, which an edit would drop; the file is left "
               "unchanged (remove the comments first, or change it by hand)\n";
        return 1;
    }
    // The ordered type keeps members in the order they were read, so the parts the edit does not
    // touch are not reshuffled.
    Ordered doc;
    try {
        doc = Ordered::parse(text, nullptr, true, true);
    } catch (const std::exception&) {
        // The loader below reports the fault with its line and column.
    }

    engine::EngineOptions eo = request.engine;
    eo.editing = true;
    engine::Engine e(eo);
    engine::installEngine(e, request.assetsRoot);
    // Registered before the scene is loaded, since its components are of these types.
    game::registerGameTypes(e.types());
    const engine::SceneId scene = e.createScene(file.stem().string());
    engine::SceneLoader loader(e);
    if (!loader.loadFile(file, scene, error)) {
        err << "swell: " << error << "\n";
        return 1;
    }
    // The object has to be found in both views. `written` points into `doc`, so `doc` must not be
    // changed before the children are put back through it.
    Ordered* written = findInDocument(doc, path, error);
    engine::GameObject* target = e.find(path);
    if (!written || !target) {
        err << "swell: " << file.string() << ": "
            << (written ? "no active object \"" + path + "\"" : error) << "\n";
        return 1;
    }
    engine::Component* component = nullptr;
    for (const auto& c : target->components())
        if (!c->isDestroyed() && c->typeName() == type) component = c.get();
    if (!component) {
        err << "swell: " << file.string() << ": object \"" << path << "\" has no " << type << "\n";
        return 1;
    }
    // Both the check and the command touch only the loaded objects, so returning here or below
    // needs no undoing.
    if (const std::string bad = command->check(*component); !bad.empty()) {
        err << "swell: " << file.string() << ": " << bad << "; the file is left unchanged\n";
        return 1;
    }
    if (const std::string bad = command->run(*component); !bad.empty()) {
        err << "swell: " << file.string() << ": " << bad << "; the file is left unchanged\n";
        return 1;
    }

    // Gathered in full before `doc` changes: one child that cannot be written back refuses the
    // whole edit.
    Ordered children = Ordered::array();
    for (const engine::GameObject* child : target->children()) {
        if (child->isDestroyed()) continue;
        Ordered c;
        if (!writeChild(*child, engine::resources(e), c, error)) {
            err << "swell: " << file.string() << ": " << error << "; the file is left unchanged\n";
            return 1;
        }
        children.push_back(std::move(c));
    }
    // With no child left the key goes too, rather than staying as an empty array.
    if (children.empty())
        written->erase("children");
    else
        (*written)["children"] = std::move(children);
    const std::string newText = engine::contentText(doc);
    // What the game would refuse to read back is never written: the old file stays usable.
    if (newText.size() > request.outputLimit) {
        err << "swell: " << file.string() << ": the edited scene would be " << newText.size()
            << " bytes, more than the " << request.outputLimit
            << " the game reads; the file is left unchanged\n";
        return 1;
    }
    // Exceptions are off: bad text gives a discarded value, which is tested first below so that
    // the loader never receives it.
    const auto reread = nlohmann::json::parse(newText, nullptr, false, true);
    // The trial load goes into a second scene of the same engine, beside the edited one.
    engine::SceneLoader check(e);
    if (reread.is_discarded() ||
        !check.loadDocument(reread, file.string(), e.createScene("edit-check"), error)) {
        err << "swell: " << file.string() << ": the edited scene would not load ("
            << (reread.is_discarded() ? "not JSON" : error) << "); the file is left unchanged\n";
        return 1;
    }
    // The new text is prepared through the writer and takes the file's place only at commit, so
    // the comparison in between still reads the file on disk.
    engine::FileWriter writer;
    if (!writer.open(file, error)) {
        err << "swell: " << error << "\n";
        return 1;
    }
    writer.write(newText);
    if (request.beforeReplace) request.beforeReplace();
    // Someone else's change made while the command ran is not overwritten.
    std::string now, ignored;
    // A file that has vanished or can no longer be read counts as changed. The whole text is
    // compared, so a rewrite with identical content passes.
    if (!readText(file, now, ignored) || now != text) {
        writer.abandon();
        err << "swell: " << file.string()
            << ": was changed by another program while the command ran; the edit is not "
               "written (run it again on the new file)\n";
        return 1;
    }
    if (!writer.commit(error)) {
        err << "swell: " << error << "\n";
        return 1;
    }
    out << file.string() << ": " << type << "." << name << " on \"" << path << "\"\n";
    return 0;
}

}  // namespace swell
