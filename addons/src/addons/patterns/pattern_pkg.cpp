/*
 * Hooks property patterns into the type checker and the command table, compiles them into the
 * property database, and checks which theories an FSM's types need. Initialisation registers the
 * pattern checker and then the command, which needs a flattened model. The command reads the
 * patterns from the flat hierarchy, type checks them, and replaces the environment's property
 * database with one holding the other properties and the fresh compilations. The theory checks
 * stand apart: they compare the type tags of the FSM's symbol table with a mask of allowed flags.
 * Shared state is reached through the environment.
 */
#include "addons/src/addons/patterns/pattern_pkg.h"

#include "addons/src/addons/patterns/patterns.h"

#include "core/cinit/brannoc_env.h"
#include "core/cmd/cmd.h"
#include "core/compile/FlatHierarchy.h"
#include "core/compile/compile_cmd.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/compile/symb_table/SymbType.h"
#include "core/compile/type_checking/TypeChecker.h"
#include "core/fsm/sexp/SexpFsm.h"
#include "core/node/node.h"
#include "core/node/node_walker.h"
#include "core/set/set.h"
#include "core/utils/error_mgr.h"
#include "core/utils/output_stream.h"
#include "core/utils/stream_mgr.h"
#include "quarl/util.h"

#include <cstdio>
#include <vector>

namespace {

// Has to equal the name CheckerPatterns_create gives its walker. If the two differed, the lookup
// in PatternPkg_init would miss a registered checker and register another.
const char* const CHECKER_NAME = "PATTERNS CHECKER";
const char* const COMMAND_NAME = "compile_patterns";

StreamMgr_ptr streams_of(BrannocEnv_ptr env) {
    return (StreamMgr_ptr)BrannocEnv_get_value(env, ENV_STREAM_MANAGER);
}

SymbTable_ptr symb_table(BrannocEnv_ptr env) {
    return (SymbTable_ptr)BrannocEnv_get_value(env, ENV_SYMB_TABLE);
}

void flush(StreamMgr_ptr streams) {
    std::fflush(StreamMgr_get_output_stream(streams));
    std::fflush(StreamMgr_get_error_stream(streams));
}

// Whether every pattern is well typed; the message for each that is not.
bool patterns_well_typed(BrannocEnv_ptr env, const std::vector<node_ptr>& pairs) {
    StreamMgr_ptr streams = streams_of(env);
    TypeChecker_ptr checker = SymbTable_get_type_checker(symb_table(env));
    bool ok = true;
    for (node_ptr pair : pairs) {
        // No context is passed, so any scope has to be part of the expression, as a CONTEXT node.
        SymbType_ptr type = TypeChecker_get_expression_type(checker, car(pair), nullptr);
        if (SymbType_is_boolean(type)) {
            continue;
        }
        // The loop goes on after a failure so that one run reports each ill-typed pattern.
        ok = false;
        // A temporary property, made so that the message can use the pattern printer. No database
        // takes it, so it is destroyed at the end of the pass.
        PropPattern_ptr prop = PropPattern_create_partial(env, car(pair));
        Prop_set_name(PROP(prop), cdr(pair));
        OStream_ptr err = OStream_create(StreamMgr_get_error_stream(streams));
        OStream_printf(err, "Pattern \"");
        Prop_print(PROP(prop), err, PROPDB_PRINT_METHOD_FORMULA);
        OStream_printf(err, "\" is not well typed.\n");
        OStream_destroy_safe(err);
        flush(streams);
        PropPattern_destroy(prop);
    }
    return ok;
}

} // namespace

// An error while registering the checker ends the program.
void PatternPkg_init(BrannocEnv_ptr env) {
    auto errors = (ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER);
    auto checker = (MasterNodeWalker_ptr)SymbTable_get_type_checker(symb_table(env));
    ErrorMgr_new_long_jmp(errors);
    try {
        // A restart of the add-ons alone finds the checker in place.
        if (MasterNodeWalker_get_walker(checker, CHECKER_NAME) == nullptr) {
            MasterNodeWalker_register_walker(checker, NODE_WALKER(CheckerPatterns_create(env)));
        }
        ErrorMgr_cancel_long_jmp(errors);
    } catch (const BrannocError&) {
        node_pkg_quit(env);
        ErrorMgr_brannoc_exit(errors, 1);
    }
    PatternsPkg_init_cmd(env);
}

// The checker stays registered in the type checker, which is why PatternPkg_init looks it up
// before registering.
void PatternPkg_quit(BrannocEnv_ptr env) {
    (void)env;
}

