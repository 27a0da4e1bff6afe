// The one text layout of written content files.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace engine {

// Indented JSON in which short values stay on one line: a value whose one-line form fits in 96
// columns (counting its indent) is written that way, unless it is an object holding
// "components" or "children"; anything else opens one item per line, two spaces deeper.
// One-line forms use ", " and ": " and non-ASCII escapes, so the tools that write content and
// the game agree byte for byte. Keys keep their order. Ends with a newline.
std::string contentText(const nlohmann::ordered_json& value);

}  // namespace engine
