// Program descriptions and shader sources read from a shaders folder, includes expanded.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/gl/Shaders.h"

namespace engine::gl {
namespace {

namespace fs = std::filesystem;

// Gives each test an empty folder of its own to write programs and sources into, and removes it
// afterwards.
class Library : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep test processes running side by side out of each
        // other's folders.
        dir = fs::path(SWELL_BINARY_DIR) / "test-data" /
              ("ShaderLibrary." + std::to_string(::getpid()) + "." +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    void write(const std::string& name, const std::string& text) const {
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before load() reads it. It does not create folders, so dir must exist by then.
        std::ofstream(dir / name) << text;
    }
    fs::path dir;
};

TEST_F(Library, ProgramSourcesComeWithTheirIncludesExpanded) {
    write("p.json", R"({"vertex": "p.vert", "fragment": "p.frag"})");
    write("p.vert", "#include \"common.glsl\"\nvoid main() {}\n");
    // Blanks before the directive and extra blanks before the file name are accepted, and none of
    // them reach the expanded text.
    write("p.frag", "  #include  \"common.glsl\"\nout vec4 o;\n");
    write("common.glsl", "#include \"inner.glsl\"\nfloat k = 1.0;\n");
    // This file has no line end of its own, yet the expected text has one after it. Without it,
    // the next line of the including file would run on from the last line here.
    write("inner.glsl", "float j = 2.0;");
    ProgramSource src;
    std::string error;
    ASSERT_TRUE(ShaderLibrary(dir).load("p", src, error)) << error;
    EXPECT_EQ(src.vertex, "float j = 2.0;\nfloat k = 1.0;\nvoid main() {}\n");
    EXPECT_EQ(src.fragment, "float j = 2.0;\nfloat k = 1.0;\nout vec4 o;\n");
}

// Each broken folder fails with the file (and the line or field) that is at fault.
TEST_F(Library, BrokenProgramsNameTheFileAtFault) {
    struct Case {
        const char* what;
        // Null means that no p.json is written and the program "q" is asked for instead.
        const char* program;
        const char* vertex;  // p.vert
        // A part of the error text, not the whole of it.
        const char* expected;
    };
    const Case cases[] = {
        {"no such program", nullptr, "", "q.json: cannot be read"},
        {"not JSON", "{vertex", "", "p.json: not a JSON object"},
        {"field missing", R"({"vertex": "p.vert"})", "", R"(p.json: field "fragment")"},
        {"field not text", R"({"vertex": 3, "fragment": "p.vert"})", "", R"(field "vertex")"},
        {"source missing", R"({"vertex": "none.vert", "fragment": "p.vert"})", "",
         "none.vert: cannot be read"},
        {"include missing", R"({"vertex": "p.vert", "fragment": "p.vert"})",
         "x\n#include \"gone.glsl\"\n", "p.vert:2: "},
        {"include unquoted", R"({"vertex": "p.vert", "fragment": "p.vert"})",
         "#include gone.glsl\n", "p.vert:1: expected #include \"file\""},
        {"include climbs out", R"({"vertex": "p.vert", "fragment": "p.vert"})",
         "#include \"../p.vert\"\n", "not a valid shader file name"},
        {"includes itself", R"({"vertex": "p.vert", "fragment": "p.vert"})",
         "#include \"p.vert\"\n", "includes nest deeper than 8"},
    };
    for (const Case& c : cases) {
        // Starts each row from an empty folder, so that nothing written for an earlier row can
        // satisfy a later one.
        fs::remove_all(dir);
        fs::create_directories(dir);
        if (c.program) write("p.json", c.program);
        write("p.vert", c.vertex);
        ProgramSource src;
        std::string error;
        EXPECT_FALSE(ShaderLibrary(dir).load(c.program ? "p" : "q", src, error)) << c.what;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.what << ": " << error;
        // The folder's own path must be in the message as well as the file's name.
        EXPECT_NE(error.find(dir.string()), std::string::npos) << c.what << ": " << error;
    }
}

// A climbing path, an absolute path and an empty name must be refused as names. The folder is
// empty, so a failed load alone would prove little; the message shows that the name was the
// reason.
TEST_F(Library, ProgramNamesStayInsideTheFolder) {
    ProgramSource src;
    std::string error;
    for (const char* name : {"../secret", "/etc/x", ""}) {
        EXPECT_FALSE(ShaderLibrary(dir).load(name, src, error)) << name;
        EXPECT_NE(error.find("not a valid program name"), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace engine::gl
