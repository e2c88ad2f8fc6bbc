/*
 * Brings the library up, restarts it and shuts it down, keeping the library environment and the
 * API environment built on it in two static pointers. initialize has to run before reset or quit,
 * and the API environment is always deleted before the library beneath it is touched.
 */
#include "expression_api/manager.h"

#include "addons/src/addons/addons.h"
#include "core/cinit/brannoc_env.h"
#include "core/cinit/cinit.h"
#include "core/compile/compile_instantiation.h"
#include "core/opt/opt.h"
#include "core/opt/opts_handler.h"

namespace brannoc {

EnvironmentImpl* Manager::environment_ = nullptr;
BrannocEnv_ptr Manager::brannoc_environment = nullptr;

void Manager::initialize() {
    brannoc_environment = BrannocEnv_create();
    BrannocCore_init_data();
    const BrannocCoreAddon addons[] = {{Addons_Init, Addons_Quit}};
    BrannocCore_init(brannoc_environment, addons, 1);
    CompileFlatten_init_flattener(brannoc_environment);

    OptsHandler_ptr opts =
        (OptsHandler_ptr)BrannocEnv_get_value(brannoc_environment, ENV_OPTS_HANDLER);
    set_bdd_static_order_heuristics(opts, 0); // "none"
    set_on_failure_script_quits(opts);
    set_vars_order_type(opts, 3); // "inputs_before_bi"
    // Read here only, so a change to this option has to be made before initialize; its default is
    // true.
    if (options().get_bool_option("bdd_encoding_word_bits")) {
        set_bdd_encoding_word_bits(opts);
    } else {
        unset_bdd_encoding_word_bits(opts);
    }

    environment_ = new EnvironmentImpl(brannoc_environment);

    set_verbose_level(opts, 0);
    unset_enable_sexp2bdd_caching(opts);
}

void Manager::quit() {
    // Must come first, since the object was built on the environment that the next two calls take
    // down.
    delete environment_;
    BrannocCore_quit(brannoc_environment);
    BrannocEnv_destroy(brannoc_environment);
}

void Manager::reset() {
    // The old environment goes first: its handles and encoders release into the DD manager and
    // encodings that the restart destroys.
    delete environment_;
    // Until the new object exists, environment() answers null.
    environment_ = nullptr;
    BrannocCore_reset(brannoc_environment);
    environment_ = new EnvironmentImpl(brannoc_environment);
}

} // namespace brannoc
