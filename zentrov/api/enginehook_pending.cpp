// Placeholder until the engine facade for external engines is merged.
#include "zentrov/api/capi.h"

namespace zent {
// Throws whatever the arguments. Environment::init calls it before building any other component,
// so the exception leaves there with the engine pointer still null.
DpllSolver* make_external_engine_hook(Configuration::Dpll*, TermManager*, dpll::ExternalDpllInterface*) {
    throw Environment::error("external SAT engines are not available yet");
}
}
extern "C" {
// Like the five functions below, returns -1 without writing through pointer parameters.
int zent_dpll_callback_notify_assignment(zent_dpll_callback, int) { return -1; }
int zent_dpll_callback_notify_new_level(zent_dpll_callback) { return -1; }
int zent_dpll_callback_notify_backtrack(zent_dpll_callback, int) { return -1; }
int zent_dpll_callback_ask_theory_reason(zent_dpll_callback, int, int**) { return -1; }
int zent_dpll_callback_model_found(zent_dpll_callback, int*, int**) { return -1; }
int zent_dpll_callback_no_conflict_after_bcp(zent_dpll_callback, int*, int**) { return -1; }
}
