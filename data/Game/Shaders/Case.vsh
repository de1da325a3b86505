vs.1.1
; Cartridge cases: each case thrown from where it left the weapon, falling, turning through the atlas frames.
; Inputs: v0 where the case left the weapon, v3 its velocity then, v7 the corner, v8.x its birth time.
; Constants: c0-c3 transposed view x projection; c4 (now, the emitter's start, 1 / lifespan, 0); c5 the camera;
; c6 (0, 1, 0, 0); c7 (size, half the gravity, 0, 0); c8 (1 / animation time, frames, 1 / rows, 1 / columns).

mov r11, c4
mov r10, c6
mov r9, c8
add r0.x, r11.x, -v8.x              ; age
sge r1.x, v8.x, r11.y               ; a case of this emitter, not of the slot's earlier use
mul r0.y, r0.x, r11.z
sge r1.y, r10.y, r0.y               ; within the lifespan
sge r1.z, r0.x, r10.x
mul r1.x, r1.x, r1.y
mul r1.x, r1.x, r1.z

; thrown and falling
mul r2.xyz, v3, r0.x
mul r0.z, r0.x, r0.x
mul r0.z, r0.z, c7.y
add r2.y, r2.y, -r0.z
add r2.xyz, r2, v0

; the corner on the screen's left and up, 0 while not alive: the corners run the other way round from the other
; families' quads, and the mirrored axis keeps the quad facing the camera
mul r3.x, c7.x, r1.x
mov r7, c0
dp3 r7.w, r7, r7
rsq r7.w, r7.w
mul r7.xyz, r7, r7.w
mul r4.xy, v7, r3.x
mad r2.xyz, r7, -r4.x, r2
mov r7, c1
dp3 r7.w, r7, r7
rsq r7.w, r7.w
mul r7.xyz, r7, r7.w
mad r2.xyz, r7, r4.y, r2
mov r2.w, r10.y
m4x4 oPos, r2, c0

; the atlas frame: frames go by at one per animation time, in rows of columns, round and round
mul r5.x, r9.z, r9.w                ; 1 / frames
mul r5.y, r0.x, r9.x
mul r5.y, r5.y, r5.x
expp r6.y, r5.y
mul r5.z, r6.y, r9.y                ; the frame with its fraction
expp r6.y, r5.z
add r5.z, r5.z, -r6.y               ; the frame
add r8.x, r10.y, r10.y
rcp r8.x, r8.x                      ; 0.5
add r5.z, r5.z, r8.x                ; the middle of the frame
mul r5.w, r5.z, r9.w                ; frame / columns
expp r6.y, r5.w
add r6.x, r5.w, -r6.y               ; the row
mul r6.y, r6.y, r9.y
mul r6.y, r6.y, r9.z                ; the fraction times the columns
expp r6.z, r6.y
add r6.y, r6.y, -r6.z               ; the column
mad r4.x, v7.x, r8.x, r8.x
mad r4.y, -v7.y, r8.x, r8.x
add r4.x, r4.x, r6.y
add r4.y, r4.y, r6.x
mul oT0.x, r4.x, r9.w
mul oT0.y, r4.y, r9.z
mov oD0, r1.x
