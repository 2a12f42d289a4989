// The caution banner.
#include "stage/caution.h"

CCaution::CCaution() {}
CCaution::~CCaution() = default;
int CCaution::Draw() { return 1; }
