// Shell-level operations of the decision-diagram package: dynamic reordering actions and the
// package parameters held in the library's options.

#include "core/cinit/brannoc_env.h"
#include "core/dd/dd_pkg.h"
#include "core/dd/dd_private.h"
#include "core/opt/opt.h"
#include "core/opt/opts_handler.h"
#include "core/utils/fatal_reports.h"
#include "core/utils/stream_mgr.h"
#include "quarl/st.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// Options whose names begin with this text are package parameters; the rest of the name is looked
// up in the parameters table.
const char* const PARAMETER_PREFIX = "BDD.";
const int FORCED_REORDERING_MIN_SIZE = 10;

struct ActionName {
    int action;
    const char* name;
};

// Both directions of the action-name conversion read this table, so a row added here serves them
// together.
const ActionName action_names[] = {
    {DD_DYN_ORDERING_DISABLE, "disable_dyn_var_order"},
    {DD_DYN_ORDERING_ENABLE, "enable_dyn_var_order"},
    {DD_DYN_ORDERING_FORCE, "force_dyn_var_order"},
};

StreamMgr_ptr stream_manager(BrannocEnv_ptr env) {
    return (StreamMgr_ptr)BrannocEnv_get_value(env, ENV_STREAM_MANAGER);
}

// A whole base-10 integer; refused when negative and the parameter is unsigned.
bool parse_integer(const char* text, bool is_unsigned, long* value) {
    // On empty text strtol consumes nothing and leaves end on the terminator, which the final test
    // would take for a valid 0, so empty text is refused up front.
    if (text == nullptr || text[0] == '\0') {
        return false;
    }
    char* end = nullptr;
    // strtol tells an out-of-range number through errno and never clears it, so an older error
    // would spoil the test below.
    errno = 0;
    *value = std::strtol(text, &end, 10);
    // The whole text has to be consumed: "12" passes, "12x" stops at the x and fails, and "-3"
    // passes only when is_unsigned is false. By then *value has been written even if the result is
    // false.
    return errno == 0 && *end == '\0' && (!is_unsigned || *value >= 0);
}

