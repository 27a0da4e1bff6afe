// Two-pass building of scene and template trees with checked types and references.
#include "SceneLoader.h"

#include "FieldValues.h"
#include "Prefab.h"
#include "Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/FileRead.h"

namespace engine {

using nlohmann::json;

// Reads JSON files and builds object trees from them, for whole scenes and for single templates.
// The first pass creates objects and components that are not yet live, sets plain values and
// queues object and component references. The second pass resolves those references once the whole
// tree exists, and the content rules run after that. Only then is the tree brought to life; a
// failure at an earlier step destroys what was built and returns one message. A Builder holds the
// queues and serves a single load.
bool readJsonFile(const std::filesystem::path& file, json& out, std::string& error) {
    FileText read = readFileLimited(file, kContentFileLimit);
    if (!read.ok()) {
        error = read.message(file);
        return false;
    }
    const std::string text = std::move(read.text);
    try {
        // The arguments after the text mean no callback, exceptions on, and comments in the file
        // accepted.
        out = json::parse(text, nullptr, true, /*ignore_comments=*/true);
    } catch (const json::parse_error& e) {
        // Count lines ourselves: the byte offset is exact, the library's wording varies.
        size_t line = 1, column = 1;
        const size_t end = std::min<size_t>(e.byte > 0 ? e.byte - 1 : 0, text.size());
        for (size_t i = 0; i < end; ++i) {
            if (text[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        std::string why = e.what();
        const size_t col = why.find("column ");
        const size_t colon = col == std::string::npos ? std::string::npos : why.find(": ", col);
        if (colon != std::string::npos) why = why.substr(colon + 2);
        error = file.string() + ": malformed JSON at line " + std::to_string(line) + ", column " +
                std::to_string(column) + ": " + why;
        return false;
    } catch (const json::exception& e) {
        // Well-formed text the library still refuses, such as a number beyond a double.
        error = file.string() + ": unreadable JSON: " + e.what();
        return false;
    }
    return true;
}

namespace {

// A scene's references start at its root objects; a template's at its root.
struct Base {
    // Chooses which member below is used: roots for a scene, root for a template.
    bool isScene = true;
    std::vector<GameObject*> roots;
    GameObject* root = nullptr;
};

// The file being read and how its paths resolve.
struct Where {
    std::string file;
    // An index into the Builder's bases rather than a pointer, because the vector may move its
    // elements as nested templates add more.
    int base = 0;
    std::string note;  // says which template instance led here, if any
};

// Carries one load through its steps: buildObject for each root, then resolve, then checkRules.
// Any step that returns false leaves its message in error(), and the caller must then tear the
// objects down itself.
class Builder {
public:
    explicit Builder(Engine& engine) : mEngine(engine) {
        mResources = engine.findModule<Resources>();
        // The callback captures this, so a Builder must stay where it was constructed; a copy
        // would still call into the first one.
        mAssets = [this](std::string_view type, std::string_view name, std::string& error) {
            if (!mResources) {
                error = "no asset store (Resources module) to load " + std::string(type) + " \"" +
                        std::string(name) + "\" from";
                return std::shared_ptr<Asset>();
            }
            return mResources->tryLoad(type, name, error);
        };
    }

    int addBase(bool isScene) {
        mBases.push_back(Base{isScene, {}, nullptr});
        return static_cast<int>(mBases.size()) - 1;
    }
    // The reference holds only until the next addBase, which may reallocate the vector.
    Base& base(int i) { return mBases[static_cast<size_t>(i)]; }
    // Names of the templates being built at the moment, outermost first; a template found here
    // again would contain itself.
    std::vector<std::string>& prefabStack() { return mPrefabStack; }
    const std::string& error() const { return mError; }

    // `made` is set as soon as the object exists, so that a failed build can be torn down.
    bool buildObject(const json& j, GameObject* parent, SceneId scene, const Where& w,
                     const std::string& parentPath, size_t index, GameObject*& made);
    bool resolve();
    // The content rules of every component built, in build order.
    bool checkRules();

private:
    // A component whose type has a rule check, kept with its site and note because the check runs
    // long after its JSON has been read.
    struct PendingCheck {
        Component* component = nullptr;
        const TypeInfo* type = nullptr;
        FieldSite site;
        std::string note;
    };

    // Returns false so that callers can report and leave in one statement. The note goes last,
    // which puts the chain of template instances at the end of the message.
    bool fail(const FieldSite& site, const std::string& message, const Where& w) {
        mError = site.describe() + ": " + message + w.note;
        return false;
    }
    bool applyPlacementKey(GameObject& o, const std::string& key, const json& v,
                           const FieldSite& site, const Where& w, bool& known);
    bool buildComponents(GameObject& o, const json& list, const Where& w, const std::string& path);
    bool buildInstance(const json& j, GameObject* parent, SceneId scene, const Where& w,
                       const std::string& path, GameObject*& made);
    GameObject* findPath(const Base& b, std::string_view path, std::string& why) const;

    Engine& mEngine;
    Resources* mResources = nullptr;
    AssetSource mAssets;
    std::vector<Base> mBases;
    // Filled by readField while components are built and worked off by resolve.
    std::vector<PendingRef> mRefs;
    std::vector<PendingCheck> mChecks;
    std::vector<std::string> mPrefabStack;
    std::string mError;
};

std::string childPath(const std::string& parentPath, const std::string& name) {
    return parentPath.empty() ? name : parentPath + "/" + name;
}

// There are two separate outcomes: a false return means a bad value with the error already set,
// while a true return with known false means the key is not a placement key. The caller decides
// what to do with such a key.
bool Builder::applyPlacementKey(GameObject& o, const std::string& key, const json& v,
                                const FieldSite& site, const Where& w, bool& known) {
    known = true;
    std::string why;
    if (key == "tag") {
        if (!v.is_string()) return fail(site, "expected a string, got " + jsonKind(v), w);
        o.setTag(v.get<std::string>());
    } else if (key == "layer") {
        if (!v.is_number_integer())
            return fail(site, "expected an integer 0..31, got " + jsonKind(v), w);
        // The range is tested on the 64-bit value before narrowing, so 4294967296 is refused
        // rather than turning into layer 0.
        const auto layer = v.get<std::int64_t>();
        if (layer < 0 || layer > 31)
            return fail(site, "layer " + std::to_string(layer) + " is not within 0..31", w);
        o.setLayer(static_cast<int>(layer));
    } else if (key == "active") {
        if (!v.is_boolean()) return fail(site, "expected true or false, got " + jsonKind(v), w);
        o.setActive(v.get<bool>());
    } else if (key == "position" || key == "rotation" || key == "scale") {
        Vec3 p{0.0f};
        if (!readFloats(v, &p[0], 3, why)) return fail(site, why, w);
        if (key == "position")
            o.setLocalPosition(p);
        else if (key == "rotation")
            o.setLocalEulerAngles(p);
        else
            o.setLocalScale(p);
    } else {
        known = false;
    }
    return true;
}

bool Builder::buildObject(const json& j, GameObject* parent, SceneId scene, const Where& w,
                          const std::string& parentPath, size_t index, GameObject*& made) {
    made = nullptr;
    // Stands in for the path until a name is known: the third child of Canvas is reported as
    // "Canvas/#2".
    const std::string anonymous = childPath(parentPath, "#" + std::to_string(index));
    // Content this deep is a mistake, and building it would run out of stack.
    constexpr int kMaxDepth = 64;
    int depth = 0;
    // Counts ancestors through the live parent chain, so levels added by templates, or above the
    // parent given to instantiate, count too. An object with 63 ancestors is accepted and one with
    // 64 is refused.
    for (const GameObject* p = parent; p; p = p->parent()) ++depth;
    if (depth >= kMaxDepth)
        return fail({w.file, anonymous, "", "children"},
                    "objects nest deeper than " + std::to_string(kMaxDepth) + " levels", w);
    if (!j.is_object())
        return fail({w.file, anonymous, "", ""}, "expected an object, got " + jsonKind(j), w);
    // Comes before the name check because an instance may leave out its name and keep the
    // template's.
    if (j.contains("prefab")) return buildInstance(j, parent, scene, w, anonymous, made);
    if (!j.contains("name") || !j["name"].is_string())
        return fail({w.file, anonymous, "", "name"},
                    j.contains("name") ? "expected a string, got " + jsonKind(j["name"])
                                       : "every object needs a name",
                    w);
    const std::string name = j["name"].get<std::string>();
    const std::string path = childPath(parentPath, name);
    // The object exists but is not live yet, so its values and references can still be filled in
    // before it is brought to life.
    GameObject& o = mEngine.createUnborn(name, parent, scene);
    made = &o;

    FieldSite site{w.file, path, "", ""};  // made once: most objects have several keys
    for (const auto& [key, v] : j.items()) {
        // These keys are handled elsewhere in this method. Placement is therefore applied before
        // components and children are built, whatever the order of keys in the file.
        if (key == "name" || key == "components" || key == "children") continue;
        site.field = key;
        bool known = false;
        if (!applyPlacementKey(o, key, v, site, w, known)) return false;
        if (!known) return fail(site, "unknown field", w);
    }
    if (j.contains("components")) {
        if (!j["components"].is_array())
            return fail({w.file, path, "", "components"},
                        "expected an array, got " + jsonKind(j["components"]), w);
        if (!buildComponents(o, j["components"], w, path)) return false;
    }
    if (j.contains("children")) {
        const json& kids = j["children"];
        if (!kids.is_array())
            return fail({w.file, path, "", "children"}, "expected an array, got " + jsonKind(kids),
                        w);
        for (size_t i = 0; i < kids.size(); ++i) {
            GameObject* child = nullptr;
            // The child's pointer can be dropped, even on failure, because the child hangs below
            // this object and teardown starts from the root.
            if (!buildObject(kids[i], &o, scene, w, path, i, child)) return false;
        }
    }
    return true;
}

bool Builder::buildComponents(GameObject& o, const json& list, const Where& w,
                              const std::string& path) {
    for (size_t ci = 0; ci < list.size(); ++ci) {
        const json& c = list[ci];
        // Names the component by position, such as "#0", until its type has been read.
        const std::string slot = "#" + std::to_string(ci);
        if (!c.is_object())
            return fail({w.file, path, slot, ""}, "expected an object, got " + jsonKind(c), w);
        if (!c.contains("type") || !c["type"].is_string())
            return fail({w.file, path, slot, "type"},
                        c.contains("type") ? "expected a type name, got " + jsonKind(c["type"])
                                           : "every component needs a type",
                        w);
        const std::string type = c["type"].get<std::string>();
        const TypeInfo* t = mEngine.types().find(type);
        if (!t || !t->isComponent || !t->makeComponent)
            return fail({w.file, path, type, "type"},
                        t && t->makeRecord
                            ? "\"" + type + "\" is a configuration record, not a component"
                            : "unknown component type \"" + type + "\"",
                        w);
        std::shared_ptr<Component> comp = t->makeComponent();
        o.addComponent(comp);
        // checkRules uses this raw pointer after comp has gone out of scope, so the component has
        // to stay with its object until then.
        if (t->check) mChecks.push_back({comp.get(), t, FieldSite{w.file, path, type, ""}, w.note});
        // Made once per component, its field name set for each key: a stage has thousands.
        PendingRef proto;
        proto.site = FieldSite{w.file, path, type, ""};
        proto.note = w.note;
        proto.base = w.base;
        // Being a reference, it follows the field name set for each key below, so an error names
        // the current field.
        const FieldSite& site = proto.site;
        for (const auto& [key, v] : c.items()) {
            if (key == "type") continue;
            proto.site.field = key;
            if (key == "enabled") {
                if (!v.is_boolean())
                    return fail(site, "expected true or false, got " + jsonKind(v), w);
                // Only a Behaviour can be switched off. For other components true is accepted
                // without effect, and false is an error because it could not be honoured.
                if (auto* b = dynamic_cast<Behaviour*>(comp.get()))
                    b->setEnabled(v.get<bool>());
                else if (!v.get<bool>())
                    return fail(site, "this component is always enabled", w);
                continue;
            }
            const FieldInfo* f = t->field(key);
            if (!f) return fail(site, "unknown field", w);
            std::string why;
            // Plain values and assets are set now. References are queued with a base and a site
            // taken from proto, since their targets may come later in the file.
            if (!readField(*comp, *f, v, mAssets, &mRefs, proto, why)) return fail(site, why, w);
        }
    }
    return true;
}

bool Builder::buildInstance(const json& j, GameObject* parent, SceneId scene, const Where& w,
                            const std::string& anonymous, GameObject*& made) {
    const json& p = j["prefab"];
    // Replaces the index with the instance's own name when it has one: "Canvas/#2" with the name
    // "Hud" is reported as "Canvas/Hud". The index marker holds just digits after its #, so the
    // last # in the path is the right place to cut.
    const std::string shownAt =
        j.contains("name") && j["name"].is_string()
            ? anonymous.substr(0, anonymous.rfind('#')) + j["name"].get<std::string>()
            : anonymous;
    if (!p.is_string())
        return fail({w.file, shownAt, "", "prefab"}, "expected a template name, got " + jsonKind(p),
                    w);
    const std::string name = p.get<std::string>();
    // Compares only with templates still open, so the same template may be used many times side by
    // side but not inside itself, directly or through another.
    for (const auto& open : mPrefabStack)
        if (open == name)
            return fail({w.file, shownAt, "", "prefab"},
                        "template \"" + name + "\" contains itself", w);
    std::string why;
    auto asset = mAssets(Prefab::kAssetType, name, why);
    auto prefab = std::dynamic_pointer_cast<Prefab>(asset);
    if (!prefab) return fail({w.file, shownAt, "", "prefab"}, why, w);

    // Each instance gets its own base, so two copies of one template resolve their inner paths to
    // their own objects.
    const int b = addBase(false);
    // The outer note is appended to the new one, so an error inside nested templates lists the
    // instances from the innermost outwards.
    Where inner{prefab->file, b,
                " (in the template instance \"" + shownAt + "\" of " + w.file + ")" + w.note};
    mPrefabStack.push_back(name);
    // The path starts empty because errors inside the template give places relative to its own
    // file. The real parent is still passed, which keeps the depth count right.
    const bool ok = buildObject(prefab->root, parent, scene, inner, "", 0, made);
    mPrefabStack.pop_back();
    // The base is looked up again by index, since nested instances may have grown the vector
    // meanwhile. References need this root only later, in resolve.
    base(b).root = made;
    if (!ok) return false;
    // If the template's root is itself an instance, the inner call has already set a name, and the
    // outer template's name replaces it here.
    made->setTemplateName(name);

    // Overrides are applied after the template is built, so the instance's values win over the
    // template's.
    for (const auto& [key, v] : j.items()) {
        if (key == "prefab") continue;
        const FieldSite site{w.file, shownAt, "", key};
        if (key == "name") {
            if (!v.is_string()) return fail(site, "expected a string, got " + jsonKind(v), w);
            made->setName(v.get<std::string>());
            continue;
        }
        bool known = false;
        if (!applyPlacementKey(*made, key, v, site, w, known)) return false;
        if (!known)
            return fail(site,
                        "unknown field (a template instance overrides only name, tag, layer, "
                        "active, position, rotation and scale)",
                        w);
    }
    return true;
}

// Resolves a path from a template's root or among a scene's roots. Template paths leave out the
// root's name, so renaming an instance does not break them; scene paths begin with the name of a
// root.
GameObject* Builder::findPath(const Base& b, std::string_view path, std::string& why) const {
    if (!b.isScene) {
        if (path.starts_with("./")) path.remove_prefix(2);
        if (path.empty() || path == ".") return b.root;
        GameObject* o = b.root ? b.root->find(path) : nullptr;
        if (!o) why = "no object \"" + std::string(path) + "\" below the template's root";
        return o;
    }
    if (path.empty() || path == ".") {
        why = "a scene reference needs a path from one of the scene's root objects";
        return nullptr;
    }
    // For "Canvas/Hud/LowLevel" the root name is "Canvas" and the rest, "Hud/LowLevel", is
    // searched below it. Without a slash the whole path is the root name.
    const size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    for (GameObject* r : b.roots) {
        if (r->isDestroyed() || r->name() != first) continue;
        GameObject* o = slash == std::string_view::npos ? r : r->find(path.substr(slash + 1));
        // Roots may share a name; if the path is not below the first of them, the next is tried.
        if (o) return o;
    }
    why = "no object \"" + std::string(path) + "\" in this scene";
    return nullptr;
}

bool Builder::resolve() {
    for (const PendingRef& r : mRefs) {
        // The site already holds the file, so fail needs only the note from this one.
        const Where none{"", 0, r.note};
        const std::string item = r.field->isList ? "item " + std::to_string(r.index) + ": " : "";
        std::string why;
        GameObject* target = findPath(base(r.base), r.path, why);
        if (!target) return fail(r.site, item + why, none);
        if (r.field->type == FieldType::Object) {
            r.field->setObject(*r.owner, r.index, target);
            continue;
        }
        const std::string wanted = r.field->targetType.empty() ? "component" : r.field->targetType;
        bool done = false;
        // With a named type, the first live component of exactly that type must be accepted by the
        // field or the reference fails. Without a name, refused components are passed over and the
        // first one that fits is taken.
        for (const auto& c : target->components()) {
            if (c->isDestroyed()) continue;
            if (!r.componentType.empty() && c->typeName() != r.componentType) continue;
            if (r.field->setComponent(*r.owner, r.index, c.get())) {
                done = true;
                break;
            }
            if (!r.componentType.empty())
                return fail(r.site,
                            item + "component " + r.componentType + " on \"" + r.path +
                                "\" is not a " + wanted,
                            none);
        }
        if (!done)
            return fail(r.site,
                        item + "object \"" + r.path + "\" has no " +
                            (r.componentType.empty() ? wanted : r.componentType) + " component",
                        none);
    }
    return true;
}

// Has to run after resolve, so that rules can look at references as well as plain values.
bool Builder::checkRules() {
    for (PendingCheck& c : mChecks) {
        std::string why;
        // The check receives the site's empty field name to fill in, so the message can point at
        // the field it objects to.
        if (c.type->check(*c.component, c.site.field, why)) continue;
        return fail(c.site, why, Where{"", 0, c.note});
    }
    return true;
}

// Destroys roots in reverse order of creation. Null entries are allowed, because a build may fail
// before its first object exists.
void tearDown(Engine& engine, const std::vector<GameObject*>& roots) {
    for (auto it = roots.rbegin(); it != roots.rend(); ++it)
        if (*it && !(*it)->isDestroyed()) engine.destroyImmediate(**it);
}

}  // namespace

bool SceneLoader::loadFile(const std::filesystem::path& file, SceneId scene, std::string& error) {
    json doc;
    if (!readJsonFile(file, doc, error)) return false;
    return loadDocument(doc, file.string(), scene, error);
}

bool SceneLoader::loadDocument(const json& doc, const std::string& file, SceneId scene,
                               std::string& error) {
    // Cleared first, so a failed load leaves no roots from an earlier one.
    mRoots.clear();
    if (!doc.is_object()) {
        error = file + ": expected a scene object {\"objects\": [...]}, got " + jsonKind(doc);
        return false;
    }
    // All top-level keys are checked before any object is created, so these early returns have
    // nothing to tear down. The name is checked for its type but not used here.
    for (const auto& [key, v] : doc.items()) {
        std::string why;
        if (key == "name") {
            if (!v.is_string()) why = "expected a string, got " + jsonKind(v);
        } else if (key == "objects") {
            if (!v.is_array()) why = "expected an array of objects, got " + jsonKind(v);
        } else {
            why = "unknown field";
        }
        if (!why.empty()) {
            error = FieldSite{file, "", "", key}.describe() + ": " + why;
            return false;
        }
    }
    Builder b(mEngine);
    const int sceneBase = b.addBase(true);
    const Where w{file, sceneBase, ""};
    bool ok = true;
    if (doc.contains("objects")) {
        const json& objects = doc["objects"];
        for (size_t i = 0; i < objects.size() && ok; ++i) {
            GameObject* made = nullptr;
            ok = b.buildObject(objects[i], nullptr, scene, w, "", i, made);
            // Kept even when the build failed, since a half-built root must reach tearDown. A
            // missing "objects" key simply gives an empty scene.
            if (made) b.base(sceneBase).roots.push_back(made);
        }
    }
    if (ok) ok = b.resolve();
    if (ok) ok = b.checkRules();
    const std::vector<GameObject*> roots = b.base(sceneBase).roots;
    if (!ok) {
        error = b.error();
        tearDown(mEngine, roots);
        return false;
    }
    // Nothing comes alive until every root is built, resolved and checked, so live objects do not
    // meet a half-read scene.
    for (GameObject* r : roots)
        if (!r->isDestroyed()) mEngine.bringToLife(*r);
    mRoots = roots;
    return true;
}

GameObject* SceneLoader::instantiate(const Prefab& prefab, GameObject* parent, SceneId scene,
                                     std::string& error) {
    mRoots.clear();
    if (parent && parent->isDestroyed()) {
        error = prefab.file + ": cannot create the template under a destroyed object";
        return nullptr;
    }
    Builder b(mEngine);
    const int base = b.addBase(false);
    // Puts the template itself on the stack, so a copy of it nested inside is refused at the first
    // level.
    b.prefabStack().push_back(prefab.assetName());
    GameObject* root = nullptr;
    bool ok = b.buildObject(prefab.root, parent, scene, Where{prefab.file, base, ""}, "", 0, root);
    // Must be set before resolve, which starts this template's own paths from it.
    b.base(base).root = root;
    if (ok) root->setTemplateName(prefab.assetName());
    if (ok) ok = b.resolve();
    if (ok) ok = b.checkRules();
    if (!ok) {
        error = b.error();
        // The root is still null if the build failed before creating it, and tearDown skips it
        // then.
        tearDown(mEngine, {root});
        return nullptr;
    }
    // Under a parent that a loader is still building, the tree comes alive with that parent.
    if (!parent || parent->isLive()) mEngine.bringToLife(*root);
    mRoots = {root};
    return root;
}

}  // namespace engine
