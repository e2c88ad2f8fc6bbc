// The generic BE manager.

#include "core/be/be.h"

#include "quarl/mm.h"

// The manager keeps the pointers it is given and takes no ownership of the environment or the
// specific manager, so whoever creates the latter has to release it separately.
Be_Manager_ptr Be_Manager_Create(BrannocEnv_ptr environment, void* specManager,
                                 Be_Spec2Be_fun spec2be, Be_Be2Spec_fun be2spec) {
    Be_Manager_ptr mgr = (Be_Manager_ptr)MMalloc(sizeof(struct Be_Manager_TAG));
    mgr->environment = environment;
    mgr->specManager = specManager;
    mgr->data = nullptr;
    mgr->spec2be = spec2be;
    mgr->be2spec = be2spec;
    return mgr;
}

void Be_Manager_Delete(Be_Manager_ptr mgr) {
    MMfree(mgr);
}

BrannocEnv_ptr Be_Manager_GetEnvironment(Be_Manager_ptr mgr) {
    return mgr->environment;
}

void* Be_Manager_GetSpecManager(Be_Manager_ptr mgr) {
    return mgr->specManager;
}

void* Be_Manager_GetData(Be_Manager_ptr mgr) {
    return mgr->data;
}

void Be_Manager_SetData(Be_Manager_ptr mgr, void* data) {
    mgr->data = data;
}

// The manager itself is passed along, so a converter can reach the specific manager or the client
// data.
be_ptr Be_Manager_Spec2Be(Be_Manager_ptr mgr, void* specFormula) {
    return mgr->spec2be(mgr, specFormula);
}

void* Be_Manager_Be2Spec(Be_Manager_ptr mgr, be_ptr formula) {
    return mgr->be2spec(mgr, formula);
}

// Nothing to set up: all state lives in the individual managers.
void Be_Init(void) {}

void Be_Quit(void) {}