// Follows the same steps as parse_integer, with strtod: "2e1" gives 20, "2e1x" is refused, and a
// number too large for a double is refused through errno. Negative numbers pass.
bool parse_real(const char* text, double* value) {
    if (text == nullptr || text[0] == '\0') {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    *value = std::strtod(text, &end);
    return errno == 0 && *end == '\0';
}

// 1 for "yes", 0 for "no", -1 otherwise.
int parse_yes_no(const char* text) {
    // The match is exact, so "Yes" and "1" give -1, as null does.
    if (text != nullptr && std::strcmp(text, "yes") == 0) {
        return 1;
    }
    if (text != nullptr && std::strcmp(text, "no") == 0) {
        return 0;
    }
    return -1;
}

// Selects how a value's text is parsed and which type a warning names. UnsignedInteger and
// NonNegativeInteger refuse negative numbers alike and differ only in the type text printed.
enum class ParameterKind { UnsignedInteger, Integer, NonNegativeInteger, Real, YesNo };

// The parameters and what each does with its value.
enum class Parameter {
    MaxCacheHard,
    MinHit,
    GarbageCollection,
    LooseUpTo,
    SiftMaxVar,
    SiftMaxSwap,
    MaxGrowth,
    BddReordering,
    BddMethod,
    ZddReordering,
    ZddMethod,
    ZddRealign,
    BddRealign,
    CountDead,
    Groupcheck,
    Recomb,
    Symmviolation,
    Arcviolation,
    PopulationSize,
    NumberXovers,
};

// Ties an option name, without its prefix, to the setting it changes and the form its value must
// have.
struct ParameterRecord {
    const char* name;
    Parameter parameter;
    ParameterKind kind;
};

// Names are matched exactly, case and spaces included. A row's kind has to agree with the
// parameter's case in apply_parameter: MaxGrowth reads the real number, the YesNo rows read the
// flag and the others read the integer.
const ParameterRecord parameters[] = {
    {"Hard limit for cache size", Parameter::MaxCacheHard, ParameterKind::UnsignedInteger},
    {"Cache hit threshold for resizing", Parameter::MinHit, ParameterKind::UnsignedInteger},
    {"Garbage collection enabled", Parameter::GarbageCollection, ParameterKind::YesNo},
    {"Limit for fast unique table growth", Parameter::LooseUpTo, ParameterKind::UnsignedInteger},
    {"Maximum number of variables sifted per reordering", Parameter::SiftMaxVar,
     ParameterKind::UnsignedInteger},
    {"Maximum number of variable swaps per reordering", Parameter::SiftMaxSwap,
     ParameterKind::UnsignedInteger},
    {"Maximum growth while sifting a variable", Parameter::MaxGrowth, ParameterKind::Real},
    {"Dynamic reordering of BDDs enabled", Parameter::BddReordering, ParameterKind::YesNo},
    {"Default BDD reordering method", Parameter::BddMethod, ParameterKind::NonNegativeInteger},
    {"Dynamic reordering of ZDDs enabled", Parameter::ZddReordering, ParameterKind::YesNo},
    {"Default ZDD reordering method", Parameter::ZddMethod, ParameterKind::Integer},
    {"Realignment of ZDDs to BDDs enabled", Parameter::ZddRealign, ParameterKind::YesNo},
    {"Realignment of BDDs to ZDDs enabled", Parameter::BddRealign, ParameterKind::YesNo},
    {"Dead nodes counted in triggering reordering", Parameter::CountDead, ParameterKind::YesNo},
    {"Group checking criterion", Parameter::Groupcheck, ParameterKind::Integer},
    {"Recombination threshold", Parameter::Recomb, ParameterKind::Integer},
    {"Symmetry violation threshold", Parameter::Symmviolation, ParameterKind::Integer},
    {"Arc violation threshold", Parameter::Arcviolation, ParameterKind::Integer},
    {"GA population size", Parameter::PopulationSize, ParameterKind::Integer},
    {"Number of crossovers for GA", Parameter::NumberXovers, ParameterKind::Integer},
};

// Supplies the type named in set_parameter's warning. The switch covers every kind, so the report
// after it is reached only by a value outside the enumeration.
const char* expected_type(ParameterKind kind) {
    switch (kind) {
    case ParameterKind::UnsignedInteger:
        return "unsigned integer";
    case ParameterKind::Integer:
    case ParameterKind::NonNegativeInteger:
        return "integer";
    case ParameterKind::Real:
        return "real";
    case ParameterKind::YesNo:
        return "(yes,no)";
    }
    error_unreachable_code();
}

// The reordering methods seen so far in one pass over the parameters.
struct ParameterPass {
    DecisionDiagramManager* dd;
    // Stays 0, the method named "same", until a method parameter is met in this pass.
    int bdd_method = 0;
    int zdd_method = 0;
};

// Exactly one of the two functions is called, so a "no" actively turns the feature off and does
// not just leave it as it was.
void set_switch(DecisionDiagramManager* dd, bool on, void (*enable)(DecisionDiagramManager*),
                void (*disable)(DecisionDiagramManager*)) {
    if (on) {
        enable(dd);
    } else {
        disable(dd);
    }
}

// Only the argument that fits the parameter's kind carries the parsed value; the others hold the
// defaults from set_parameter. Values must already have been validated there, as nothing is
// checked again here.
void apply_parameter(ParameterPass* pass, Parameter parameter, long integer, double real,
                     bool yes) {
    DecisionDiagramManager* dd = pass->dd;
    // Receives the current method from the status calls, of which only the return value is used.
    int method;
    switch (parameter) {
    case Parameter::MaxCacheHard:
        Quarl_SetMaxCacheHard(dd, (unsigned int)integer);
        break;
    case Parameter::MinHit:
        Quarl_SetMinHit(dd, (unsigned int)integer);
        break;
    case Parameter::GarbageCollection:
        set_switch(dd, yes, Quarl_EnableGarbageCollection, Quarl_DisableGarbageCollection);
        break;
    case Parameter::LooseUpTo:
        Quarl_SetLooseUpTo(dd, (unsigned int)integer);
        break;
    case Parameter::SiftMaxVar:
        Quarl_SetSiftMaxVar(dd, (int)integer);
        break;
    case Parameter::SiftMaxSwap:
        Quarl_SetSiftMaxSwap(dd, (int)integer);
        break;
    case Parameter::MaxGrowth:
        Quarl_SetMaxGrowth(dd, real);
        break;
    case Parameter::BddReordering:
        // Uses the method recorded so far in this pass. The method parameter may still follow, and
        // its case then enables reordering again. Starting from off, "yes" and then 4 enables with
        // 0 and again with 4, while 4 and then "yes" records 4 and enables once with it.
        if (yes) {
            Quarl_AutodynEnable(dd, pass->bdd_method);
        } else {
            Quarl_AutodynDisable(dd);
        }
        break;
    case Parameter::BddMethod:
        // Recorded for a reordering parameter that may come later in the pass. If reordering is
        // already on, it is enabled again so that the new method takes effect; if it is off, it
        // stays off.
        pass->bdd_method = (int)integer;
        if (Quarl_ReorderingStatus(dd, &method)) {
            Quarl_AutodynEnable(dd, pass->bdd_method);
        }
        break;
    case Parameter::ZddReordering:
        // The ZDD pair works as the BDD pair does, with a recorded method and a status of its own,
        // so neither affects the other.
        if (yes) {
            Quarl_AutodynEnableZdd(dd, pass->zdd_method);
        } else {
            Quarl_AutodynDisableZdd(dd);
        }
        break;
    case Parameter::ZddMethod:
        pass->zdd_method = (int)integer;
        if (Quarl_ReorderingStatusZdd(dd, &method)) {
            Quarl_AutodynEnableZdd(dd, pass->zdd_method);
        }
        break;
    case Parameter::ZddRealign:
        set_switch(dd, yes, Quarl_zddRealignEnable, Quarl_zddRealignDisable);
        break;
    case Parameter::BddRealign:
        set_switch(dd, yes, Quarl_bddRealignEnable, Quarl_bddRealignDisable);
        break;
    case Parameter::CountDead:
        set_switch(dd, yes, Quarl_TurnOnCountDead, Quarl_TurnOffCountDead);
        break;
    case Parameter::Groupcheck:
        Quarl_SetGroupcheck(dd, (int)integer);
        break;
    case Parameter::Recomb:
        Quarl_SetRecomb(dd, (int)integer);
        break;
    case Parameter::Symmviolation:
        Quarl_SetSymmviolation(dd, (int)integer);
        break;
    case Parameter::Arcviolation:
        Quarl_SetArcviolation(dd, (int)integer);
        break;
    case Parameter::PopulationSize:
        Quarl_SetPopulationSize(dd, (int)integer);
        break;
    case Parameter::NumberXovers:
        Quarl_SetNumberXovers(dd, (int)integer);
        break;
    }
}

// Applies one parameter, or warns about its name or value.
void set_parameter(BrannocEnv_ptr env, ParameterPass* pass, const char* name, const char* value) {
    StreamMgr_ptr streams = stream_manager(env);
    for (const ParameterRecord& record : parameters) {
        // The matching row ends the function from inside the loop, so the code after the loop runs
        // only for a name that has no row.
        if (std::strcmp(record.name, name) != 0) {
            continue;
        }
        long integer = 0;
        double real = 0.0;
        // Stands for "not parsed"; only 0 and 1 make a yes/no value valid.
        int yes = -1;
        bool valid = false;
        switch (record.kind) {
        case ParameterKind::UnsignedInteger:
        case ParameterKind::NonNegativeInteger:
            valid = parse_integer(value, true, &integer);
            break;
        case ParameterKind::Integer:
            valid = parse_integer(value, false, &integer);
            break;
        case ParameterKind::Real:
            valid = parse_real(value, &real);
            break;
        case ParameterKind::YesNo:
            yes = parse_yes_no(value);
            valid = yes >= 0;
            break;
        }
        // A bad value costs a warning only: the setting is left alone and the pass goes on with
        // the next parameter. With "many" for "GA population size", the second line printed is
        // "Illegal type detected. integer expected".
        if (!valid) {
            StreamMgr_print_output(streams, "Warning: In parameter \"%s\"\n", name);
            StreamMgr_print_output(streams, "Illegal type detected. %s expected\n",
                                   expected_type(record.kind));
            return;
        }
        apply_parameter(pass, record.parameter, integer, real, yes == 1);
        return;
    }
    StreamMgr_print_output(streams, "Warning: Parameter %s not recognized.", name);
    StreamMgr_print_output(streams, " Ignored.\n");
}

// Applies the options named "BDD.<parameter>"; 1 when done.
int dd_set_parameters(BrannocEnv_ptr env, DDMgr_ptr dd) {
    auto opts = (OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER);
    size_t prefix_length = std::strlen(PARAMETER_PREFIX);
    // Keys are hashed and compared as addresses, not as text. That is enough here because the
    // table is only filled and walked, never searched by name.
    st_table* table = st_init_table(st_ptrcmp, st_ptrhash);
    Opts_Gen_init(opts);
    char* name;
    char* value;
    while (Opts_Gen_next(opts, &name, &value)) {
        if (std::strncmp(name, PARAMETER_PREFIX, prefix_length) == 0) {
            // The key points into the option's name just past the four characters of the prefix,
            // so "BDD.GA population size" is stored as "GA population size". Nothing is copied, so
            // the strings must stay alive until the table has been walked.
            st_insert(table, name + prefix_length, value);
        }
    }
    // The walk over the options is closed before any parameter is applied, so no setting changes
    // while it is open.
    Opts_Gen_deinit(opts);
    // One object serves the whole walk, because the method cases leave a value in it for the
    // reordering cases.
    ParameterPass pass;
    pass.dd = DDMgr_get_dd_manager(dd);
    StTableIterator* gen = st_init_gen(table);
    void* key;
    void* entry;
    // Entries come in the table's order, not in that of the options, so no parameter may rely on
    // being applied before another.
    while (st_gen(gen, &key, &entry) != 0) {
        set_parameter(env, &pass, (const char*)key, (const char*)entry);
    }
    st_free_gen(gen);
    // Frees the table alone; the keys and values are borrowed strings.
    st_free_table(table);
    return 1;
}

} // namespace

