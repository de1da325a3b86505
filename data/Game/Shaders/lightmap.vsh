vs.1.1
; Level geometry under the lightmap pixel shaders.
; Inputs: v0 position, v7 base coordinates, v8 lightmap coordinates.
; Constants: c0-c3 transposed world x view x projection, c5 (512, 16, 0, 255.01),
; c6 (fog end, 1 / (fog end - fog start), 0, 1).
m4x4 r0, v0, c0
mov oPos, r0
mov oT0.xy, v7
mov oT1.xy, v8
mul oT2.xy, v7, c5.y        ; the detail texture repeats 16 times over the base
mov oD0, c6.w
add r1.x, c6.x, -r0.w       ; fog factor (end - depth) / (end - start)
mul oFog.x, r1.x, c6.y
