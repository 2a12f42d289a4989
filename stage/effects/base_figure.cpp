// The base figure.
#include "stage/effects/base_figure.h"

CHiyoko::CHiyoko() {}
CHiyoko::~CHiyoko() = default;
int CHiyoko::Draw() { return 1; }
