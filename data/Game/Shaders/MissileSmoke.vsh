vs.1.1
; Missile smoke: each puff a camera-facing sprite where it was dropped, growing to twice its size, turning and
; fading out over its own life; tinted by its own variation. Never-used slots and dead puffs come out empty.
; Inputs: v0 the drop position, v3 (size factor, turn, life), v7 the corner (plus or minus the size), v8 (drop
; time, 0 for a slot never used; variation from -1 to 1).
; Constants: c0-c3 transposed view x projection; c4 (now, 1 / lifespan, opacity, 0); c5 the camera; c6 (0, 1, 0,
; 0); c7 the colour; c8 the colour variation; c9 (pi, 0.5, 2 pi, 1 / 2 pi); c10, c11 the cosine and sine series.

mov r10, c4
mov r11, c6
add r0.x, r10.x, -v8.x              ; age
rcp r0.y, v3.z
mul r0.z, r0.x, r0.y                ; fraction of its life
slt r1.x, r0.z, r11.y
slt r1.y, r11.x, v8.x
mul r1.x, r1.x, r1.y
sge r1.y, r0.z, r11.x
mul r1.x, r1.x, r1.y                ; alive

; the size and the angle grow over the life
add r2.y, r0.z, r11.y
mul r2.x, r2.y, v3.x
mul r2.x, r2.x, r1.x
mul r3.x, v3.y, r2.y

; the spin: half the angle brought into -pi/2..pi/2, the series there, then the double angle
mov r9, c9
mad r3.x, r3.x, r9.w, r9.y
expp r3.y, r3.x
add r3.y, r3.y, -r9.y
mul r3.x, r3.y, r9.x
mul r4.y, r3.x, r3.x
mov r4.x, r11.y
mul r4.z, r4.y, r4.y
mul r4.w, r4.z, r4.y
dp4 r5.x, r4, c10
dp4 r5.y, r4, c11
mul r5.y, r5.y, r3.x
mul r5.z, r5.x, r5.x
mad r5.z, -r5.y, r5.y, r5.z
mul r5.w, r5.x, r5.y
add r5.w, r5.w, r5.w
mul r6.x, v7.x, r5.z
mad r6.x, -v7.y, r5.w, r6.x
mul r6.y, v7.x, r5.w
mad r6.y, v7.y, r5.z, r6.y
mul r6.xy, r6, r2.x

; the turned corner on the screen's right and down, so that the corners run clockwise on the screen
mov r7, c0
dp3 r7.w, r7, r7
rsq r7.w, r7.w
mul r7.xyz, r7, r7.w
mad r8.xyz, r7, r6.x, v0
mov r7, c1
dp3 r7.w, r7, r7
rsq r7.w, r7.w
mul r7.xyz, r7, r7.w
mad r8.xyz, r7, -r6.y, r8
mov r8.w, r11.y
m4x4 oPos, r8, c0

; fading out over the life, tinted by the puff's variation
add r2.z, r11.y, -r0.z
mul r2.z, r2.z, r10.z
mul oD0.w, r2.z, r1.x
mov r7, c8
mad oD0.xyz, r7, v8.y, c7
slt r8.xy, r11.x, v7
mov oT0.xy, r8
