// Gradient noise.
#include "stage/effects/noise.h"

float g_NoiseGradients[514][2];
int g_NoisePerm[514];
int g_NoiseNeedsInit = 1;

double Noise2D(const float*) { return 0.0; }
void Noise2DInit() {}
