// Layered windows: the system has none, so the lookup always reports them unavailable.
#pragma once

// The start-up lookup; finds nothing.
void LoadLayeredWindowFunctions();
// True when UpdateLayeredWindow was found: never.
bool LayeredWindowAvailable();
