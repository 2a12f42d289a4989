# The translucent layer of the snow stages: the ice parts show the scene behind them, bent by
# their surface, tinted cold and with bright rims. The program sets both matrices for every mesh
# it draws and binds g_Texture to the opaque scene it has just drawn.
parameter matrix g_mWorldViewProjection
parameter matrix g_mWorldView
parameter texture g_Texture

technique RenderScene
pass P0
vertex {{
  out vec4 vScreen;
  out vec3 vNormal;
  void main() {
    vec4 clip = g_mWorldViewProjection * vec4(aPosition.xyz, 1.0);
    vScreen = clip;
    vNormal = (g_mWorldView * vec4(aNormal, 0.0)).xyz;
    gl_Position = ToDeviceClip(clip);
  }
}}
fragment {{
  in vec4 vScreen;
  in vec3 vNormal;
  void main() {
    vec3 n = normalize(vNormal);
    // Where this pixel lies on the scene picture (v runs downwards), nudged by the surface.
    vec2 uv = vScreen.xy / vScreen.w * vec2(0.5, -0.5) + 0.5;
    uv = clamp(uv + n.xy * 0.04, 0.001, 0.999);
    vec3 scene = texture(g_Texture, uv).rgb;
    float rim = 1.0 - abs(n.z);
    fragColor = vec4(scene * vec3(0.80, 0.92, 1.05) + rim * 0.35, 0.85);
  }
}}
