vs.1.1
; Dust: one puff a quad, thrown up from the ground, slowing, growing, turning and fading over its life; the ground's
; material scales its size and opacity.
; Inputs: v0 the position, v3 (0, 1, 0), v7 (u1, u2), v8 (u3, u4), v9 (u5, u6), v10 (start time, 6 x kind),
; v11 the corner, v12 (u7, intensity), v13.x the material index; u1, u3 and u7 from -1 to 1, the others 0 to 1.
; Constants: c0-c3 transposed view x projection; c4 the camera; c5 (0, 1, 0, now); c6 (0, 0, 1, 0.99);
; c7 (pi, 0.5, 2 pi, 1 / 2 pi); c8, c9 the cosine and sine series; c10, c11 the factors of materials 0-7;
; c12 (0, 1, 2, 3), c13 (4, 5, 6, 7); c14-c23 random values; kind k: c(24 + 6k) (rotation, size, size variation,
; size scale), c(25 + 6k) (-deceleration / 2, 1 / deceleration, lifespan, 1 / lifespan), c(26 + 6k) (velocity,
; dispersion, 10, 0.1), c(27 + 6k) (opacity, 1 - opacity time, 1 / (1 - opacity time), opacity type),
; c(28 + 6k) colour, c(29 + 6k) colour variation; c66 (radius / distance where the fade starts, 1 / the fade's
; width, radius / distance where it ends, the faintest opacity drawn); c67.x the least fade factor drawn.

add r0.x, v10.y, c7.y               ; half up, so rounding down lands on the kind's block
mov a0.x, r0.x
mov r11, c5
mov r10, c[a0.x + 25]

; age and the fraction of the life (intensity x lifespan)
add r0.x, r11.w, -v10.x
rcp r0.y, v12.y
mul r0.y, r0.y, r10.w
mul r0.w, r0.x, r0.y
sge r1.x, r11.y, r0.w
sge r1.y, r0.x, r11.x
mul r1.x, r1.x, r1.y

; the material's factor: its index compared with 0-7
mov r9, c7
mul r9.y, r9.y, r9.y                ; 0.25
add r2, v13.x, -c12
mul r2, r2, r2
slt r2, r2, r9.y
dp4 r3.x, r2, c10
add r2, v13.x, -c13
mul r2, r2, r2
slt r2, r2, r9.y
dp4 r3.y, r2, c11
add r3.x, r3.x, r3.y
mul r1.x, r1.x, r3.x                ; alive, scaled by the ground

; up and out by the dispersion, slowing to a stop
mov r8, c[a0.x + 26]
mul r4.x, v7.x, r8.y
mul r4.z, v8.x, r8.y
mov r4.y, r11.y
dp3 r4.w, r4, r4
rsq r4.w, r4.w
mul r4.xyz, r4, r4.w
min r5.x, r0.x, r10.y
mul r5.y, r5.x, r5.x
mad r5.x, r5.y, r10.x, r5.x
mul r5.x, r5.x, r8.x
mul r5.x, r5.x, v7.y
mad r4.xyz, r4, r5.x, v0

; the size, grown over the life
mov r7, c[a0.x + 24]
mad r5.x, r7.z, v12.x, r7.y
mad r5.y, r7.w, r0.w, r11.y
mul r5.x, r5.x, r5.y
mul r5.x, r5.x, r1.x

; a puff large beside its distance from the eye (one at the eye, or one grown big) would cover much of the view:
; it fades from radius / distance c66.x to nothing at c66.z, and is not drawn once faded below c67.x (there it is
; at its largest and faintest)
add r3.xyz, r4, -c4
dp3 r3.w, r3, r3
rsq r3.w, r3.w
mul r3.x, r5.x, r3.w
add r3.y, c66.z, -r3.x
mul r3.y, r3.y, c66.y
min r3.y, r3.y, r11.y
max r3.y, r3.y, r11.x
sge r3.z, r3.y, c67.x
mul r5.x, r5.x, r3.z
mul r1.x, r1.x, r3.y

; a puff fainter than half a step of an 8-bit picture changes no pixel where it blends: it is not rasterised at all
; (the opacity worked out as at the end, where it is written)
mov r8, c[a0.x + 27]
add r3.x, r11.y, -r0.w
mul r3.x, r3.x, r8.z
min r3.x, r3.x, r11.y
max r3.x, r3.x, r11.x
mul r3.y, r3.x, r3.x
add r3.y, r3.y, -r3.x
mad r3.x, r3.y, r8.w, r3.x
mul r3.x, r3.x, r8.x
mul r3.x, r3.x, r1.x
sge r3.z, r3.x, c66.w
mul r5.x, r5.x, r3.z

; the spin: half the angle brought into -pi/2..pi/2, the series there, then the double angle
mul r6.x, r7.x, r0.x
mad r6.x, v8.y, r9.z, r6.x
mad r6.x, r6.x, r9.w, c7.y
expp r6.y, r6.x
add r6.y, r6.y, -c7.y
mul r6.x, r6.y, r9.x
mul r7.y, r6.x, r6.x
mov r7.x, r11.y
mul r7.z, r7.y, r7.y
mul r7.w, r7.z, r7.y
dp4 r8.x, r7, c8
dp4 r8.y, r7, c9
mul r8.y, r8.y, r6.x
mul r8.z, r8.x, r8.x
mad r8.z, -r8.y, r8.y, r8.z
mul r8.w, r8.x, r8.y
add r8.w, r8.w, r8.w
mul r2.x, v11.x, r8.z
mad r2.x, -v11.y, r8.w, r2.x
mul r2.y, v11.x, r8.w
mad r2.y, v11.y, r8.z, r2.y
mul r2.xy, r2, r5.x

; the turned corner on the screen's right and up
mov r7, c0
dp3 r7.w, r7, r7
rsq r7.w, r7.w
mul r7.xyz, r7, r7.w
mad r4.xyz, r7, r2.x, r4
mov r7, c1
dp3 r7.w, r7, r7
rsq r7.w, r7.w
mul r7.xyz, r7, r7.w
mad r4.xyz, r7, r2.y, r4
mov r4.w, r11.y
m4x4 oPos, r4, c0

; full until the opacity time, then down to 0; squared for the quadratic type
mov r8, c[a0.x + 27]
add r5.x, r11.y, -r0.w
mul r5.x, r5.x, r8.z
min r5.x, r5.x, r11.y
max r5.x, r5.x, r11.x
mul r5.y, r5.x, r5.x
add r5.y, r5.y, -r5.x
mad r5.x, r5.y, r8.w, r5.x
mul r5.x, r5.x, r8.x
mul r5.x, r5.x, r1.x
min oD0.w, r5.x, r11.y

; the colour, spread by the puff's own variation
add r6.x, v9.x, v9.x
add r6.x, r6.x, -r11.y
mov r7, c[a0.x + 29]
mul r7.xyz, r7, r6.x
mov r8, c[a0.x + 28]
add oD0.xyz, r7, r8
mov r9, c7
mad oT0.xy, v11, r9.y, r9.y