void PatternsPkg_init_cmd(BrannocEnv_ptr env) {
    Cmd_CommandAdd(env, COMMAND_NAME, CommandCompilePatterns, 0, true);
}

void PatternsPkg_quit_cmd(BrannocEnv_ptr env) {
    Cmd_CommandRemove(env, COMMAND_NAME);
}

int UsageCompilePatterns(BrannocEnv_ptr env) {
    StreamMgr_ptr streams = streams_of(env);
    StreamMgr_print_error(streams, "usage: compile_patterns [-h]\n");
    StreamMgr_print_error(streams, "  -h \t\tPrints the command usage.\n");
    return 1;
}

int CommandCompilePatterns(BrannocEnv_ptr env, int argc, char** argv) {
    // The option parser keeps its position between calls, so a scan by an earlier command would
    // otherwise carry over.
    util_getopt_reset();
    int c;
    while ((c = util_getopt(argc, argv, "h")) != EOF) {
        // Returns on the first option found, so -h and an unknown option both end in the usage
        // text and a result of 1.
        return UsageCompilePatterns(env);
    }
    if (argc != 1) {
        return UsageCompilePatterns(env);
    }
    if (Compile_check_if_flattening_was_built(env, StreamMgr_get_error_stream(streams_of(env))) !=
        0) {
        return 1;
    }
    return PatternsCompile_AndUpdatePropertyDatabase(env);
}

int PatternsCompile_AndUpdatePropertyDatabase(BrannocEnv_ptr env) {
    StreamMgr_ptr streams = streams_of(env);
    auto hierarchy = (FlatHierarchy_ptr)BrannocEnv_get_value(env, ENV_FLAT_HIERARCHY);
    std::vector<node_ptr> pairs;
    for (node_ptr l = FlatHierarchy_get_property_patterns(hierarchy); l != nullptr; l = cdr(l)) {
        pairs.push_back(car(l));
    }
    // The check comes before anything is built, so one ill-typed pattern leaves the current
    // database untouched. With no patterns the check is skipped but the database is still rebuilt.
    if (!pairs.empty() && !patterns_well_typed(env, pairs)) {
        StreamMgr_print_error(streams, "Failing to compile the property patterns.\n");
        flush(streams);
        return 0;
    }
    auto old_db = (PropDb_ptr)BrannocEnv_get_value(env, ENV_PROP_DB);
    PropPDb_ptr db = PropPDb_create(env);
    // Asked before the loop because the cast to PropPDb below is valid only for a database of that
    // type.
    bool old_marks = PropDb_is_pattern_db(old_db);
    for (int i = 0; i < PropDb_get_size(old_db); ++i) {
        Prop_ptr prop = PropDb_get_prop_at_index(old_db, i);
        // Patterns compiled by an earlier run are compiled again below.
        if (old_marks && PropPDb_property_is_pattern(PROP_PDB(old_db), prop)) {
            continue;
        }
        // A copy is added because the old database is destroyed at the end.
        PropDb_add(PROP_DB(db), Prop_copy(prop));
    }
    for (node_ptr pair : pairs) {
        PropPattern_ptr prop = PropPattern_create_partial(env, car(pair));
        Prop_set_name(PROP(prop), cdr(pair));
        Prop_set_index(PROP(prop), PropDb_get_size(PROP_DB(db)));
        PropPattern_CompilePattern(prop);
        // Adding through PropPDb_add leaves the mark that the next run uses to skip this property.
        // With 3 plain properties and 2 patterns, a second run copies 3 and compiles 2, giving 5
        // again and not 7.
        PropPDb_add(db, PROP(prop));
    }
    // The environment gets the new database before the old one is destroyed, so it never refers to
    // a freed one.
    BrannocEnv_set_or_replace_value(env, ENV_PROP_DB, db);
    PropDb_destroy(old_db);
    return 0;
}

// Matches single flags, not masks: 3, Boolean together with LIA, falls to the default and gives
// null.
const char* HaldrinFlagTheoryType_to_explanation(int flag) {
    switch (flag) {
    case HALDRIN_THEORY_NONE:
        return "";
    case HALDRIN_THEORY_BOOLEAN:
        return "Pure Boolean";
    case HALDRIN_THEORY_LIA:
        return "Linear Integer Arithmetic (LIA)";
    case HALDRIN_THEORY_LRA:
        return "Linear Real Arithmetic (LRA)";
    case HALDRIN_THEORY_LIRA:
        return "mixed Linear Integer Arithmetic (LIA) and Linear Real Arithmetic (LRA)";
    case HALDRIN_THEORY_BV:
        return "Bit Vector (BV)";
    case HALDRIN_THEORY_UF:
        return "Uninterpreted Function (UF)";
    case HALDRIN_THEORY_AR:
        return "Arrays (AR)";
    default:
        return nullptr;
    }
}

