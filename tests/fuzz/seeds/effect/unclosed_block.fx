parameter matrix m
technique T
pass P
vertex {{
