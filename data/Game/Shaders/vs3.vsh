vs.1.1
; Skinned model, 3 bone(s) per vertex.
; Inputs: v0 position, v1 blend weights 0-2, v2 bone offsets packed as a colour (x = byte 2, y = byte 1,
; z = byte 0, w = byte 3; each byte is 3 x the bone's place in the sub-mesh's set), v3 normal, v7 coordinates.
; Constants: c0-c3 transposed world x view x projection, c4 (1, 10, 0, 255.01), c5 specular light direction,
; c6 view direction, c7 (fog end, 1 / (fog end - fog start), u offset, v offset), c9 (specular strength, power),
; c10-c15 light colours (+x, -x, +y, -y, +z, -z), c16-c21 their directions, c22 + 3k the first three columns
; of bone k's matrix. All directions are in object space.

mul r11, v2.zyxw, c4.w              ; the packed bytes back to register offsets
add r10.w, v1.x, v1.y
add r10.w, c4.x, -r10.w              ; last weight = 1 - the others

; bone 0
mov a0.x, r11.x
dp4 r0.x, v0, c[a0.x + 22]
dp4 r0.y, v0, c[a0.x + 23]
dp4 r0.z, v0, c[a0.x + 24]
dp3 r1.x, v3, c[a0.x + 22]
dp3 r1.y, v3, c[a0.x + 23]
dp3 r1.z, v3, c[a0.x + 24]
mul r2.xyz, r0.xyz, v1.x
mul r3.xyz, r1.xyz, v1.x

; bone 1
mov a0.x, r11.y
dp4 r0.x, v0, c[a0.x + 22]
dp4 r0.y, v0, c[a0.x + 23]
dp4 r0.z, v0, c[a0.x + 24]
dp3 r1.x, v3, c[a0.x + 22]
dp3 r1.y, v3, c[a0.x + 23]
dp3 r1.z, v3, c[a0.x + 24]
mad r2.xyz, r0.xyz, v1.y, r2.xyz
mad r3.xyz, r1.xyz, v1.y, r3.xyz

; bone 2
mov a0.x, r11.z
dp4 r0.x, v0, c[a0.x + 22]
dp4 r0.y, v0, c[a0.x + 23]
dp4 r0.z, v0, c[a0.x + 24]
dp3 r1.x, v3, c[a0.x + 22]
dp3 r1.y, v3, c[a0.x + 23]
dp3 r1.z, v3, c[a0.x + 24]
mad r2.xyz, r0.xyz, r10.w, r2.xyz
mad r3.xyz, r1.xyz, r10.w, r3.xyz

; position
mov r2.w, c4.x
m4x4 oPos, r2, c0

; the normal, renormalised after blending
dp3 r3.w, r3.xyz, r3.xyz
rsq r3.w, r3.w
mul r3.xyz, r3.xyz, r3.w

; six directional lights
dp3 r4.x, r3, c16
dp3 r4.y, r3, c17
dp3 r4.z, r3, c18
dp3 r4.w, r3, c19
max r4, r4, c4.z
dp3 r5.x, r3, c20
dp3 r5.y, r3, c21
max r5.xy, r5.xy, c4.z
mul r6, r4.x, c10
mad r6, r4.y, c11, r6
mad r6, r4.z, c12, r6
mad r6, r4.w, c13, r6
mad r6, r5.x, c14, r6
mad oD0.xyz, r5.y, c15, r6
mov oD0.w, c4.x

; specular from the half vector of the light and the view
add r7.xyz, -c5, -c6
dp3 r7.w, r7, r7
rsq r7.w, r7.w
mul r7.xyz, r7, r7.w
dp3 r8.x, r3, -c5
dp3 r8.y, r3, r7
mov r8.w, c9.y
lit r9, r8
mul oD1.xyz, r9.z, c9.x
mov oD1.w, c4.x

; coordinates with their scroll, fog from the depth
add oT0.xy, v7, c7.zw
dp4 r0.w, r2, c3
add r0.w, c7.x, -r0.w
mul oFog.x, r0.w, c7.y
