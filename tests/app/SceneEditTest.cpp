// The editor command on a scene file: a good water text is laid and written back the same way
// every time; a bad one is refused with the character's index and the file is left alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "app/SceneEdit.h"

namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& f) {
    // Binary mode keeps the bytes as they are on disk, so comparing two results also catches a
    // change in line endings.
    std::ifstream in(f, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A stage holding only a water object with the given templates and text.
fs::path stageWith(const std::string& name, const std::string& templates, const std::string& cfg) {
    const fs::path dir = fs::path(SWELL_BINARY_DIR) / "test-data" / "scene-edit";
    fs::create_directories(dir);
    const fs::path file = dir / (name + ".json");
    // `templates` goes in as raw JSON and must be a complete array, while `cfg` is put between
    // quotes here; neither is escaped. The unnamed stream closes at the end of this statement, so
    // the text is on disk before the path is returned.
    std::ofstream(file, std::ios::trunc)
        << "{\"name\": \"" << name << "\", \"objects\": [{\"name\": \"Stage\", \"children\": "
        << "[{\"name\": \"Water\", \"tag\": \"plan\", \"components\": [{\"type\": "
           "\"WaterTile\", \"WaterPrefabs\": "
        << templates << ", \"WaterCfg\": \"" << cfg << "\"}]}]}]}\n";
    return file;
}

struct Outcome {
    int code = 0;
    std::string out, err;
};

Outcome edit(const fs::path& file, const std::string& call,
             const std::function<void(swell::EditRequest&)>& adjust = {}) {
    swell::EditRequest r;
    r.scene = file.string();
    r.call = call;
    r.assetsRoot = SWELL_SOURCE_ASSETS;
    r.engine.consoleLevel = engine::LogLevel::Error;
    if (adjust) adjust(r);
    std::ostringstream out, err;
    Outcome o;
    o.code = swell::editScene(r, out, err);
    o.out = out.str();
    o.err = err.str();
    return o;
}

// JSON text for `stageWith`. A digit in the water text picks from this list counting from 1, so
// "121" means short, long, short.
const char* kTwo = "[\"WaterShort\", \"WaterLong\"]";

TEST(SceneEdit, ResetWaterWritesTheTilesBackTheSameWayEveryTime) {
    const fs::path file = stageWith("good", kTwo, "121");
    const Outcome first = edit(file, "Stage/Water:WaterTile.ResetWater");
    ASSERT_EQ(first.code, 0) << first.err;
    const std::string once = readAll(file);
    // Template lengths 20 and 40: pivots at 0, 30 and 60.
    EXPECT_NE(once.find("{\"prefab\": \"WaterShort\", \"name\": \"Water_1_(0)\", \"position\": "
                        "[0.0, 0.0, 0.0]}"),
              std::string::npos)
        << once;
    // Neighbouring pivots lie half of each length apart: 20/2 + 40/2 = 30, and the next is 30 +
    // 40/2 + 20/2 = 60.
    EXPECT_NE(once.find("\"name\": \"Water_2_(1)\", \"position\": [0.0, 0.0, 30.0]"),
              std::string::npos);
    EXPECT_NE(once.find("\"name\": \"Water_1_(2)\", \"position\": [0.0, 0.0, 60.0]"),
              std::string::npos);
    // This run starts from a file that already holds three tiles, so equal bytes show that they
    // were replaced and not added to.
    ASSERT_EQ(edit(file, "Stage/Water:WaterTile.ResetWater").code, 0);
    EXPECT_EQ(readAll(file), once);

    ASSERT_EQ(edit(file, "Stage/Water:WaterTile.ClearWater").code, 0);
    EXPECT_EQ(readAll(file).find("Water_1_"), std::string::npos);
}

TEST(SceneEdit, ABadWaterTextOrCallChangesNothingAndSaysWhere) {
    // `code` is 1 when the scene's content or object is refused and 2 when the call itself is
    // malformed or unknown; `says` need only be part of the error text.
    struct Case {
        std::string templates, cfg, call;
        int code;
        std::string says;
    };
    const std::string reset = "Stage/Water:WaterTile.ResetWater";
    // Characters are counted from 0 but templates from 1: in "123" the '3' is character 2 and asks
    // for a third template out of two.
    const std::vector<Case> cases = {
        {kTwo, "1x2", reset, 1, "character 1 ('x'): not a decimal digit"},
        {kTwo, "10", reset, 1, "character 1 ('0'): templates are counted from 1"},
        {kTwo, "123", reset, 1, "character 2 ('3'): there are only 2 water templates"},
        // DeadEffect is a template without a mesh.
        {"[\"WaterShort\", \"DeadEffect\"]", "12", reset, 1, "character 1 ('2'): water template 2"},
        {kTwo, "12", "Stage/Sea:WaterTile.ResetWater", 1, "no object \"Stage/Sea\""},
        {kTwo, "12", "Stage/Water:WaterTile.Explode", 2, "not an editor command"},
        {kTwo, "12", "Stage/Water", 2, "PATH:Type.Command"},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        // The index gives each case its own scene file, bad0.json onwards.
        const fs::path file = stageWith("bad" + std::to_string(i), c.templates, c.cfg);
        const std::string before = readAll(file);
        const Outcome o = edit(file, c.call);
        EXPECT_EQ(o.code, c.code) << c.cfg << " " << c.call << ": " << o.err;
        EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
        EXPECT_EQ(readAll(file), before) << c.cfg;
        // A refused edit must not leave a temporary file beside the scene either.
        EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
    }
}

// Temporary files the writer would leave beside `file`.
bool leftovers(const fs::path& file) {
    for (const auto& e : fs::directory_iterator(file.parent_path()))
        if (e.path().filename().string().rfind(file.filename().string() + ".tmp", 0) == 0)
            return true;
    return false;
}

// An edit whose result the game would refuse to read (here: larger than the limit, as 500,000
// digits of WaterCfg make 78 MB against 64 MiB) writes nothing and says why.
TEST(SceneEdit, AResultTooLargeForTheGameIsNeverWritten) {
    const fs::path file = stageWith("large", kTwo, std::string(40, '1'));
    const std::string before = readAll(file);
    const Outcome o = edit(file, "Stage/Water:WaterTile.ResetWater",
                           [](swell::EditRequest& r) { r.outputLimit = 4000; });
    EXPECT_EQ(o.code, 1);
    EXPECT_NE(o.err.find("more than the 4000 the game reads; the file is left unchanged"),
              std::string::npos)
        << o.err;
    EXPECT_EQ(readAll(file), before);
    EXPECT_FALSE(leftovers(file));
    // Within the limit, the same edit is written.
    EXPECT_EQ(edit(file, "Stage/Water:WaterTile.ResetWater").code, 0);
}

// Another program writes the scene while the command runs: its change is kept, the edit is
// not written, and the message says so.
TEST(SceneEdit, AFileChangedDuringTheEditIsNotOverwritten) {
    const fs::path file = stageWith("raced", kTwo, "12");
    const std::string theirs = readAll(stageWith("theirs", kTwo, "2211"));
    const Outcome o = edit(file, "Stage/Water:WaterTile.ResetWater", [&](swell::EditRequest& r) {
        r.beforeReplace = [&] { std::ofstream(file, std::ios::trunc) << theirs; };
    });
    EXPECT_EQ(o.code, 1);
    EXPECT_NE(o.err.find("was changed by another program while the command ran"), std::string::npos)
        << o.err;
    EXPECT_EQ(readAll(file), theirs);
    EXPECT_FALSE(leftovers(file));
}

// Comments the loader skips would be lost by writing the content layout back: refused.
TEST(SceneEdit, AFileWithCommentsIsRefusedAndLeftAsItIs) {
    for (const char* comment : {"// the stage of level 9\n", "/* laid by hand */ "}) {
        const fs::path file = stageWith("commented", kTwo, "12");
        const std::string text = comment + readAll(file);
        std::ofstream(file, std::ios::trunc) << text;
        const Outcome o = edit(file, "Stage/Water:WaterTile.ResetWater");
        EXPECT_EQ(o.code, 1) << comment;
        EXPECT_NE(o.err.find("has // or /* */ comments, which an edit would drop"),
                  std::string::npos)
            << o.err;
        EXPECT_EQ(readAll(file), text);
    }
    // Slashes inside a string are no comment: that file is edited.
    const fs::path file = stageWith("slashes", kTwo, "12");
    std::string text = readAll(file);
    text.replace(text.find("\"slashes\""), 9, "\"slashes // /* kept */\"");
    std::ofstream(file, std::ios::trunc) << text;
    const Outcome o = edit(file, "Stage/Water:WaterTile.ResetWater");
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_NE(readAll(file).find("slashes // /* kept */"), std::string::npos);
}

}  // namespace