// Tests the tags one by one and stops at the first one refused, so with several offenders the
// answer depends on the set's order. With allowed 17 (Boolean and BV), a word passes, while an
// integer gives 17 & (2 | 8) = 0 and the result LIA.
int Haldrin_compile_check_theory_fsm_language(BrannocEnv_ptr env, SexpFsm_ptr fsm, int allowed) {
    Set_t tags = SymbTable_get_type_tags(SexpFsm_get_symb_table(fsm));
    bool seen_int = false;
    bool seen_real = false;
    int result = 0;
    for (Set_Iterator_t it = Set_GetFirstIter(tags); result == 0 && !Set_IsEndIter(it);
         it = Set_GetNextIter(it)) {
        int tag = NODE_TO_INT((node_ptr)Set_GetMember(tags, it));
        switch (tag) {
        // Enumerations and these set types count as Boolean, so they are refused when that flag is
        // absent.
        case SYMB_TYPE_BOOLEAN:
        case SYMB_TYPE_ENUM:
        case SYMB_TYPE_SET_BOOL:
        case SYMB_TYPE_SET_INT:
        case SYMB_TYPE_SET_SYMB:
        case SYMB_TYPE_SET_INT_SYMB:
            result = (allowed & HALDRIN_THEORY_BOOLEAN) != 0 ? 0 : HALDRIN_THEORY_BOOLEAN;
            break;
        case SYMB_TYPE_INTEGER:
            if ((allowed & (HALDRIN_THEORY_LIA | HALDRIN_THEORY_LIRA)) == 0) {
                result = HALDRIN_THEORY_LIA;
            } else if ((allowed & HALDRIN_THEORY_LIRA) != 0 && seen_real) {
                result = HALDRIN_THEORY_LIRA;
            }
            seen_int = true;
            break;
        case SYMB_TYPE_REAL:
        case SYMB_TYPE_CONTINUOUS:
            if ((allowed & (HALDRIN_THEORY_LRA | HALDRIN_THEORY_LIRA)) == 0) {
                result = HALDRIN_THEORY_LRA;
            } else if ((allowed & HALDRIN_THEORY_LIRA) != 0 && seen_int) {
                result = HALDRIN_THEORY_LIRA;
            }
            seen_real = true;
            break;
        case SYMB_TYPE_NFUNCTION:
            result = (allowed & HALDRIN_THEORY_UF) != 0 ? 0 : HALDRIN_THEORY_UF;
            break;
        case SYMB_TYPE_SIGNED_WORD:
        case SYMB_TYPE_UNSIGNED_WORD:
            result = (allowed & HALDRIN_THEORY_BV) != 0 ? 0 : HALDRIN_THEORY_BV;
            break;
        case SYMB_TYPE_WORDARRAY:
        case SYMB_TYPE_INTARRAY:
            result = (allowed & HALDRIN_THEORY_AR) != 0 ? 0 : HALDRIN_THEORY_AR;
            break;
        case SYMB_TYPE_ARRAY:
            result = HALDRIN_THEORY_AR;
            break;
        default:
            // Released here as well, because the internal error leaves before the release after
            // the loop.
            Set_ReleaseSet(tags);
            ErrorMgr_internal_error((ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER),
                                    "Unhandled type tag: %d\n", tag);
        }
    }
    Set_ReleaseSet(tags);
    return result;
}

int Haldrin_compile_check_theory_fsm_constraints(BrannocEnv_ptr env, SexpFsm_ptr fsm,
                                                 int allowed) {
    return Haldrin_compile_check_theory_fsm_language(env, fsm, allowed);
}

namespace {

// The result is one flag from the check, so the explanation is a text and not null. A zero result
// prints nothing.
int report(BrannocEnv_ptr env, int result) {
    if (result == 0) {
        return 0;
    }
    StreamMgr_print_error(streams_of(env),
                          "FSM language is not compatible with expected types: found unexpected "
                          "%s\n",
                          HaldrinFlagTheoryType_to_explanation(result));
    return 1;
}

} // namespace

int Haldrin_compile_check_theory_fsm_language_report(BrannocEnv_ptr env, SexpFsm_ptr fsm,
                                                     int allowed) {
    return report(env, Haldrin_compile_check_theory_fsm_language(env, fsm, allowed));
}

int Haldrin_compile_check_theory_fsm_constraints_report(BrannocEnv_ptr env, SexpFsm_ptr fsm,
                                                        int allowed) {
    return report(env, Haldrin_compile_check_theory_fsm_constraints(env, fsm, allowed));
}
