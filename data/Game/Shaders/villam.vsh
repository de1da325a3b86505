vs.1.1
; Placed electric sparks: thin bolts that flash for a moment in a direction that jumps at every flash.
; Inputs: v0 the spark template (300 along the bolt, 8 across), v3 the placement, v7 texture coordinates,
; v8 (triangle number, size).
; Constants: c0-c3 transposed view x projection; c10 (pi, 1 / 2pi, 2pi, time); c11 (1, 5, 0, 0.5);
; c12 (0, 40, 10000, 100); c13 (100, 100, 100, 0); c14 (-0.7, -0.7, -0.7, -0.7); c15 the seed's factors;
; c16 (spark phase, 2, flash share, 0); c17 the camera; c18 the fog (end, 1 / (end - start)).

mov r11, c11
mov r8, v8
mov r10, c16

; the flash: its number n and the phase f within it, shifted per spark
mov r0.x, c10.w
mul r0.x, r0.x, c15.y
mad r0.x, r8.x, r10.x, r0.x
expp r1.y, r0.x
mov r0.y, r1.y                      ; f
add r0.z, r0.x, -r0.y               ; n

; a direction per flash and spark
add r2.x, r0.z, r8.x
mul r3, r2.x, c15
expp r4.y, r3.x
expp r5.y, r3.z
expp r6.y, r3.w
mov r2.x, r4.y
mov r2.y, r5.y
mov r2.z, r6.y
add r2.xyz, r2, -r11.w
dp3 r2.w, r2, r2
rsq r2.w, r2.w
mul r2.xyz, r2, r2.w

; across the bolt: facing the camera
mov r3, v3
mov r4, c17
add r4.xyz, r4, -r3
mul r5.xyz, r2.yzxw, r4.zxyw
mad r5.xyz, -r2.zxyw, r4.yzxw, r5
dp3 r5.w, r5, r5
rsq r5.w, r5.w
mul r5.xyz, r5, r5.w

; the bolt: along by the template's x, across by its z, per hundred units, times the size
mov r9, c12
rcp r6.x, r9.w
mul r6.x, r6.x, r8.y
mul r7.xy, v0.xzzz, r6.x
mad r3.xyz, r2, r7.x, r3
mad r3.xyz, r5, r7.y, r3
mov r3.w, r11.x
m4x4 r6, r3, c0
mov oPos, r6
mov r9, c18
add r7.x, r9.x, -r6.w
mul oFog.x, r7.x, r9.y

; bright while the phase is within the flash share, then dark until the next flash
rcp r7.y, r10.z
mul r7.y, r0.y, r7.y
add r7.z, r11.x, -r7.y
max r7.z, r7.z, r11.z
mov r9, c13
rcp r7.w, c12.w
mul r9.xyz, r9, r7.w
mov r1, c14
mad r9.xyz, r1, r0.y, r9
mov r9.w, r7.z
mov oD0, r9
mov oT0.xy, v7
