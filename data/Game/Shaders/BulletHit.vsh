vs.1.1
; Bullet hits: every particle of an impact from its birth within the emitter's life, sprayed about the impact's
; direction, falling, spinning and fading.
; Inputs: v0 (s0, s1, s2), v3 (s3, place counted from the slot's last particle, s4), v7 the corner, v8.x 3 x slot;
; s0 and s1 from -1 to 1, the others from 0 to 1.
; Constants: c0-c3 transposed view x projection; c4 (now, delay, size, size variation); c5 (rotation,
; dispersion, emitter life, particle life); c6 (birth spacing, half the gravity, 10, 0.1); c7 (velocity, period of
; a quad's births, 1 / period, 1 / particle life); c8 the camera; c9 (0, 1, 0, 0); c10 (opacity, 1 - opacity
; time, 1 / (1 - opacity time), opacity type: 0 linear, 1 quadratic); c11 (colour, 3 x the batch's first slot);
; c12 (pi, 0.5, 2 pi, 1 / 2 pi); c13, c14 the cosine and sine series; c15-c24 a random table; emitter j of the
; batch: c(25 + 3j) (position, age), c(26 + 3j) direction, c(27 + 3j) (reference axis, distance scale).

add r0.x, v8.x, -c11.w
mov a0.x, r0.x
mov r1, c[a0.x + 25]
mov r2, c[a0.x + 26]
mov r3, c[a0.x + 27]
mov r11, c7
mov r10, c4

; the particle's age in its quad's cycle of births, and whether it is alive
mad r0.x, v3.y, c6.x, r10.y         ; first birth, after the delay
add r0.y, r1.w, -r0.x               ; time since it
mul r0.z, r0.y, r11.z
expp r4.y, r0.z                     ; the fraction comes in y
mul r0.z, r4.y, r11.y               ; age
add r0.w, r1.w, -r0.z
add r0.w, r0.w, -r10.y              ; birth within the emitter's life
sge r4.x, r0.y, c9.x
sge r4.y, c5.z, r0.w
sge r4.z, c5.w, r0.z
mul r4.x, r4.x, r4.y
mul r4.x, r4.x, r4.z
mul r0.w, r0.z, r11.w               ; fraction of the life

; the direction: spread by the dispersion in the frame of the reference axis and the impact's direction
mul r5.xyz, r3.yzxw, r2.zxyw
mad r5.xyz, -r3.zxyw, r2.yzxw, r5
dp3 r5.w, r5, r5
max r5.w, r5.w, c14.z
rsq r5.w, r5.w
mul r5.xyz, r5, r5.w
mul r6.xyz, r2.yzxw, r5.zxyw
mad r6.xyz, -r2.zxyw, r5.yzxw, r6
mov r9, c5
mul r5.xyz, r5, v0.x
mad r5.xyz, r6, v0.y, r5
mad r5.xyz, r5, r9.y, r2
dp3 r5.w, r5, r5
max r5.w, r5.w, c14.z
rsq r5.w, r5.w
mul r5.xyz, r5, r5.w

; flown at its own speed, and fallen
mul r6.x, r11.x, v0.z
mul r6.x, r6.x, r0.z
mad r7.xyz, r5, r6.x, r1
mul r6.y, r0.z, r0.z
mad r7.y, -r6.y, c6.y, r7.y

; the size, larger with the distance, 0 while not alive
mad r6.z, r10.w, v3.x, r10.z
mul r6.z, r6.z, r3.w
mul r6.z, r6.z, r4.x

; the spin: half the angle brought into -pi/2..pi/2, the series there, then the double angle
add r8.x, v3.z, v3.z
add r8.x, r8.x, -c9.y
mul r8.x, r8.x, r9.x
mul r8.x, r8.x, r0.z
mov r10, c12
mad r8.x, r8.x, r10.w, r10.y
expp r8.y, r8.x
add r8.y, r8.y, -r10.y
mul r8.x, r8.y, r10.x
mul r9.y, r8.x, r8.x
mov r9.x, c9.y
mul r9.z, r9.y, r9.y
mul r9.w, r9.z, r9.y
dp4 r10.x, r9, c13
dp4 r10.y, r9, c14
mul r10.y, r10.y, r8.x
mul r10.z, r10.x, r10.x
mad r10.z, -r10.y, r10.y, r10.z
mul r10.w, r10.x, r10.y
add r10.w, r10.w, r10.w
mul r8.x, v7.x, r10.z
mad r8.x, -v7.y, r10.w, r8.x
mul r8.y, v7.x, r10.w
mad r8.y, v7.y, r10.z, r8.y
mul r8.xy, r8, r6.z

; the turned corner on the screen's right and up
mov r9, c0
dp3 r9.w, r9, r9
rsq r9.w, r9.w
mul r9.xyz, r9, r9.w
mad r7.xyz, r9, r8.x, r7
mov r9, c1
dp3 r9.w, r9, r9
rsq r9.w, r9.w
mul r9.xyz, r9, r9.w
mad r7.xyz, r9, r8.y, r7
mov r7.w, c9.y
m4x4 oPos, r7, c0

; full until the opacity time, then down to 0 at the end of the life; squared for the quadratic type
mov r9, c10
add r5.x, c9.y, -r0.w
mul r5.x, r5.x, r9.z
min r5.x, r5.x, c9.y
max r5.x, r5.x, c9.x
mul r5.y, r5.x, r5.x
add r5.y, r5.y, -r5.x
mad r5.x, r5.y, r9.w, r5.x
mul r5.x, r5.x, r9.x
mul oD0.w, r5.x, r4.x
mov oD0.xyz, c11
mov r9, c12
mad oT0.xy, v7, r9.y, r9.y
