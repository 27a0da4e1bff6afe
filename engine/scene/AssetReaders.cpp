// Reading templates, materials, meshes, images, texts and configuration records from files.
#include "AssetReaders.h"

#include "Prefab.h"
#include "Resources.h"
#include "SceneLoader.h"
#include "TexturePixels.h"
#include "engine/core/FileRead.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine::assetfiles {

using nlohmann::json;

namespace {

// Turns files into assets, each reader returning the finished object, or nullptr with the reason
// passed out through `error`. The JSON readers parse the whole document, check that it is an
// object and then build from it. Materials, meshes and records go through it key by key and refuse
// unknown keys, while a template keeps its document as it is. Materials and records look up the
// assets they name through the `assets` callback. An object is handed out only after its last
// check, so a caller doesn't receive a half-filled one.
std::string at(const Path& file, const std::string& field) {
    return FieldSite{file.string(), "", "", field}.describe() + ": ";
}

// Reads a list of n-number items into `out`. The floats are written straight into each V from its
// first component, so n must not exceed V's component count: 3 goes with Vec3, 2 with Vec2. An
// empty array succeeds and leaves `out` empty. On failure `out` is partly filled, and the caller
// has to drop it.
template <class V>
bool readVectors(const json& list, int n, std::vector<V>& out, const Path& file,
                 const std::string& field, std::string& error) {
    if (!list.is_array()) {
        error = at(file, field) + "expected an array, got " + jsonKind(list);
        return false;
    }
    // Sized before the loop because each item is written in place.
    out.resize(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        std::string why;
        if (!readFloats(list[i], &out[i][0], n, why)) {
            error = at(file, field) + "item " + std::to_string(i) + ": " + why;
            return false;
        }
    }
    return true;
}

}  // namespace

// Checks only the outer shape; the tree itself is kept unparsed in `root`. Either key is enough,
// so an object with just "prefab" passes.
std::shared_ptr<Prefab> readPrefab(const Path& file, std::string& error) {
    json doc;
    if (!readJsonFile(file, doc, error)) return nullptr;
    if (!doc.is_object() || !(doc.contains("name") || doc.contains("prefab"))) {
        error = file.string() + ": a template file holds one object {\"name\": ..., ...}, got " +
                (doc.is_object() ? std::string("an object without a name") : jsonKind(doc));
        return nullptr;
    }
    auto p = std::make_shared<Prefab>();
    p->file = file.string();
    // Moved only now, since the error text above still reads `doc`.
    p->root = std::move(doc);
    return p;
}

// Starts from a default Material, so a key left out keeps its default: the "lit" shader, white,
// opaque, no texture. Each branch reports trouble by filling `why`, and the one check at the end
// of the loop turns that into an error naming the file and key.
std::shared_ptr<Material> readMaterial(const Path& file, const AssetSource& assets,
                                       std::string& error) {
    json doc;
    if (!readJsonFile(file, doc, error)) return nullptr;
    if (!doc.is_object()) {
        error = file.string() + ": expected a material object, got " + jsonKind(doc);
        return nullptr;
    }
    auto m = std::make_shared<Material>();
    for (const auto& [key, v] : doc.items()) {
        std::string why;
        if (key == "shader") {
            if (!v.is_string())
                why = "expected a string, got " + jsonKind(v);
            else
                m->shader = v.get<std::string>();
        } else if (key == "color") {
            // The result is not looked at here; a failure shows through `why`.
            readFloats(v, &m->color[0], 4, why);
        } else if (key == "transparent") {
            if (!v.is_boolean())
                why = "expected true or false, got " + jsonKind(v);
            else
                m->transparent = v.get<bool>();
        } else if (key == "texture") {
            if (v.is_string()) {
                // The lookup hands back a general asset, hence the cast. Anything it writes to
                // `why` fails the whole material.
                m->texture = std::dynamic_pointer_cast<Texture>(
                    assets(Texture::kAssetType, v.get<std::string>(), why));
            } else if (!v.is_null()) {
                why = "expected a texture name or null, got " + jsonKind(v);
            }
        } else if (key == "floats" || key == "vectors") {
            if (!v.is_object()) why = "expected an object of named values, got " + jsonKind(v);
            for (const auto& [name, value] : v.items()) {
                // Stops at the first bad value, so the message names that one. It also ends the
                // loop when `v` is not an object, as items() can still step through an array or a
                // single value.
                if (!why.empty()) break;
                if (key == "floats") {
                    if (!value.is_number())
                        why = "\"" + name + "\": expected a number";
                    else
                        m->floats[name] = value.get<float>();
                } else {
                    // Read into a local first, so that a value that fails to parse never enters
                    // the map.
                    Vec4 vec{0.0f};
                    if (readFloats(value, &vec[0], 4, why))
                        m->vectors[name] = vec;
                    else
                        why = "\"" + name + "\": " + why;
                }
            }
        } else {
            why = "unknown field";
        }
        if (!why.empty()) {
            error = at(file, key) + why;
            return nullptr;
        }
    }
    return m;
}

