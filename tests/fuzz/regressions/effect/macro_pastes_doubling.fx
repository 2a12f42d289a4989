parameter matrix g_m
technique T
pass P
vertex {{
#define C(a) a##a
#define D(a) C(a)
void main() { D(D(D(D(D(D(D(D(D(D(D(D(D(D(D(D(D(D(D(D(D(D(D(D(D(D(D(D(D(D(D(D(D(D(D(D(D(D(D(D(x)))))))))))))))))))))))))))))))))))))))); }
}}
fragment {{
void main() { fragColor = vec4(1.0); }
}}
