#ifndef ADDONS_SRC_ADDONS_PATTERNS_PATTERNS_H
#define ADDONS_SRC_ADDONS_PATTERNS_PATTERNS_H

// Property patterns: the type checker of pattern expressions, properties stated as patterns and
// compiled into LTL, the property database that marks them, the "compile_patterns" command, and
// the checks of the expression theories an FSM uses.

#include "core/prop/Prop.h"
#include "core/prop/PropDb.h"
#include "core/utils/handles.h"

typedef struct CheckerPatterns_TAG* CheckerPatterns_ptr;
typedef struct PropPattern_TAG* PropPattern_ptr;
typedef struct PropPDb_TAG* PropPDb_ptr;

#define PROP_PATTERN(x) ((PropPattern_ptr)(x))
#define PROP_PDB(x) ((PropPDb_ptr)(x))

// The node walker "PATTERNS CHECKER" of the node types 10000 to 10007.
CheckerPatterns_ptr CheckerPatterns_create(BrannocEnv_ptr env);

PropPattern_ptr PropPattern_create(BrannocEnv_ptr env);
PropPattern_ptr PropPattern_create_partial(BrannocEnv_ptr env, node_ptr pattern);
void PropPattern_destroy(PropPattern_ptr self);
node_ptr PropPattern_get_pattern(PropPattern_ptr self);
void PropPattern_set_pattern(PropPattern_ptr self, node_ptr pattern);
// The pattern's node type through a CONTEXT node; -1 without pattern.
int PropPattern_get_kind(PropPattern_ptr self);
// The formula becomes the pattern's LTL formula: kind LTL, status Unchecked, index -1.
void PropPattern_CompilePattern(PropPattern_ptr self);

PropPDb_ptr PropPDb_create(BrannocEnv_ptr env);
void PropPDb_destroy(PropPDb_ptr self);
void PropPDb_clean(PropPDb_ptr self);
// PropDb_add, then the index is marked as a pattern; 1 when an array cannot grow, else 0.
int PropPDb_add(PropPDb_ptr self, Prop_ptr prop);
bool PropPDb_property_is_pattern(PropPDb_ptr self, Prop_ptr prop);
// Whether the database is a PropPDb.
bool PropDb_is_pattern_db(PropDb_ptr db);

void PatternsPkg_init_cmd(BrannocEnv_ptr env);
void PatternsPkg_quit_cmd(BrannocEnv_ptr env);
int CommandCompilePatterns(BrannocEnv_ptr env, int argc, char** argv);
int UsageCompilePatterns(BrannocEnv_ptr env);
int PatternsCompile_AndUpdatePropertyDatabase(BrannocEnv_ptr env);

// Theory flags of the FSM language checks.
enum {
    HALDRIN_THEORY_NONE = 0,
    HALDRIN_THEORY_BOOLEAN = 1,
    HALDRIN_THEORY_LIA = 2,
    HALDRIN_THEORY_LRA = 4,
    HALDRIN_THEORY_LIRA = 8,
    HALDRIN_THEORY_BV = 16,
    HALDRIN_THEORY_UF = 32,
    HALDRIN_THEORY_AR = 64
};

// Null for a value outside the flags.
const char* HaldrinFlagTheoryType_to_explanation(int flag);
// 0, or the flag of the first type tag the allowed flags do not admit.
int Haldrin_compile_check_theory_fsm_language(BrannocEnv_ptr env, SexpFsm_ptr fsm, int allowed);
int Haldrin_compile_check_theory_fsm_constraints(BrannocEnv_ptr env, SexpFsm_ptr fsm, int allowed);
// 0, or 1 after the message on the error stream.
int Haldrin_compile_check_theory_fsm_language_report(BrannocEnv_ptr env, SexpFsm_ptr fsm,
                                                     int allowed);
int Haldrin_compile_check_theory_fsm_constraints_report(BrannocEnv_ptr env, SexpFsm_ptr fsm,
                                                        int allowed);

#endif
