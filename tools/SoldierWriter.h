// The demo soldier's content: a box-limbed skinned character (third person) or its arms (first person) on one
// skeleton with the bones the soldier animation needs ("spinebone2", "hands", "right_wrist") and typed bones for the
// hit zones, and key-framed animations named after the soldier's animation states, with the notifies the game
// reacts to. Used by the content tool and by the tests that need small libraries.
#pragma once
#include <string>
#include <vector>

namespace soldier {

// One animation to write: its state name and the offset of a hand state (-1 for other states).
struct sAnimSpec {
  std::string state;
  int handAction = -1;
  bool grenade = false;  // the weapon's fire state is a throw
  // The pack folder of this state's file when it is not the library's (a cast that shares another's animations
  // keeps its own files for the states the other does not play); empty for the library's folder.
  std::string ownFolder;
};

// The FK machine's third-person model ("Fk") carries its body block in the body mesh's physics bytes.
std::string ModelText(const std::string& name, bool firstPerson);
// The FK machine's body block: a box about the machine from its feet up, in the body's own geometry format.
std::vector<unsigned char> FKBlock();
// Both views' files face +x, as the game draws soldier models; the first-person arms hang from "spinebone2".
std::string AnmText(const sAnimSpec& spec, bool firstPerson = false);
// "AnimationLib" naming `folder` (or the state's own folder) + "\" + state + ".anm" for every state.
std::string LibText(const std::string& folder, const std::vector<sAnimSpec>& anims);

// The states a soldier of a cast carrying `weapons` plays: the soldier states 0 to 41, the demo gun's five states
// and the 18 hand states of each weapon.
std::vector<sAnimSpec> DemoStates(const std::vector<std::string>& weapons);
// The names a cast with `weapons` needs that the library text does not name (each "Name" of an "Anim").
std::vector<std::string> MissingStates(const std::string& libText, const std::vector<std::string>& weapons);
// The weapon names of a cast file's "cWeapon" blocks.
std::vector<std::string> CastWeapons(const std::string& castText);

// Writes model.sca, anim.lib and (unless `anmFolder` is another cast's) the ANM files into `out`, and those of the
// states with a folder of their own in any case; the library names its files below `anmFolder` (a pack path). False
// when a file cannot be written.
bool WriteView(const std::string& out, const std::string& anmFolder, bool writeAnms, bool firstPerson,
               const std::string& name, const std::vector<sAnimSpec>& anims);

}  // namespace soldier
