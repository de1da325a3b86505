vs.1.1
; HK search-light beams: twenty camera-facing slices a beam, spread along it and widening into a cone.
; Inputs: v0 (corner x, corner y, slice 0-19), v7.x the beam's first register counted from c9.
; Constants: c0-c3 transposed view x projection; c4 the camera; c5 (0, 1, 0, 0); c6 (0, 0, 1, 0.99);
; c7 (40, 15, 5, 0); c8 (5, 1, 200 / 255, 1.5); beam i: c(9 + 2i) (origin, length), c(10 + 2i) (direction, 0).

mov a0.x, v7.x
mov r1, c[a0.x + 9]
mov r2, c[a0.x + 10]
mov r7, c7
mov r8, c8

; the slice's place along the beam: slice / 20 of its length
add r0.x, r7.y, r7.z
rcp r0.x, r0.x
mul r0.x, v0.z, r0.x                ; t from 0 to 0.95
mul r0.y, r0.x, r1.w                ; distance along the beam
dp3 r2.w, r2, r2
rsq r2.w, r2.w
mul r2.xyz, r2, r2.w
mad r3.xyz, r2, r0.y, r1

; the slice's radius: 1, and a fifth of the distance more
rcp r0.z, r8.x
mad r0.z, r0.y, r0.z, r8.y

; spanned across the screen (the first two columns of view x projection)
mov r4, c0
dp3 r4.w, r4, r4
rsq r4.w, r4.w
mul r4.xyz, r4, r4.w
mov r5, c1
dp3 r5.w, r5, r5
rsq r5.w, r5.w
mul r5.xyz, r5, r5.w
mul r6.xy, v0, r0.z
mad r3.xyz, r4, r6.x, r3
mad r3.xyz, r5, r6.y, r3
mov r3.w, r8.y
m4x4 oPos, r3, c0

; a pale light fading towards the beam's end, each slice a fifteenth of it
add r0.w, r8.y, -r0.x
mul r0.w, r0.w, r8.z
rcp r9.x, r7.y
mul r0.w, r0.w, r9.x
mov r9.xyz, r8.yyy
mov r9.w, r0.w
mov oD0, r9
add r9.x, r8.w, -r8.y               ; 0.5
mad oT0.xy, v0, r9.x, r9.x