// The match is exact and case-sensitive. The text goes straight to strcmp, so it must not be null.
int Dd_action_str_to_enum(const char* text) {
    for (const ActionName& entry : action_names) {
        if (std::strcmp(entry.name, text) == 0) {
            return entry.action;
        }
    }
    return -1;
}

const char* Dd_action_enum_to_str(int action) {
    for (const ActionName& entry : action_names) {
        if (entry.action == action) {
            return entry.name;
        }
    }
    return nullptr;
}

// The manager and the options both hold the state of dynamic reordering, so enabling and disabling
// update the two together, while forcing leaves the options as they are. For enabling and forcing,
// the method must be one that DynOrderTypeConvertToString knows; disabling ignores it. An action
// outside the enumeration is fatal.
int Dd_dynamic_var_ordering(BrannocEnv_ptr env, DDMgr_ptr dd, int method, int action) {
    auto opts = (OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER);
    StreamMgr_ptr streams = stream_manager(env);
    switch (action) {
    case DD_DYN_ORDERING_ENABLE:
        dd_autodyn_enable(dd, method);
        set_reorder_method(opts, method);
        set_dynamic_reorder(opts);
        StreamMgr_print_output(streams, "Dynamic variable ordering is enabled ");
        StreamMgr_print_output(streams, "with method \"%s\".\n",
                               DynOrderTypeConvertToString(method));
        break;
    case DD_DYN_ORDERING_FORCE:
        // The message is issued before the work starts; for method 4 it ends in "with method
        // sift....".
        StreamMgr_print_output(streams, "Dynamic variable ordering forced ");
        StreamMgr_print_output(streams, "with method %s....\n",
                               DynOrderTypeConvertToString(method));
        dd_reorder(dd, method, FORCED_REORDERING_MIN_SIZE);
        break;
    case DD_DYN_ORDERING_DISABLE:
        // The manager's state decides here, not the options. When it has no ordering method, only
        // the message is printed and the options are not touched.
        if (dd_get_ordering_method(dd) == REORDER_NONE) {
            StreamMgr_print_output(streams, "Dynamic variable ordering is already disabled.\n");
        } else {
            StreamMgr_print_output(streams, "Dynamic variable ordering is disabled.\n");
            dd_autodyn_disable(dd);
            unset_dynamic_reorder(opts);
        }
        break;
    default:
        error_unreachable_code();
    }
    return 0;
}

// Statistics come after the parameters have been applied, so they reflect the new settings. A
// parameter refused with a warning does not change the result, which is still 0.
int Dd_set_bdd_parameters(BrannocEnv_ptr env, DDMgr_ptr dd, bool show_after) {
    if (dd_set_parameters(env, dd) == 0) {
        StreamMgr_print_error(stream_manager(env),
                              "Something went wrong creating the quarl bdd parameters table\n");
        return 1;
    }
    if (show_after) {
        dd_print_stats(env, dd, StreamMgr_get_output_stream(stream_manager(env)));
    }
    return 0;
}
