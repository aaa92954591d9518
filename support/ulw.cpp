/*
 * An empty loader and a constant false, with no state between them.
 */
#include "support/ulw.h"

void LoadLayeredWindowFunctions() {}

bool LayeredWindowAvailable() { return false; }
