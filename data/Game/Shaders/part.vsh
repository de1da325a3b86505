vs.1.1
; Placed fires and smoke: copies of each placement's particle rising in cycles from the spot, facing the camera.
; Inputs: v0 the corner of the three-part triangle, v3 the placement, v7 texture coordinates, v8 (seed, size).
; Constants: c0-c3 transposed view x projection; c4 (sin, cos, -sin of the yaw, 0), c5 the same of the pitch;
; c10 (pi, 1 / 2pi, 2pi, time); c11 (1, 5, 0, 0.5); c12 (rise, height offset, 5, particle size); c13 (spread x, y,
; z, gravity); c14 the colour offset; c15 the colour factor; c16 the seed's factors per axis; c17 (seed factor,
; cycle seconds, growth, opacity of one particle); c18 the fog (end, 1 / (end - start)).

mov r11, c11
mov r8, v8
mov r9, c17

; the age in the particle's cycle, shifted by its seed
rcp r0.x, r9.y
mul r0.x, r0.x, c10.w
mad r0.x, r8.x, r9.x, r0.x
expp r3.y, r0.x
mov r0.y, r3.y

; a direction of its own: the fractions of the seed times c16, less a half
mul r4, r8.x, c16
expp r5.y, r4.x
expp r6.y, r4.y
expp r7.y, r4.z
mov r4.x, r5.y
mov r4.y, r6.y
mov r4.z, r7.y
add r4.xyz, r4, -r11.w
mul r4.xyz, r4, c13

; spread out and raised over the age, pulled by gravity, all scaled by the placement's size
mov r10, c12
mul r5.x, r0.y, r0.y
mul r5.x, r5.x, c13.w
mad r5.y, r0.y, r10.x, r10.y
add r5.y, r5.y, r5.x
mul r4.xyz, r4, r0.y
add r4.y, r4.y, r5.y
mul r4.xyz, r4, r8.y
add r4.xyz, r4, v3

; the billboard: the corner on the camera's right and up, of the particle size grown over the age
mad r6.x, r0.y, r9.z, r11.x
mul r6.x, r6.x, r10.w
mul r6.x, r6.x, r8.y
mov r9, c4
mov r10, c5
mov r1.x, r9.y
mov r1.y, r11.z
mov r1.z, r9.x
mul r2.x, r9.x, r10.x
mov r2.y, r10.y
mul r2.z, r9.y, -r10.x
mul r7.xy, v0, r6.x
mad r4.xyz, r1, r7.x, r4
mad r4.xyz, r2, r7.y, r4
mov r4.w, r11.x
m4x4 r5, r4, c0
mov oPos, r5
mov r9, c18
add r6.x, r9.x, -r5.w
mul oFog.x, r6.x, r9.y

; the colour: the offset and the factor over what is left of the age, faded in over the first fifth
mov r9, c17
add r6.x, r11.x, -r0.y
mov r9, c15
mul r7, r9, r6.x
add r7, r7, c14
mul r6.y, r0.y, r11.y
min r6.y, r6.y, r11.x
mul r7.w, r7.w, r6.y
mul r7.w, r7.w, r9.w
mov oD0, r7
mov oT0.xy, v7
