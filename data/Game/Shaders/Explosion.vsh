vs.1.1
; Explosions: every particle of an emitter from its birth within the emitter's life.
; Inputs: v0 (u1, u2, u3), v3 (u4, u5, place counted from the slot's last particle), v7 (u6, u7), v8 the corner,
; v9 (4 x slot, 1 / u3), v10.x u8; u1, u4 and u8 from -1 to 1, the others from 0 to 1.
; Constants: c0-c3 transposed view x projection; c4 (0, size, size variation, size scale); c5 (rotation,
; rotation scale, emitter life, particle life); c6 (velocity, dispersion, 10, 0.1); c7 (birth spacing, period of
; a quad's births, 1 / period, 1 / particle life); c8 the camera; c9 (0, 1, 0, half the gravity for parts);
; c10/c11 opacity keys and slopes, c11.w 4 x the batch's first slot; c12 (0, opacity time 2, time 3, 1);
; c13/c14, c15/c16, c17/c18 red, green, blue keys and slopes, c14.w -deceleration / 2, c16.w 1 / deceleration;
; c19 (0, colour time 2, time 3, 1); c20 colour variation; c21 (pi, 0.5, 2 pi, 1 / 2 pi); c22, c23 the cosine and
; sine series; emitter j of the batch: c(34 + 4j) (position now, age), c(35 + 4j) normal, c(36 + 4j) velocity
; now, c(37 + 4j) tangent.

add r0.x, v9.x, -c11.w
mov a0.x, r0.x
mov r1, c[a0.x + 34]
mov r2, c[a0.x + 36]
mov r11, c7

; the particle's age in its quad's cycle of births, and whether it is alive
mul r0.x, v3.z, r11.x               ; first birth
add r0.y, r1.w, -r0.x               ; time since it
mul r0.z, r0.y, r11.z
expp r5.y, r0.z                     ; the fraction comes in y
mul r0.z, r5.y, r11.y               ; age
add r0.w, r1.w, -r0.z               ; birth within the emitter's life
sge r3.x, r0.y, c9.x
sge r3.y, c5.z, r0.w
sge r3.z, c5.w, r0.z
mul r3.x, r3.x, r3.y
mul r3.x, r3.x, r3.z
mul r0.w, r0.z, r11.w               ; fraction of the life

; where the emitter was at the birth: back along its velocity, and up by its fall
mul r4.xyz, r2, -r0.z
add r4.xyz, r4, r1
mul r5.x, r0.z, r0.z
mul r5.y, r5.x, c9.w
add r4.y, r4.y, -r5.y

; the direction: about the normal by the dispersion, in the frame of normal, tangent and their cross
mov r6, c[a0.x + 35]
mov r7, c[a0.x + 37]
mul r8.xyz, r6.yzxw, r7.zxyw
mad r8.xyz, -r6.zxyw, r7.yzxw, r8
mov r9, c6
mul r7.xyz, r7, v0.x
mad r7.xyz, r8, v3.x, r7
mad r6.xyz, r7, r9.y, r6
dp3 r6.w, r6, r6
rsq r6.w, r6.w
mul r6.xyz, r6, r6.w

; the distance travelled while slowing to a stop, then the particle's own fall
mov r9, c16
min r5.z, r0.z, r9.w
mov r10, c14
mul r5.w, r5.z, r5.z
mad r5.z, r5.w, r10.w, r5.z
mul r5.z, r5.z, c6.x
mul r5.z, r5.z, v0.y
mad r4.xyz, r6, r5.z, r4
add r4.y, r4.y, -r5.y

; the size, grown over the life, 0 while not alive
mov r9, c4
mad r5.x, r9.z, v10.x, r9.y
mad r5.w, r9.w, r0.w, c9.y
mul r5.x, r5.x, r5.w
mul r5.x, r5.x, r3.x

; the spin: half the angle brought into -pi/2..pi/2, the series there, then the double angle
mov r9, c5
mad r7.x, r9.y, r0.w, r9.x
mul r7.x, r7.x, r0.z
mov r10, c21
mad r7.x, v3.y, r10.z, r7.x
mad r7.x, r7.x, r10.w, r10.y
expp r7.y, r7.x
add r7.y, r7.y, -r10.y
mul r7.x, r7.y, r10.x
mul r8.y, r7.x, r7.x
mov r8.x, c9.y
mul r8.z, r8.y, r8.y
mul r8.w, r8.z, r8.y
dp4 r9.x, r8, c22
dp4 r9.y, r8, c23
mul r9.y, r9.y, r7.x
mul r9.z, r9.x, r9.x
mad r9.z, -r9.y, r9.y, r9.z
mul r9.w, r9.x, r9.y
add r9.w, r9.w, r9.w
mul r10.x, v8.x, r9.z
mad r10.x, -v8.y, r9.w, r10.x
mul r10.y, v8.x, r9.w
mad r10.y, v8.y, r9.z, r10.y
mul r10.xy, r10, r5.x

; the turned corner on the screen's right and up
mov r7, c0
dp3 r7.w, r7, r7
rsq r7.w, r7.w
mul r7.xyz, r7, r7.w
mad r4.xyz, r7, r10.x, r4
mov r7, c1
dp3 r7.w, r7, r7
rsq r7.w, r7.w
mul r7.xyz, r7, r7.w
mad r4.xyz, r7, r10.y, r4
mov r4.w, c9.y
m4x4 oPos, r4, c0

; opacity: piecewise linear through the four keys
mov r6, c12
add r7, r0.w, -r6
max r7, r7, c9.x
add r6.xyz, r6.yzww, -r6.xyzz
min r7.xyz, r7, r6
dp3 r8.x, r7, c11
add r8.x, r8.x, c10.x
mul oD0.w, r8.x, r3.x

; colour: the same through its keys, spread by the particle's variation
mov r6, c19
add r7, r0.w, -r6
max r7, r7, c9.x
add r6.xyz, r6.yzww, -r6.xyzz
min r7.xyz, r7, r6
dp3 r8.x, r7, c14
add r8.x, r8.x, c13.x
dp3 r8.y, r7, c16
add r8.y, r8.y, c15.x
dp3 r8.z, r7, c18
add r8.z, r8.z, c17.x
add r9.x, v7.y, v7.y
add r9.x, r9.x, -c9.y
mad oD0.xyz, c20, r9.x, r8
mov r11, c21
mad oT0.xy, v8, r11.y, r11.y
