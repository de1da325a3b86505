#include "menus/HeldWeaponModel.h"

#include "kernel/Matrix.h"

// The weapon model's x runs against the soldier's: the hand draws it with the model's x negated before its place.
void cHeldWeaponModel::Draw(cMatrix* matrix) {
  if (!held) return;
  cMatrix mirrored;
  mirrored.Ident();
  mirrored.m[0] = -1.0f;
  if (matrix) mirrored.Concat(*matrix);
  held->Draw(&mirrored);
}
