/*
 * Runs one input through the library as a batch job. The entry point writes all but the first byte
 * to a file, creates an environment, sets its streams and options, and hands it to run, which
 * parses, flattens, walks the properties, encodes, builds and verifies. Each step finds what the
 * earlier ones left by looking it up in the environment, so their order is fixed. Of the objects
 * declared here, only input_file lasts from one input to the next.
 */
#include "tests/brannoc/fuzz/brannoc_fuzz_target.h"

#include "core/cinit/brannoc_env.h"
#include "core/cinit/cinit.h"
#include "core/compile/compile_cmd.h"
#include "core/compile/compile_instantiation.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/opt/opt.h"
#include "core/opt/opts_handler.h"
#include "core/parser/parser.h"
#include "core/prop/Prop.h"
#include "core/prop/PropDb.h"
#include "core/set/set.h"
#include "core/utils/error_mgr.h"
#include "core/utils/stream_mgr.h"
#include "tests/support/fuzz_input_file.h"

#include <cstdio>

namespace {

// Models with more variables, bits included, are not built: their BDDs may grow without bound.
constexpr int max_built_variables = 40;

test_support::FuzzInputFile input_file("brannoc_fuzz");

// The cast is unchecked: T has to be the type that is stored under the key.
template <typename T> T value(BrannocEnv_ptr env, const char* key) {
    return (T)BrannocEnv_get_value(env, key);
}

void walk_properties(BrannocEnv_ptr env) {
    auto db = value<PropDb_ptr>(env, ENV_PROP_DB);
    auto hierarchy = value<FlatHierarchy_ptr>(env, ENV_FLAT_HIERARCHY);
    auto table = value<SymbTable_ptr>(env, ENV_SYMB_TABLE);
    for (int i = 0; i < PropDb_get_size(db); ++i) {
        Prop_ptr prop = PropDb_get_prop_at_index(db, i);
        // Only the computation matters here, so the returned set is released at once.
        Set_ReleaseSet(Prop_compute_cone(prop, hierarchy, table));
        Prop_get_expr_core(prop);
    }
}

// A failing step ends the run, as it ends the tool's.
void run(BrannocEnv_ptr env) {
    if (Parser_read_model(env, input_file.path()) != 0 ||
        CompileFlatten_flatten_smv(env, true, false) != 0) {
        return;
    }
    walk_properties(env);
    // The variables are counted between encoding and building, and the chain stops at the first
    // failure: a model counted at 41 is encoded but not built.
    if (Compile_encode_variables(env, nullptr, false) != 0 ||
        SymbTable_get_vars_num(value<SymbTable_ptr>(env, ENV_SYMB_TABLE)) > max_built_variables ||
        Compile_build_model(env, -1) != 0) {
        return;
    }
    PropDb_verify_all(value<PropDb_ptr>(env, ENV_PROP_DB));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An empty input has no option byte to read. An input of one byte gives an empty model file.
    if (size == 0 || !input_file.write(data + 1, size - 1)) {
        return 0;
    }
    BrannocCore_init_data();
    BrannocEnv_ptr env = BrannocEnv_create();
    BrannocCore_init(env, nullptr, 0);
    auto streams = value<StreamMgr_ptr>(env, ENV_STREAM_MANAGER);
    // The stream manager closes them when the environment ends.
    StreamMgr_set_error_stream(streams, std::fopen("/dev/null", "w"));
    StreamMgr_set_output_stream(streams, std::fopen("/dev/null", "w"));
    auto opts = value<OptsHandler_ptr>(env, ENV_OPTS_HANDLER);
    OptsHandler_set_option_value(opts, OPT_BDD_STATIC_ORDER_HEURISTICS, "none");
    (data[0] & 1) != 0 ? set_cone_of_influence(opts) : unset_cone_of_influence(opts);
    auto errors = value<ErrorMgr_ptr>(env, ENV_ERROR_MANAGER);
    ErrorMgr_new_long_jmp(errors);
    try {
        run(env);
        // Reached only when run returns; a BrannocError goes past it to the catch, and both ways
        // meet at the teardown.
        ErrorMgr_cancel_long_jmp(errors);
    } catch (const BrannocError&) {
    }
    BrannocCore_quit(env);
    BrannocEnv_destroy(env);
    return 0;
}
