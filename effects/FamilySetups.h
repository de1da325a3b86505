// The setup dialogs of the families on the table-driven dialog: each family opens its own in Init and closes it in
// Done, and each dialog rewrites its family's definition file whole, built in memory in entry order with the
// family's own line formats.
#pragma once
#include <climits>
#include <string>

#include "effects/SetupDialog.h"

class cCarSmoke;
class cCases;
class cEMPExplosion;
class cFKEngine;
class cFiredBullet;
class cGlow;
class cMissileSmoke;
class cMuzzleFire;
class cMuzzleFireLight;

std::string DefinitionText(const cCarSmoke& family);
std::string DefinitionText(const cCases& family);
std::string DefinitionText(const cEMPExplosion& family);
std::string DefinitionText(const cFKEngine& family);
std::string DefinitionText(const cFiredBullet& family);
std::string DefinitionText(const cGlow& family);
std::string DefinitionText(const cMissileSmoke& family);
std::string DefinitionText(const cMuzzleFire& family);
std::string DefinitionText(const cMuzzleFireLight& family);

// Opens the family's dialog when its switch is 1 (a dialog still open is closed first).
void OpenSetupDialog(cCarSmoke& family);
void OpenSetupDialog(cCases& family);
void OpenSetupDialog(cEMPExplosion& family);
void OpenSetupDialog(cFKEngine& family);
void OpenSetupDialog(cFiredBullet& family);
void OpenSetupDialog(cGlow& family);
void OpenSetupDialog(cMissileSmoke& family);
void OpenSetupDialog(cMuzzleFire& family);
void OpenSetupDialog(cMuzzleFireLight& family);
// Closes it whenever one is open.
void CloseSetupDialog(const cCarSmoke& family);
void CloseSetupDialog(const cCases& family);
void CloseSetupDialog(const cEMPExplosion& family);
void CloseSetupDialog(const cFKEngine& family);
void CloseSetupDialog(const cFiredBullet& family);
void CloseSetupDialog(const cGlow& family);
void CloseSetupDialog(const cMissileSmoke& family);
void CloseSetupDialog(const cMuzzleFire& family);
void CloseSetupDialog(const cMuzzleFireLight& family);

// The weapon combo of the shot families' dialogs: 23 items, each with its weapon slot.
sSetupEntries WeaponSetupEntries();

// A whole number kept as a float (an opacity type), as the integer the file holds: no undefined conversion.
inline int WrittenWhole(float value) { return SetupPosition(value, 0.0f, INT_MIN, INT_MAX); }
