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

// Runs ShaderLibrary::load on real files: a test writes a small shaders folder, asks for a program
// by name, and checks either the filled ProgramSource or the error text. The fixture owns the
// folder, which is made empty before a test and deleted after it, so no test sees another's files.
// Successful loads are compared as whole expanded sources and as switch entries; failed ones must
// return false and say where the fault lies.
class Library : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep apart tests that run at the same time in several
        // processes sharing one build directory.
        dir = fs::path(SWELL_BINARY_DIR) / "test-data" /
              ("ShaderLibrary." + std::to_string(::getpid()) + "." +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    void write(const std::string& name, const std::string& text) const {
        // The temporary stream closes at the end of the statement, so the text is in the file
        // before a later load reads it.
        std::ofstream(dir / name) << text;
    }
    fs::path dir;
};

TEST_F(Library, ProgramSourcesComeWithTheirIncludesExpanded) {
    write("p.json", R"({"vertex": "p.vert", "fragment": "p.frag"})");
    write("p.vert", "#include \"common.glsl\"\nvoid main() {}\n");
    // Spaces before the directive and a second one before the file name must not hide the include.
    write("p.frag", "  #include  \"common.glsl\"\nout vec4 o;\n");
    write("common.glsl", "#include \"inner.glsl\"\nfloat k = 1.0;\n");
    // No newline at the end here, yet the expected text has one after 2.0; so the loader must add
    // it, or the next line would run on.
    write("inner.glsl", "float j = 2.0;");
    ProgramSource src;
    std::string error;
    ASSERT_TRUE(ShaderLibrary(dir).load("p", src, error)) << error;
    // Includes expand in place, innermost first: p.vert pulls in common.glsl, which pulls in
    // inner.glsl, so j comes before k and k before main.
    EXPECT_EQ(src.vertex, "float j = 2.0;\nfloat k = 1.0;\nvoid main() {}\n");
    EXPECT_EQ(src.fragment, "float j = 2.0;\nfloat k = 1.0;\nout vec4 o;\n");
}

// Each broken folder fails with the file (and the line or field) that is at fault.
TEST_F(Library, BrokenProgramsNameTheFileAtFault) {
    struct Case {
        const char* what;
        // Null leaves p.json unwritten, and the loop then asks for program q instead.
        const char* program;
        const char* vertex;  // p.vert
        const char* expected;
    };
    // Rows mostly name p.vert for both stages, so one source file is enough. Line numbers count
    // from 1: the missing include follows the line x, hence p.vert:2.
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
        {"switches not a list", R"({"vertex": "p.vert", "fragment": "p.vert", "switches": 1})", "",
         R"(field "switches": must be a list)"},
        {"switch without its global",
         R"({"vertex": "p.vert", "fragment": "p.vert", "switches": [{"define": "A"}]})", "",
         R"(each entry needs "define" and "global")"},
        {"switch that is no macro name",
         R"({"vertex": "p.vert", "fragment": "p.vert",
             "switches": [{"define": "A 1\n#define B", "global": "_G"}]})",
         "", "is no macro name"},
        {"switch starting with a digit",
         R"({"vertex": "p.vert", "fragment": "p.vert",
             "switches": [{"define": "1A", "global": "_G"}]})",
         "", "is no macro name"},
        {"switch component out of range",
         R"({"vertex": "p.vert", "fragment": "p.vert",
             "switches": [{"define": "A", "global": "_G", "component": 4}]})",
         "", R"("component" must be 0 to 3)"},
        {"switch default not true or false",
         R"({"vertex": "p.vert", "fragment": "p.vert",
             "switches": [{"define": "A", "global": "_G", "whenUnset": 1}]})",
         "", R"("whenUnset" must be true or false)"},
    };
    for (const Case& c : cases) {
        // SetUp runs once for the whole table, so each row has to empty the folder itself.
        fs::remove_all(dir);
        fs::create_directories(dir);
        if (c.program) write("p.json", c.program);
        // Written even when empty, so that a row fails on its own fault and not on an absent
        // p.vert.
        write("p.vert", c.vertex);
        ProgramSource src;
        std::string error;
        EXPECT_FALSE(ShaderLibrary(dir).load(c.program ? "p" : "q", src, error)) << c.what;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.what << ": " << error;
        EXPECT_NE(error.find(dir.string()), std::string::npos) << c.what << ": " << error;
    }
}

TEST_F(Library, SwitchesAreReadInOrderWithTheirDefaults) {
    // The first entry leaves out component and the second whenUnset, which shows the defaults 0
    // and false. Two switches may read the same global.
    write("p.json", R"({"vertex": "p.vert", "fragment": "p.vert", "switches": [
        {"define": "GLINTS", "global": "_Pattern", "whenUnset": true},
        {"define": "CAPS_2", "global": "_Pattern", "component": 2}]})");
    write("p.vert", "void main() {}\n");
    ProgramSource src;
    std::string error;
    ASSERT_TRUE(ShaderLibrary(dir).load("p", src, error)) << error;
    ASSERT_EQ(src.switches.size(), 2u);
    EXPECT_EQ(src.switches[0].define, "GLINTS");
    EXPECT_EQ(src.switches[0].global, "_Pattern");
    EXPECT_EQ(src.switches[0].component, 0);
    EXPECT_TRUE(src.switches[0].whenUnset);
    EXPECT_EQ(src.switches[1].define, "CAPS_2");
    EXPECT_EQ(src.switches[1].component, 2);
    EXPECT_FALSE(src.switches[1].whenUnset);
}

TEST_F(Library, ProgramNamesStayInsideTheFolder) {
    ProgramSource src;
    std::string error;
    for (const char* name : {"../secret", "/etc/x", ""}) {
        EXPECT_FALSE(ShaderLibrary(dir).load(name, src, error)) << name;
        // The folder is empty, so any name would fail to load; only the message shows that the
        // name itself was refused. Joining an absolute path such as /etc/x to dir would drop dir
        // altogether.
        EXPECT_NE(error.find("not a valid program name"), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace engine::gl
