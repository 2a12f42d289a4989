// two techniques, the second with two passes
parameter matrix g_mWorld
parameter texture g_Texture
technique Plain
pass P0
vertex {{
  void main() { gl_Position = ToDeviceClip(g_mWorld * vec4(aPosition.xyz, 1.0)); }
}}
fragment {{
  void main() { fragColor = vec4(1.0); }
}}
technique Textured
pass A
vertex {{
  out vec2 vUv;
  void main() { vUv = aTexCoord; gl_Position = ToDeviceClip(aPosition); }
}}
fragment {{
  in vec2 vUv;
  void main() { fragColor = texture(g_Texture, vUv); }
}}
pass B
vertex {{
  void main() { gl_Position = ToDeviceClip(aPosition); }
}}
fragment {{
  void main() { fragColor = vec4(0.0); }
}}
