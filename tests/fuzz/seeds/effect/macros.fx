parameter matrix g_m
technique T
pass P
vertex {{
#define SCALE 0.5
#define TWICE(x) (2.0 * (x))
#define QUAD(x) TWICE(TWICE(x))
#define NAME(a, b) a##b
#define LONG_MACRO(a) \
  vec4(a, a, \
       a, 1.0)
#ifdef GL_ES
#define TINT vec4(1.0)
#elif 1
#define TINT vec4(0.5)
#else
#define TINT vec4(0.25)
#endif
#undef SCALE
#define SCALE 0.25
/* #define HIDDEN in a comment */
void main() { vec4 NAME(po, s) = TINT * QUAD(SCALE) * LONG_MACRO(SCALE); gl_Position = ToDeviceClip(g_m * pos); }
}}
fragment {{
#define F(a, b) (a + b)
#define G(a) F(a, F(a, a))
void main() { fragColor = vec4(G(G(0.1))); }
}}
