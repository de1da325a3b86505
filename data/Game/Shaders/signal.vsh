vs.1.1
; Placed signal lights: a column of particles that rises from the spot on a turning spiral and fades as it goes.
; Inputs: v0 the corner of the three-part triangle, v3 the placement, v7 texture coordinates, v8 (-, size),
; v9 (the particle's phase, placement number).
; Constants: c0-c3 transposed view x projection; c4 (sin, cos, -sin of the yaw, 0), c5 the same of the pitch;
; c8 and c9 the sine and cosine series; c10 (pi, 1 / 2pi, 2pi, time); c11 (1, 5, 0, 0.5); c12 (up, 0.15, -, -);
; c13 (spiral radius x, y, z, gravity); c14 the colour offset; c15 the colour factor; c17 (placement phase, -, -,
; -); c18 (length, 0, vibration, rotation speed); c20 (time scale, -, fog end, 1 / (fog end - fog start));
; c21 (randomness, particle size, growth, alpha).

mov r11, c11
mov r10, c10
mov r8, v9
mov r9, c20

; the age: the time over the time scale, shifted by the particle's phase and the placement
mul r0.x, r10.w, r9.x
mul r0.x, r0.x, r10.y
mov r1, c17
mad r0.x, r8.y, r1.x, r0.x
mad r0.x, r8.x, r10.y, r0.x
expp r1.y, r0.x
mov r0.y, r1.y
add r0.z, r11.x, -r0.y

; the spiral's angle from the phase and the turning, into -pi..pi for the series
mov r1, c18
mad r2.x, r10.w, r1.w, r8.x
mad r2.x, r2.x, r10.y, r11.w
expp r3.y, r2.x
mad r2.x, r3.y, r10.z, -r10.x
mul r2.y, r2.x, r2.x
mov r4, c8
mad r3.x, r2.y, r4.w, r4.z
mad r3.x, r3.x, r2.y, r4.y
mad r3.x, r3.x, r2.y, r4.x
mul r3.x, r3.x, r2.x                ; sin
mov r4, c9
mad r3.z, r2.y, r4.w, r4.z
mad r3.z, r3.z, r2.y, r4.y
mad r3.z, r3.z, r2.y, r4.x          ; cos

; the place: up by the length over the age, out on the spiral, times the size
mov r5, c13
mul r6.x, r3.z, r5.x
mul r6.z, r3.x, r5.z
mul r6.xz, r6, r0.y
mov r4, c12
mul r6.y, r0.y, r1.x
mul r6.y, r6.y, r4.x
mul r7.x, r0.y, r0.y
mad r6.y, r7.x, r5.w, r6.y
mov r7, v8
mul r6.xyz, r6, r7.y
add r6.xyz, r6, v3

; the billboard
mov r5, c21
mad r1.z, r0.y, r5.z, r11.x
mul r1.z, r1.z, r5.y
mul r1.z, r1.z, r7.y
mov r4, c4
mov r8, c5
mov r2.x, r4.y
mov r2.y, r11.z
mov r2.z, r4.x
mul r3.x, r4.x, r8.x
mov r3.y, r8.y
mul r3.z, r4.y, -r8.x
mul r1.xy, v0, r1.z
mad r6.xyz, r2, r1.x, r6
mad r6.xyz, r3, r1.y, r6
mov r6.w, r11.x
m4x4 r4, r6, c0
mov oPos, r4
add r5.x, r9.z, -r4.w
mul oFog.x, r5.x, r9.w

; the colour fades over the age
mov r5, c15
mul r5, r5, r0.z
add r5, r5, c14
mov oD0, r5
mov oT0.xy, v7
