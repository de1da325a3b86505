vs.1.1
; The muzzle light on the level: each point of the patch projected, lit in the weapon's light colour.
; Inputs: v0 the point, v3 the muzzle, v5 the light colour.
; Constants: c0-c3 transposed view x projection; c4 (1 / light size, 0.5, 0, 0).
; The specular colour carries the point's offset from the muzzle over the light size, halved and raised by 0.5:
; the texture stages turn its length into the fall-off.

m4x4 oPos, v0, c0
mov oD0, v5
mov r1, v3
add r0.xyz, v0, -r1
mov r2, c4
mul r0.xyz, r0, r2.x
mad r0.xyz, r0, r2.y, r2.y
mov r0.w, r2.y
mov oD1, r0
