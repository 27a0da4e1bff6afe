// Files for tests: a fresh folder per test (ctest runs tests side by side), and whole files.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace testing_files {

// build/test-data/[RUN/]SUITE.TEST, emptied; a whole suite run in one process names its own
// RUN folder in SWELL_TEST_RUN, so that it never shares a folder with the same test run alone.
inline std::filesystem::path freshTestDir() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const char* run = std::getenv("SWELL_TEST_RUN");
    const std::filesystem::path dir = std::filesystem::path(SWELL_BINARY_DIR) / "test-data" /
                                      (run ? run : "") /
                                      (std::string(test->test_suite_name()) + "." + test->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

inline std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace testing_files
