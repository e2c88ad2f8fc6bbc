/*
 * Starts and stops the add-on packages on one environment, each in a fixed order, and resets them
 * by a full stop followed by a new start.
 */
#include "addons/src/addons/addons.h"

#include "addons/src/addons/abstraction/abstraction.h"
#include "addons/src/addons/cegar/cegar.h"
#include "addons/src/addons/hrc/hrc_addon.h"
#include "addons/src/addons/patterns/pattern_pkg.h"
#include "addons/src/addons/qe/qe.h"
#include "addons/src/addons/zentrov/zentrov.h"

void Addons_Init(BrannocEnv_ptr env) {
    Zentrov_init(env);
    HrcAddon_Init(env);
    Qe_init(env);
    Abstraction_init(env);
    Cegar_init(env);
    PatternPkg_init(env);
    TestCmd_init();
}

// Not the reverse of the start order.
void Addons_Quit(BrannocEnv_ptr env) {
    TestCmd_quit();
    HrcAddon_Quit(env);
    Zentrov_quit(env);
    // Cegar's options embed Abstraction's, and Abstraction takes Qe's, so these three stop in
    // reverse of their start.
    Cegar_quit(env);
    Abstraction_quit(env);
    Qe_quit(env);
    PatternPkg_quit(env);
}

void Addons_Reset(BrannocEnv_ptr env) {
    Addons_Quit(env);
    Addons_Init(env);
}

void TestCmd_init(void) {}

void TestCmd_quit(void) {}
