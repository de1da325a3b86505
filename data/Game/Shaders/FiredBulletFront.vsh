vs.1.1
; Tracers, the sprite: a camera-facing square across the path, set back from the projectile by the rest of its
; place along the streak (the place from 0, the tail, to 1, the head; the set-back at most its size); faded with
; the camera distance as the streak.
; Inputs: v0 (corner x, corner y, the tracer's register offset from c8).
; Constants: c0-c3 transposed view x projection; c4 the camera; c5 (0, 1, 0, 0); tracer i: c(8 + 3i) (position,
; length flown), c(9 + 3i) (direction, size across the streak), c(10 + 3i) (size, place along the streak, fade
; start, fade end distance).

mov a0.x, v0.z
mov r1, c[a0.x + 8]
mov r2, c[a0.x + 9]
mov r3, c[a0.x + 10]
mov r10, c5
add r9.x, r10.y, r10.y
rcp r9.y, r9.x                      ; 0.5

; the sprite's centre
min r0.x, r1.w, r3.x
add r0.y, r10.y, -r3.y
mul r0.x, r0.x, r0.y
mad r4.xyz, r2, -r0.x, r1

; the corner on the screen's right and up
mul r7.xy, v0, r3.x
mul r7.xy, r7, r9.y
mov r6, c0
dp3 r6.w, r6, r6
rsq r6.w, r6.w
mul r6.xyz, r6, r6.w
mad r4.xyz, r6, r7.x, r4
mov r6, c1
dp3 r6.w, r6, r6
rsq r6.w, r6.w
mul r6.xyz, r6, r6.w
mad r4.xyz, r6, r7.y, r4
mov r4.w, r10.y
m4x4 oPos, r4, c0

; full nearer than the fade start, gone from the fade end on
add r5.xyz, r1, -c4
dp3 r5.w, r5, r5
rsq r5.w, r5.w
rcp r5.w, r5.w
add r7.y, r3.w, -r5.w
add r7.z, r3.w, -r3.z
rcp r7.z, r7.z
mul r7.y, r7.y, r7.z
min r7.y, r7.y, r10.y
max r7.y, r7.y, r10.x
mov oD0.xyz, r10.y
mov oD0.w, r7.y
mad oT0.xy, v0, r9.y, r9.y
