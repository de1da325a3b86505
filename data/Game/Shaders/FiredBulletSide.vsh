vs.1.1
; Tracers, the streak: back along the flight path from the projectile, as long as it has flown but at most its
; size along the path, across the path as seen from the camera; faded with the camera distance.
; Inputs: v0 (corner x, corner y: -1 at the tail, 1 at the head; the tracer's register offset from c8).
; Constants: c0-c3 transposed view x projection; c4 the camera; c5 (0, 1, 0, 0); tracer i: c(8 + 3i) (position,
; length flown), c(9 + 3i) direction, c(10 + 3i) (size across, size along, fade start, fade end distance).

mov a0.x, v0.z
mov r1, c[a0.x + 8]
mov r2, c[a0.x + 9]
mov r3, c[a0.x + 10]
mov r10, c5
add r9.x, r10.y, r10.y
rcp r9.y, r9.x                      ; 0.5
add r9.z, r10.y, -c7.x              ; a small length for the end-on view

; the point on the path
min r0.x, r1.w, r3.y
mad r0.y, v0.y, r9.y, r9.y          ; 0 at the tail, 1 at the head
add r0.z, r0.y, -r10.y
mul r0.z, r0.z, r0.x
mad r4.xyz, r2, r0.z, r1

; across the path and the view
add r5.xyz, r4, -c4
mul r6.xyz, r2.yzxw, r5.zxyw
mad r6.xyz, -r2.zxyw, r5.yzxw, r6
dp3 r6.w, r6, r6
max r6.w, r6.w, r9.z
rsq r6.w, r6.w
mul r6.xyz, r6, r6.w
mul r7.x, v0.x, r3.x
mul r7.x, r7.x, r9.y
mad r4.xyz, r6, r7.x, r4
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
mad oT0.x, v0.x, r9.y, r9.y
mov oT0.y, r0.y
