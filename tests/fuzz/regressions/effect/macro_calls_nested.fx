parameter matrix g_m
technique T
pass P
vertex {{
#define F(x) x x
void main() { F(F(F(F(F(F(F(F(F(F(F(F(F(F(F(F(F(F(F(F(F(F(F(F(F(F(F(F(F(F(a)))))))))))))))))))))))))))))); }
}}
fragment {{
void main() { fragColor = vec4(1.0); }
}}
