// What the browser test asks the page beside its report: the robots' field, and draws of the
// engine's random generator, to set beside the desktop's numbers.
#include <emscripten.h>

#include <nlohmann/json.hpp>
#include <string>

#include "app/RobotLooks.h"
#include "engine/core/Random.h"
#include "engine/web/WebApp.h"

namespace {
std::string gAnswer;  // the last answer handed to the page, owned here until the next question
}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* swell_robots(engine::web::WebLoop* loop) {
    gAnswer = loop ? swell::describeRobots(engine::web::engineOf(*loop)).dump() : "[]";
    return gAnswer.c_str();
}

// `request`: {"seed": S, "ints": [[lo, hi], ...], "floats": [[lo, hi], ...]}; the answer is
// {"ints": [...], "floats": [...]}, drawn from a generator of that seed in that order.
EMSCRIPTEN_KEEPALIVE const char* swell_random_draws(const char* request) {
    const nlohmann::json q = nlohmann::json::parse(request, nullptr, false);
    nlohmann::json a = {{"ints", nlohmann::json::array()}, {"floats", nlohmann::json::array()}};
    if (q.is_object() && q.value("seed", -1.0) >= 0.0) {
        engine::Random r(q["seed"].get<std::uint64_t>());
        for (const auto& span : q.value("ints", nlohmann::json::array()))
            a["ints"].push_back(r.range(span[0].get<int>(), span[1].get<int>()));
        for (const auto& span : q.value("floats", nlohmann::json::array()))
            a["floats"].push_back(r.range(span[0].get<float>(), span[1].get<float>()));
    }
    gAnswer = a.dump();
    return gAnswer.c_str();
}

}  // extern "C"
