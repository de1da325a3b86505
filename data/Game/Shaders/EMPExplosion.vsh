vs.1.1
; EMP blast: beams of lightning shot out from the middle of a sphere, born one after another over the emitter's
; life, each living the beam lifespan while the sphere expands, jagged by seeds that change with every new beam.
; Inputs: v0 (b0, b1, b2) the beam's seeds, v3 (p0, p1, p2) the point's seeds, v7 the corner (y 1 at the segment's
; first point, -1 at its next), v8 (point k, p3), v9 (beam, slot), v10 and v11.x the seeds of point k - 1.
; Constants: c0-c3 transposed view x projection; c4 the camera; c5 (0, 1, 0, 0); c6 (0, 0, 1, 0.99);
; c7 (sphere radius, beam cylinder radius, 1 / segments, the batch's first slot); c8 (size at the start, at the
; end, size variation, beams); c9 (birth spacing, period of a beam's births, 1 / period, 1 / beam lifespan);
; c10 (beam lifespan, emitter lifespan, 40, 0.025); c11 (1 / sqrt 3, 0.25, expansion speed, opacity); c12-c51
; random values from -1 to 0; blast j of the batch: c(52 + j) (middle of the sphere, age).

add r0.x, v9.y, -c7.w
add r0.x, r0.x, c11.y               ; a quarter up, so rounding down lands on the slot
mov a0.x, r0.x
mov r1, c[a0.x + 52]
mov r11, c9
mov r10, c10

; the age of the beam's latest birth, and whether that beam lives
mul r0.x, v9.x, r11.x               ; first birth
add r0.y, r1.w, -r0.x
mul r0.z, r0.y, r11.z
expp r2.y, r0.z
add r0.w, r0.z, -r2.y               ; how many times the beam was born before
mul r0.z, r2.y, r11.y               ; age
add r2.x, r1.w, -r0.z               ; birth, from the blast's start
sge r3.x, r0.y, c5.x
sge r3.y, r10.x, r0.z
sge r3.z, r10.y, r2.x
mul r3.x, r3.x, r3.y
mul r3.x, r3.x, r3.z
slt r3.y, v9.x, c8.w                ; one of the beams asked for
mul r3.x, r3.x, r3.y
mul r2.z, r0.z, r11.w               ; fraction of the beam's life

; the point's place along the beam: its share of the segments, hidden past the last one
mul r4.x, v8.x, c7.z
add r4.y, c5.y, r10.w
sge r4.y, r4.y, r4.x
mul r3.x, r3.x, r4.y
min r4.x, r4.x, c5.y

; the beam's direction from its seeds, its length growing with the sphere
mov r9, c5
add r5.xyz, v0, v0
add r5.xyz, r5, -r9.y
dp3 r5.w, r5, r5
rsq r5.w, r5.w
mul r5.xyz, r5, r5.w
mul r6.x, r0.z, c11.z
min r6.x, r6.x, c7.x
mul r6.x, r6.x, r4.x

; jagged: the point's seeds and a random value that changes with every birth of the beam
mad r7.x, r0.w, r10.w, v8.y
expp r7.y, r7.x
mul r7.y, r7.y, r10.z               ; 0 to 40, rounded down into the table's 40 registers
mov a0.x, r7.y
mov r8, c[a0.x + 12]
add r7.xyz, v3, v3
add r7.xyz, r7, -r9.y
add r7.xyz, r7, r8
mul r7.xyz, r7, c11.x
mul r7.xyz, r7, c7.y
add r8.x, r9.y, -r4.x
mul r8.x, r8.x, r4.x
add r8.x, r8.x, r8.x
mul r7.xyz, r7, r8.x                ; none at the ends of the beam
mad r6.xyz, r5, r6.x, r7
add r6.xyz, r6, r1

; across the beam, facing the camera
mov r8, c4
add r8.xyz, r8, -r6
mul r7.xyz, r5.yzxw, r8.zxyw
mad r7.xyz, -r5.zxyw, r8.yzxw, r7
dp3 r7.w, r7, r7
rsq r7.w, r7.w
mul r7.xyz, r7, r7.w
mov r8, c8
add r4.z, r8.y, -r8.x
mad r4.z, r4.z, r2.z, r8.x
mad r4.z, r8.z, v3.x, r4.z
mul r4.z, r4.z, r3.x
mul r4.z, r4.z, v7.x
mad r6.xyz, r7, r4.z, r6
mov r6.w, r9.y
m4x4 oPos, r6, c0

; blue-white, fading over the beam's life
add r2.w, r9.y, -r2.z
max r2.w, r2.w, r9.x
mul r2.w, r2.w, c11.w
mul oD0.w, r2.w, r3.x
mov oD0.xyz, r9.yyy
mov r8, c11
add r8.y, r8.y, r8.y
mad oT0.xy, v7, r8.y, r8.y
