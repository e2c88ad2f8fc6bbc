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
    OptsHandler_set_option_value(opts, OPT_BDD_STATIC_ORDER_HEURISTICS, "none");
    set_on_failure_script_quits(opts);
    OptsHandler_set_option_value(opts, OPT_VARS_ORDER_TYPE, "inputs_before_bi");
    OptsHandler_set_bool_option_value(opts, OPT_BDD_ENCODE_WORD_BITS,
                                      options().get_bool_option("bdd_encoding_word_bits"));

    environment_ = new EnvironmentImpl(brannoc_environment);

    set_verbose_level(opts, 0);
    unset_enable_sexp2bdd_caching(opts);
}

void Manager::quit() {
    delete environment_;
    BrannocCore_quit(brannoc_environment);
    BrannocEnv_destroy(brannoc_environment);
}

void Manager::reset() {
    BrannocCore_reset(brannoc_environment);
    delete environment_;
    environment_ = new EnvironmentImpl(brannoc_environment);
}

} // namespace brannoc
