vs.1.1
; Detail objects (grass, stones) drawn as instances: every copy of a mesh carries its constant base.
; Inputs: v0 position, v3 normal, v7 coordinates, v8.x the copy's constant base 4 x slot.
; Constants: c0-c3 transposed view x projection, c4 (1, 10, 0, 255.01), c5 the up direction (0, 1, 0, 0),
; c6 0.75 x the material's diffuse, c7 0.25 x its ambient; per slot s: c(8 + 4s) .. c(10 + 4s) the first three
; rows of the transposed instance matrix, c(11 + 4s) the instance colour.
mov a0.x, v8.x
dp4 r0.x, v0, c[a0.x + 8]
dp4 r0.y, v0, c[a0.x + 9]
dp4 r0.z, v0, c[a0.x + 10]
mov r0.w, c4.x
m4x4 oPos, r0, c0

; lit from above: diffuse by the upward facing, plus ambient, tinted by the instance
dp3 r1.x, v3, c[a0.x + 8]
dp3 r1.y, v3, c[a0.x + 9]
dp3 r1.z, v3, c[a0.x + 10]
dp3 r1.w, r1, r1
rsq r1.w, r1.w
mul r1.xyz, r1, r1.w
dp3 r2.x, r1, c5
max r2.x, r2.x, c4.z
mad r3, c6, r2.x, c7
mul oD0.xyz, r3, c[a0.x + 11]
mov oD0.w, c4.x
mov oT0.xy, v7
