// Two-dimensional gradient noise with 256 lattice values, built from the random generator on the
// first call and kept for the whole run: 0 at every lattice point, continuous, about -0.7..0.7.
#pragma once

extern float g_NoiseGradients[514][2];
extern int g_NoisePerm[514];
extern int g_NoiseNeedsInit;

double Noise2D(const float* xy);
void Noise2DInit();
