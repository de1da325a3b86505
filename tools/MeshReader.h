// The content tools' text mesh: "v x y z" lines and "f a b c ..." lines (1-based indexes, "a/b/c" tokens take the
// first number, polygons are fanned into triangles); a line "flags N" sets the flags word of the faces after it.
#pragma once
#include "physics/HullBlock.h"

// Reads the mesh into `mesh`, its faces starting with `flags`; false (with a message on stderr) on a bad file.
bool ReadMesh(const char* path, u16 flags, sHullMesh& mesh);
