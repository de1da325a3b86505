vs.1.1
; Detail objects from prebuilt cells: every vertex is placed in world space and carries its lit, tinted colour.
; Inputs: v0 world position, v3 the colour (red, green, blue), v7 coordinates.
; Constants: c0-c3 transposed view x projection, c4 (1, 10, 0, 255.01).
mov r0.xyz, v0
mov r0.w, c4.x
m4x4 oPos, r0, c0
mov oD0.xyz, v3
mov oD0.w, c4.x
mov oT0.xy, v7
