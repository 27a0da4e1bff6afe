// One place to set up an engine with every module and type, and to reach the modules.
#pragma once

#include <filesystem>

namespace engine {

class Engine;
class SceneManager;
class Resources;
class PhysicsWorld;
class UiSystem;
class Tweens;
class AudioSystem;
class ShaderGlobals;

// Registers every engine component type and adds the modules in frame order:
// SceneManager, Resources, PhysicsWorld, UiSystem, Tweens, AudioSystem, ShaderGlobals.
void installEngine(Engine& engine, const std::filesystem::path& assetsRoot);

SceneManager& sceneManager(Engine& e);
Resources& resources(Engine& e);
PhysicsWorld& physics(Engine& e);
UiSystem& ui(Engine& e);
Tweens& tweens(Engine& e);
AudioSystem& audio(Engine& e);
ShaderGlobals& shaderGlobals(Engine& e);

}  // namespace engine