// Works in two passes: the loop reads each key by itself, then the checks after it compare the
// lists with one another. They can't be merged, because nlohmann's json walks keys in sorted order
// and "indices" comes before "positions".
std::shared_ptr<Mesh> readMesh(const Path& file, std::string& error) {
    json doc;
    if (!readJsonFile(file, doc, error)) return nullptr;
    if (!doc.is_object()) {
        error = file.string() + ": expected a mesh object, got " + jsonKind(doc);
        return nullptr;
    }
    auto m = std::make_shared<Mesh>();
    for (const auto& [key, v] : doc.items()) {
        // Only the readVectors branches use this; the other branches return on their own errors.
        bool ok = true;
        if (key == "positions")
            ok = readVectors(v, 3, m->positions, file, key, error);
        else if (key == "normals")
            ok = readVectors(v, 3, m->normals, file, key, error);
        else if (key == "uvs")
            ok = readVectors(v, 2, m->uvs, file, key, error);
        else if (key == "colors")
            ok = readVectors(v, 4, m->colors, file, key, error);
        else if (key == "indices") {
            if (!v.is_array()) {
                error = at(file, key) + "expected an array, got " + jsonKind(v);
                return nullptr;
            }
            for (size_t i = 0; i < v.size(); ++i) {
                // Takes whole numbers from 0 up, whether stored as signed or unsigned; -1 and 2.0
                // are both refused.
                if (!v[i].is_number_unsigned() && !(v[i].is_number_integer() && v[i] >= 0)) {
                    error = at(file, key) + "item " + std::to_string(i) +
                            ": expected a vertex number, got " + jsonKind(v[i]);
                    return nullptr;
                }
                m->indices.push_back(v[i].get<std::uint32_t>());
            }
        } else if (key == "subMeshes") {
            // [[firstIndex, indexCount], ...], checked against the indices below.
            if (!v.is_array()) {
                error = at(file, key) + "expected an array, got " + jsonKind(v);
                return nullptr;
            }
            for (size_t i = 0; i < v.size(); ++i) {
                const json& r = v[i];
                // The size is tested before r[0] and r[1] are touched. The parser stores
                // non-negative whole numbers as unsigned, so [-3, 6] and [0.0, 6] fail here.
                const bool pair = r.is_array() && r.size() == 2 && r[0].is_number_unsigned() &&
                                  r[1].is_number_unsigned();
                // Compared at 64 bits before narrowing: 4294967296 cut to 32 bits would become 0
                // and look like a valid start.
                if (!pair || r[0].get<std::uint64_t>() > 0xffffffffu ||
                    r[1].get<std::uint64_t>() > 0xffffffffu) {
                    error = at(file, key) + "item " + std::to_string(i) +
                            ": expected [first index, index count]";
                    return nullptr;
                }
                m->subMeshes.push_back({r[0].get<std::uint32_t>(), r[1].get<std::uint32_t>()});
            }
        } else {
            error = at(file, key) + "unknown field";
            return nullptr;
        }
        if (!ok) return nullptr;
    }
    // Seven indices leave a remainder of 1 and are refused; none at all passes.
    if (m->indices.size() % 3 != 0) {
        error = at(file, "indices") + "holds " + std::to_string(m->indices.size()) +
                " numbers, not whole triangles";
        return nullptr;
    }
    // With 4 positions the valid numbers are 0 to 3, so an index of 4 is refused. Code that uses
    // the mesh can then index `positions` without checking again.
    for (size_t i = 0; i < m->indices.size(); ++i)
        if (m->indices[i] >= m->positions.size()) {
            error = at(file, "indices") + "item " + std::to_string(i) + ": vertex " +
                    std::to_string(m->indices[i]) + " does not exist (" +
                    std::to_string(m->positions.size()) + " positions)";
            return nullptr;
        }
    for (size_t i = 0; i < m->subMeshes.size(); ++i) {
        const SubMesh& s = m->subMeshes[i];
        // Added at 64 bits so the sum can't wrap: 4294967295 + 3 would come out as 2 in 32 bits
        // and pass. With 12 indices, {6, 6} ends at 12 and is accepted, while {9, 6} ends at 15
        // and is not. Runs may overlap or leave gaps, as neither is checked.
        const std::uint64_t end = std::uint64_t(s.firstIndex) + s.indexCount;
        if (s.firstIndex % 3 != 0 || s.indexCount % 3 != 0 || end > m->indices.size()) {
            error = at(file, "subMeshes") + "item " + std::to_string(i) +
                    ": not whole triangles within the " + std::to_string(m->indices.size()) +
                    " indices";
            return nullptr;
        }
    }
    // Zero entries means the optional list was left out. Otherwise there must be one entry per
    // position, so 23 normals for 24 positions fail.
    const auto sameCount = [&](size_t n, const char* field) {
        if (n == 0 || n == m->positions.size()) return true;
        error = at(file, field) + "has " + std::to_string(n) + " entries for " +
                std::to_string(m->positions.size()) + " positions";
        return false;
    };
    if (!sameCount(m->normals.size(), "normals") || !sameCount(m->uvs.size(), "uvs") ||
        !sameCount(m->colors.size(), "colors"))
        return nullptr;
    return m;
}

