vs.1.1
; The FK machines' ground smoke: a puff at the ground point drifting out along its heading on the slope and rising,
; growing and fading over its second of life.
; Inputs: v0 (corner x, corner y, heading 0 to 2pi), v3 the ground point, v7 texture coordinates, v8 (birth, live),
; v9 (slope, height above the ground of the machine).
; Constants: c0-c3 transposed view x projection; c4 (0, 1, 2, -1); c5 (0, 5, 10, 0.5); c6 (sin, cos, -sin of the
; yaw, 0.05), c7 the same of the pitch; c8 (now, 1.5, 0.7769, vertical shift); c9 (pi, 0.5, 2pi, 1 / 2pi); c10 and
; c11 the cosine and sine series; c12 (particle size, speed, rotation speed, 0); c13 the colour; c14 the fog.

mov r11, c4
mov r10, c8
mov r8, v8

; the age, and whether the puff lives: laid, and younger than a second
add r0.x, r10.x, -r8.x
max r0.x, r0.x, r11.x
min r0.x, r0.x, r11.y
slt r0.w, r0.x, r11.y
mul r0.w, r0.w, r8.y
add r0.z, r11.y, -r0.x

; the heading's direction, through the series in -pi..pi (the signs come back negated)
mov r9, c9
add r2.x, v0.z, -r9.x
mul r2.y, r2.x, r2.x
mov r4, c11
mad r3.x, r2.y, r4.w, r4.z
mad r3.x, r3.x, r2.y, r4.y
mad r3.x, r3.x, r2.y, r4.x
mul r3.x, r3.x, -r2.x               ; sin of the heading
mov r4, c10
mad r3.z, r2.y, r4.w, r4.z
mad r3.z, r3.z, r2.y, r4.y
mad r3.z, r3.z, r2.y, r4.x
mov r3.z, -r3.z                     ; cos

; drifted out along the heading on the slope, and risen
mov r7, v9
mov r5, c12
mul r1.x, r0.x, r5.y
mul r6.x, r3.z, r1.x
mul r6.z, r3.x, r1.x
mul r6.y, r7.x, r1.x
mad r1.y, r0.x, r10.z, r10.w
add r6.y, r6.y, r1.y
add r6.xyz, r6, v3

; the billboard: grows by half over the life; nothing once dead
mad r1.z, r0.x, r10.y, r11.y
mul r1.z, r1.z, r5.x
mul r1.z, r1.z, r0.w
mov r4, c6
mov r9, c7
mov r2.x, r4.y
mov r2.y, r11.x
mov r2.z, r4.x
mul r3.x, r4.x, r9.x
mov r3.y, r9.y
mul r3.z, r4.y, -r9.x
mul r1.xy, v0, r1.z
mad r6.xyz, r2, r1.x, r6
mad r6.xyz, r3, r1.y, r6
mov r6.w, r11.y
m4x4 r4, r6, c0
mov oPos, r4
mov r9, c14
add r5.x, r9.x, -r4.w
mul oFog.x, r5.x, r9.y

; the colour, fading over the life
mov r5, c13
mul r5.w, r5.w, r0.z
mul r5.w, r5.w, r0.w
mov oD0, r5
mov oT0.xy, v7
