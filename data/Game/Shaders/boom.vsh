vs.1.1
; Placed bursts: every copy of a placement flies out from the spot in a direction of its own and fades from fire
; to smoke, the whole burst repeating in cycles of three time scales.
; Inputs: v0 (corner x, corner y, placement number), v3 the placement, v7 texture coordinates, v8 (copy, size).
; Constants: c0-c3 transposed view x projection; c4 (sin, cos, -sin of the yaw, 0), c5 the same of the pitch;
; c10 (pi, 1 / 2pi, 2pi, time / (3 x time scale)); c11 (1, 5, 0, 0.5); c12 (reach, -, growth, -);
; c14 the colour at the end; c16 the seed's factors; c17 (placement phase, -, -, -); c18 (1, green fade, -, blue
; fade); c19 (-, -, -, billboard scale); c20 the fog (end, 1 / (end - start)).

mov r11, c11
mov r8, v8
mov r10, c17

; the age within the burst, shifted per placement
mov r0.x, c10.w
mad r0.x, v0.z, r10.x, r0.x
expp r1.y, r0.x
mov r0.y, r1.y
add r0.z, r11.x, -r0.y              ; what is left of it

; the copy's direction
add r2.x, r8.x, r11.x
mul r3, r2.x, c16
expp r4.y, r3.x
expp r5.y, r3.y
expp r6.y, r3.z
mov r2.x, r4.y
mov r2.y, r5.y
mov r2.z, r6.y
add r2.xyz, r2, -r11.w
dp3 r2.w, r2, r2
rsq r2.w, r2.w
mul r2.xyz, r2, r2.w

; flown out fast, then slowing: reach x (1 - (1 - age)^2) x size
mov r9, c12
mul r1.x, r0.z, r0.z
add r1.x, r11.x, -r1.x
mul r1.x, r1.x, r9.x
mul r1.x, r1.x, r8.y
mad r3.xyz, r2, r1.x, v3

; the billboard grows with the age, a quarter of the size at first
mad r1.z, r0.y, r9.z, r11.x
mul r1.z, r1.z, r8.y
mov r10, c19
mul r1.z, r1.z, r10.w
mov r4, c4
mov r5, c5
mov r6.x, r4.y
mov r6.y, r11.z
mov r6.z, r4.x
mul r7.x, r4.x, r5.x
mov r7.y, r5.y
mul r7.z, r4.y, -r5.x
mul r1.xy, v0, r1.z
mad r3.xyz, r6, r1.x, r3
mad r3.xyz, r7, r1.y, r3
mov r3.w, r11.x
m4x4 r4, r3, c0
mov oPos, r4
mov r9, c20
add r5.x, r9.x, -r4.w
mul oFog.x, r5.x, r9.y

; from yellow fire to dark red smoke
mov r9, c18
mov r5, c14
mad r5.y, r0.z, r9.y, r5.y
mad r5.z, r0.z, r9.w, r5.z
max r5.xyz, r5, r11.z
mul r5.w, r0.z, r0.z
mov oD0, r5
mov oT0.xy, v7
