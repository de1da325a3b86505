vs.1.1
; Images placed in the world (markers). Inputs: v0 position, v7 coordinates.
; Constants: c0-c3 transposed world x view x projection, c4 the colour as (red, blue, green, alpha).
m4x4 oPos, v0, c0
mov oD0, c4.xzyw
mov oT0.xy, v7
