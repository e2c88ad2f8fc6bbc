/*
 * Both hooks ignore their environment and leave all state untouched.
 */
#include "addons/src/addons/hrc/hrc_addon.h"

void HrcAddon_Init(BrannocEnv_ptr env) {
    (void)env;
}

void HrcAddon_Quit(BrannocEnv_ptr env) {
    (void)env;
}
