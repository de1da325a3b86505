vs.1.1
; Glows: one screen-facing quad a glow, grown and faded by its age.
; Inputs: v0 position, v7 (start time, 2 x kind), v8 the corner (-1 or 1 in x and y).
; Constants: c0-c3 transposed view x projection, c4 the camera position, c5 (0, 1, 0, now); kind k:
; c(6 + 2k) (size, size scale, lifespan, 1 / lifespan), c(7 + 2k) (opacity, 1 - opacity time,
; 1 / (1 - opacity time), opacity type: 0 linear, 1 quadratic).

mov a0.x, v7.y
mov r7, c[a0.x + 6]
mov r8, c[a0.x + 7]
mov r9, c5
add r0.x, r9.w, -v7.x               ; age
mul r0.y, r0.x, r7.w                ; age / lifespan
mad r0.z, r7.y, r0.y, r7.x          ; the size grows by its scale over the life

; the screen's right and up in the world: the first two columns of view x projection
mov r1, c0
dp3 r1.w, r1, r1
rsq r1.w, r1.w
mul r1.xyz, r1, r1.w
mov r2, c1
dp3 r2.w, r2, r2
rsq r2.w, r2.w
mul r2.xyz, r2, r2.w
mul r3.xy, v8, r0.z
mad r4.xyz, r1, r3.x, v0
mad r4.xyz, r2, r3.y, r4
mov r4.w, r9.y
m4x4 oPos, r4, c0

; full until the opacity time, then down to 0 at the end of the kind's life; squared for the quadratic type
add r5.x, r9.y, -r0.y
mul r5.x, r5.x, r8.z
min r5.x, r5.x, r9.y
max r5.x, r5.x, r9.x
mul r5.y, r5.x, r5.x
add r5.y, r5.y, -r5.x
mad r5.x, r5.y, r8.w, r5.x
mul r5.x, r5.x, r8.x
mov oD0, r5.x

; the corner as texture coordinates
add r6.x, r9.y, r9.y
rcp r6.y, r6.x
mad oT0.xy, v8, r6.y, r6.y
