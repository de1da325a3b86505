// The definition files as the setup dialogs write them back: each whole text built in memory, in entry order, with
// the families' own line formats ("C" locale, line feeds).
#pragma once
#include <string>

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

// printf into the end of `text`.
void AppendFormat(std::string& text, const char* format, ...) __attribute__((format(printf, 2, 3)));
// A texture name as the reader takes it back whole: bare, or quoted when it holds a character that would end or
// split a bare token.
std::string TextureToken(const char* name);
// A whole number kept as a float, as an integer: clamped, NaN as 0.
int WholeValue(float value);
