/*
 * Begins life already Dying with the delay as its count; Vanish sets the flag if mainform exists.
 */
#include "shell/waitfornextdemoflagraiser.h"

#include "shell/mainformstate.h"

twaitfornextdemoflagraiser::twaitfornextdemoflagraiser(std::int32_t delay) {
    State = Dying;
    DieTime = delay;
    DieCount = delay;
}

void twaitfornextdemoflagraiser::Vanish() {
    tsprite::Vanish();
    if (mainform) mainform->WaitForNextDemo = 1;
}