// Gives back a FileTexture with width, height and the file's path set but `rgba` still empty, so
// code that wants pixels can't take them from here directly.
std::shared_ptr<Texture> readTexture(const Path& file, std::string& error) {
    const FileText read = readFileLimited(file, kContentFileLimit);
    if (!read.ok()) {
        error = read.message(file);
        return nullptr;
    }
    auto t = std::make_shared<FileTexture>();
    if (!imagefile::readSize(file, read.text, t->width, t->height, error)) return nullptr;
    // The pixels wait for a drawer (see needPixels): a run without one never decodes them.
    t->file = file;
    return t;
}

// Makes a sprite straight from an image file. `rect` keeps its default of 0, 0, 1, 1, which covers
// the whole picture, and on failure `error` already holds readTexture's message.
std::shared_ptr<Sprite> readSprite(const Path& file, std::string& error) {
    auto texture = readTexture(file, error);
    if (!texture) return nullptr;
    auto s = std::make_shared<Sprite>();
    s->texture = std::move(texture);
    return s;
}

// The contents are taken over unparsed, and moved rather than copied, which is why `read` is not
// const here.
std::shared_ptr<TextAsset> readText(const Path& file, std::string& error) {
    FileText read = readFileLimited(file, kContentFileLimit);
    if (!read.ok()) {
        error = read.message(file);
        return nullptr;
    }
    auto t = std::make_shared<TextAsset>();
    t->text = std::move(read.text);
    return t;
}

// Builds a record of the type the caller expects, led by that type's field table. Fields the file
// leaves out stay as makeRecord() set them.
std::shared_ptr<Asset> readRecord(const Path& file, const TypeInfo& type, const AssetSource& assets,
                                  std::string& error) {
    json doc;
    if (!readJsonFile(file, doc, error)) return nullptr;
    if (!doc.is_object()) {
        error = file.string() + ": expected a record {\"type\": ..., fields}, got " + jsonKind(doc);
        return nullptr;
    }
    // contains() has to come first: on a non-const json, doc["type"] would add a null entry when
    // the key is absent. The message tells three cases apart: no type, another type's name in
    // quotes, or the kind of a value that is not a string.
    if (!doc.contains("type") || doc["type"] != type.name) {
        error = at(file, "type") + "expected \"" + type.name + "\", got " +
                (!doc.contains("type")     ? std::string("nothing")
                 : doc["type"].is_string() ? doc["type"].dump()
                                           : jsonKind(doc["type"]));
        return nullptr;
    }
    std::shared_ptr<Asset> record = type.makeRecord();
    for (const auto& [key, v] : doc.items()) {
        // Already matched above and not looked up as a field, where it could be refused as
        // unknown.
        if (key == "type") continue;
        const FieldInfo* f = type.field(key);
        if (!f) {
            error = at(file, key) + "unknown field";
            return nullptr;
        }
        std::string why;
        // Writes into the record in place; when one field fails, the record and the fields set
        // before it are dropped together.
        if (!readField(*record, *f, v, assets, nullptr, PendingRef{}, why)) {
            error = at(file, key) + why;
            return nullptr;
        }
    }
    return record;
}

}  // namespace engine::assetfiles
