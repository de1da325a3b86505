vs.1.1
; Car smoke: particle i of an emitter's ring of 100, born again every 100 births at the place the vehicle was then.
; Inputs: v0 the emitter's position at the birth, v3 (s0, s1, s2), v7 (s3, s4), v8 (s5, s6), v9 the corner,
; v10 (s7, place in the ring); s0, s3 and s7 from -1 to 1, the others from 0 to 1.
; Constants: c0-c3 transposed view x projection; c4 the camera; c5 (0, 1, 0, 0); c6 (pi, 0.5, 2 pi, 1 / 2 pi);
; c7, c8 the cosine and sine series; c9-c18 random values; c19 (size, size variation, size scale, 0);
; c20 (rotation, rotation scale, lifespan, 1 / lifespan); c21 (birth spacing, period of a place's births,
; 1 / period, 0); c22 (velocity, dispersion, 10, 0.1); c23 (opacity, 1 - opacity time, 1 / (1 - opacity time),
; opacity type: 0 linear, 1 quadratic); c24 colour; c25 (colour variation, last update - start);
; c26 (direction, time drawn - start); c27 (0, 0, 1, 0).

mov r11, c21
mov r10, c26
mov r9, c20

; the age of the place's latest birth, and whether that particle lives
mul r0.x, v10.y, r11.x              ; first birth
add r0.y, r10.w, -r0.x              ; time since it
mul r0.z, r0.y, r11.z
expp r1.y, r0.z                     ; the fraction comes in y
mul r0.z, r1.y, r11.y               ; age
add r0.w, r10.w, -r0.z              ; birth, from the start
sge r2.x, r0.y, c5.x
sge r2.y, r9.z, r0.z
sge r2.z, c25.w, r0.w               ; not born after the emitter's last update
mul r2.x, r2.x, r2.y
mul r2.x, r2.x, r2.z
mul r0.w, r0.z, r9.w                ; fraction of the life

; rising along the direction, drifting sideways by the dispersion, slower for some particles
mov r8, c22
mul r3.xyz, r10, r8.x
mul r4.x, v3.x, r8.y
mul r4.z, v7.x, r8.y
mov r4.y, c5.x
add r3.xyz, r3, r4
mad r4.x, v3.y, r8.w, c6.y          ; 0.5 .. 0.6 of the speed, doubled below
add r4.x, r4.x, r4.x
mul r3.xyz, r3, r4.x
mul r3.xyz, r3, r0.z
add r3.xyz, r3, v0

; the size, grown over the life, 0 while not alive
mov r7, c19
mad r5.x, r7.y, v10.x, r7.x
mad r5.y, r7.z, r0.w, c5.y
mul r5.x, r5.x, r5.y
mul r5.x, r5.x, r2.x

; the spin: half the angle brought into -pi/2..pi/2, the series there, then the double angle
mad r6.x, r9.y, v7.y, r9.x
mul r6.x, r6.x, r0.z
mov r8, c6
mad r6.x, v8.x, r8.z, r6.x
mad r6.x, r6.x, r8.w, r8.y
expp r6.y, r6.x
add r6.y, r6.y, -r8.y
mul r6.x, r6.y, r8.x
mul r7.y, r6.x, r6.x
mov r7.x, c5.y
mul r7.z, r7.y, r7.y
mul r7.w, r7.z, r7.y
dp4 r8.x, r7, c7
dp4 r8.y, r7, c8
mul r8.y, r8.y, r6.x
mul r8.z, r8.x, r8.x
mad r8.z, -r8.y, r8.y, r8.z
mul r8.w, r8.x, r8.y
add r8.w, r8.w, r8.w
mul r4.x, v9.x, r8.z
mad r4.x, -v9.y, r8.w, r4.x
mul r4.y, v9.x, r8.w
mad r4.y, v9.y, r8.z, r4.y
mul r4.xy, r4, r5.x

; the turned corner on the screen's right and up
mov r7, c0
dp3 r7.w, r7, r7
rsq r7.w, r7.w
mul r7.xyz, r7, r7.w
mad r3.xyz, r7, r4.x, r3
mov r7, c1
dp3 r7.w, r7, r7
rsq r7.w, r7.w
mul r7.xyz, r7, r7.w
mad r3.xyz, r7, r4.y, r3
mov r3.w, c5.y
m4x4 oPos, r3, c0

; full until the opacity time, then down to 0 at the end of the life; squared for the quadratic type
mov r8, c23
add r5.x, c5.y, -r0.w
mul r5.x, r5.x, r8.z
min r5.x, r5.x, c5.y
max r5.x, r5.x, c5.x
mul r5.y, r5.x, r5.x
add r5.y, r5.y, -r5.x
mad r5.x, r5.y, r8.w, r5.x
mul r5.x, r5.x, r8.x
mul oD0.w, r5.x, r2.x

; the colour, spread by the particle's own variation
add r6.x, v3.z, v3.z
add r6.x, r6.x, -c5.y
mov r7, c25
mul r7.xyz, r7, r6.x
add oD0.xyz, r7, c24

mov r8, c6
mad oT0.xy, v9, r8.y, r8.y
