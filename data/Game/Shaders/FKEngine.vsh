vs.1.1
; Engine flames: ten flickering sprites at each of a machine's three engines, blown out along its down direction.
; Inputs: v0 three random values and v7.x a fourth (0 to 1); v8 (4 x machine, engine: 0 and 1 the sides, 2 the
; rear); v9 the corner (-1 or 1).
; Constants: c0-c3 transposed view x projection; c4 (camera, now x 10); flame set s (FK side, FK rear, HK side,
; HK rear): c(5 + 4s) (size x, its variation, size y, its variation), c(6 + 4s) (opacity, its variation, 10, -),
; c(7 + 4s) (red, green, blue, distance scale x), c(8 + 4s) (their variations, distance scale y); c6.w the batch's
; first machine register; c21 (0, 1, 4, 0.5); c22-c31 forty random values from -1 to 0; machine j of the batch:
; c(32 + 4j) to c(34 + 4j) the engines (w: 8 x kind, the distance to the HK sets), c(35 + 4j) (down, distance).

mov r11, c21
add r0.x, v8.x, -c6.w
mov a0.x, r0.x
mov r1, c[a0.x + 35]                ; down, distance
add r0.y, r0.x, v8.y
mov a0.x, r0.y
mov r2, c[a0.x + 32]                ; the engine, 8 x kind
mul r0.z, r11.z, r11.w
sge r0.z, v8.y, r0.z                ; 1 for the rear engine
mad r0.w, r0.z, r11.z, r2.w
mov a0.x, r0.w
mov r3, c[a0.x + 5]
mov r4, c[a0.x + 6]
mov r5, c[a0.x + 7]
mov r6, c[a0.x + 8]

; four values of the random table for the particle
mul r0.x, v7.x, r4.z
add r0.y, r4.z, -r11.y
min r0.x, r0.x, r0.y
mov a0.x, r0.x
mov r10, c[a0.x + 22]

; the age in the particle's flicker cycle, 2.5 to 5 cycles a second
add r7.x, v0.x, r11.y
mul r7.x, r7.x, r11.w
mul r7.x, r7.x, r11.w
mul r7.x, r7.x, c4.w
add r7.x, r7.x, v0.y
expp r8.y, r7.x
mov r7.y, r8.y

; the size: varied, grown with the distance, shrinking over the cycle
mad r8.x, r3.y, r10.x, r3.x
mad r8.y, r3.w, r10.y, r3.z
mad r8.z, r1.w, r5.w, r11.y
mad r8.w, r1.w, r6.w, r11.y
mul r8.x, r8.x, r8.z
mul r8.y, r8.y, r8.w
mad r7.z, r7.y, -r11.w, r11.y
mul r8.xy, r8, r7.z

; blown out along the down direction over the cycle, scattered sideways by half the width
mul r7.w, r7.y, r8.y
add r7.w, r7.w, r7.w
mad r9.xyz, r1, r7.w, r2
add r9.w, v0.z, -r11.w
mul r9.w, r9.w, r8.x
mad r9.xyz, r10, r9.w, r9

; the sprite spans the screen's right and up (the first two columns of view x projection)
mov r1, c0
dp3 r1.w, r1, r1
rsq r1.w, r1.w
mul r1.xyz, r1, r1.w
mov r2, c1
dp3 r2.w, r2, r2
rsq r2.w, r2.w
mul r2.xyz, r2, r2.w
mul r3.xy, v9, r8
mad r9.xyz, r1, r3.x, r9
mad r9.xyz, r2, r3.y, r9
mov r9.w, r11.y
m4x4 oPos, r9, c0

; the set's colour and opacity, varied, fading over the cycle
mad r5.xyz, r6, r10.z, r5
mad r5.w, r4.y, r10.w, r4.x
add r7.z, r11.y, -r7.y
mul r5.w, r5.w, r7.z
mov oD0, r5
mad oT0.xy, v9, r11.w, r11.w
