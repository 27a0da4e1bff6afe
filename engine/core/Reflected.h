// Common root of every type whose fields are set from content files (components, records).
#pragma once

namespace engine {

class Reflected {
public:
    virtual ~Reflected() = default;
};

}  // namespace engine
