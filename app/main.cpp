// Entry point of the swell executable.
#include "engine/core/Engine.h"

int main() {
    engine::Engine e;
    for (int i = 0; i < 60; ++i) e.frame(1.0f / 60.0f);
    return 0;
}
