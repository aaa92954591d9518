#include "shell/makechaptermenu.h"

// No tselector is built into the program yet: the form runs without one.
tselectorholder MakeChapterMenu() { return nullptr; }

// MakeChapterMenu makes none yet, so no object reaches this.
void tselectorfree::operator()(tselector*) const {}
