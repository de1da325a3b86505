// The demo's weapon content: a weapon model of boxes on two bones ("gun" and the moving "bolt"), each hand weapon of
// its own look, with the locators the game reads (0 muzzle, 1 pivot, 2 and 3 standing shot, 4 and 5 lying shot, 6
// case ejection), a mounted gun with the meshes "Foot", "Stand" and "Gun", the weapon states' animation library and
// files, the projectile model the bases' flag models and the HK machine's body. Used by the content tool and by the world tests.
#pragma once
#include <string>
#include <vector>

namespace weapon {

// The weapon states 590-598 by name, in their order.
const std::vector<std::string>& StateNames();

std::string ModelText(const std::string& name, bool mounted);
// A bolt movement over `frames` frames.
std::string AnmText(const std::string& state, int frames);
// "AnimationLib" naming `folder` + "\" + state + ".anm" for each state.
std::string LibText(const std::string& folder, const std::vector<std::string>& states, int frames);
// The HK machine's body: a fuselage with its nose along -x (the physics side mirrors x, so the nose is the body's
// +x), two engine pods and a gun under the nose; locator 0 the gun's muzzle, 1 to 3 the engines' exhausts and 4 to 9
// the six beam lamps under the body (three along each side, pointing down). `physics`, when given, is the body the
// HK machine flies as: the model's physics block.
std::string HKModelText(const std::vector<unsigned char>& physics = {});
// A plain box model (the projectile, a flag on its pole).
// `texture` is the material's texture line ("BaseTexture <file>" or "ProceduralTexture <name>").
std::string BoxModelText(const std::string& name, float width, float height, float depth,
                         const std::string& texture = "BaseTexture base.tga");

// A model's physics block as the model text carries it ("CarPhysicsSize", "CarPhysics").
std::string PhysicsText(const std::vector<unsigned char>& bytes);
// The model text with `extras` inserted before its closing brace.
std::string WithExtras(std::string model, const std::string& extras);

// Writes model.sca, anim.lib, the ANM files and (with `bullets`) bullets.sca into `out`; the library names its files
// below `anmFolder` (a pack path). A mounted gun's `physics`, when given, is its turret body: the model carries it,
// and a vehicle armed with the gun becomes a turret car. False when a file cannot be written.
bool WriteWeapon(const std::string& out, const std::string& anmFolder, const std::string& name, bool mounted,
                 bool bullets, const std::vector<std::string>& states,
                 const std::vector<unsigned char>& physics = {});

}  // namespace weapon
