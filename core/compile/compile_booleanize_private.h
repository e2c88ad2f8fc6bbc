#ifndef CORE_COMPILE_COMPILE_BOOLEANIZE_PRIVATE_H
#define CORE_COMPILE_COMPILE_BOOLEANIZE_PRIVATE_H

// The recursion shared by the scalar rules (compile_booleanize.cpp) and the word rules
// (compile_booleanize_words.cpp) of the booleanisation.

#include "core/compile/symb_table/SymbType.h"
#include "core/utils/handles.h"

#include <vector>

typedef struct ExprMgr_TAG* ExprMgr_ptr;
typedef struct WordNumberMgr_TAG* WordNumberMgr_ptr;

// One conversion: the encoding, the determinisation layer, the memo and the services they lead
// to. The context and the next-state flag travel down the recursion as arguments.
class Booleanizer {
public:
    Booleanizer(BddEnc_ptr enc, SymbLayer_ptr det_layer);

    // The case split, memoised per (expression, context, layer given, next-state flag).
    node_ptr recur(node_ptr expr, node_ptr context, bool in_next) const;
    // The conversion of a conjunction from its last conjunct to its first.
    node_ptr recur_list(node_ptr expr) const;

    SymbTable_ptr symb_table() const { return st_; }

private:
    node_ptr convert(node_ptr expr, node_ptr context, bool in_next) const;
    node_ptr name_rule(node_ptr expr, node_ptr context, bool in_next) const;
    node_ptr assignment(node_ptr expr, node_ptr context, bool in_next) const;
    node_ptr unary(node_ptr expr, node_ptr context, bool in_next) const;
    node_ptr binary(node_ptr expr, node_ptr context, bool in_next) const;
    node_ptr boolean_binary(node_ptr expr, node_ptr context, bool in_next) const;
    node_ptr scalar_binary(node_ptr expr, node_ptr context, bool in_next) const;
    node_ptr lift_equality(node_ptr expr, node_ptr context, bool in_next) const;
    node_ptr conditional(node_ptr expr, node_ptr context, bool in_next) const;
    node_ptr evaluate(node_ptr expr, node_ptr context, bool in_next) const;
    node_ptr evaluate_in_warning_mode(node_ptr expr, node_ptr context, bool in_next) const;
    // Warns of the values out of its variable's range that the assignment takes where the
    // conditions on the way to it hold.
    void check_range_on_path(node_ptr assignment, node_ptr context) const;

    // Word rules.
    node_ptr word_rule(node_ptr expr, node_ptr context, bool in_next) const;
    node_ptr word_variable(node_ptr name, bool in_next) const;
    node_ptr word_unary(node_ptr expr, node_ptr context, bool in_next) const;
    node_ptr word_binary(node_ptr expr, node_ptr context, bool in_next, SymbType_ptr left_type,
                         SymbType_ptr right_type) const;
    node_ptr word_conditional(node_ptr expr, node_ptr context, bool in_next) const;
    node_ptr cast_word1(node_ptr expr, node_ptr context, bool in_next) const;
    node_ptr cast_signedness(node_ptr expr, node_ptr context, bool in_next) const;
    node_ptr extend(node_ptr expr, node_ptr context, bool in_next) const;
    node_ptr resize(node_ptr expr, node_ptr context, bool in_next) const;
    node_ptr bit_selection(node_ptr expr, node_ptr context, bool in_next) const;
    node_ptr shift(node_ptr expr, node_ptr context, bool in_next) const;
    node_ptr rotate(node_ptr expr, node_ptr context, bool in_next) const;

    // Services.
    node_ptr find(int type, node_ptr left, node_ptr right) const;
    node_ptr memo_key(node_ptr expr, node_ptr context, bool in_next) const;
    SymbType_ptr type_of(node_ptr expr, node_ptr context) const;
    bool is_boolean(node_ptr expr, node_ptr context) const;
    node_ptr number(int value) const;
    // The number the expression resolves to in the context, when it resolves to one.
    bool resolve_int(node_ptr expr, node_ptr context, int* value) const;
    [[noreturn]] void input_error(const char* message) const;

    BddEnc_ptr enc_;
    SymbLayer_ptr det_layer_;
    SymbTable_ptr st_;
    TypeChecker_ptr checker_;
    hash_ptr memo_;
    BrannocEnv_ptr env_;
    NodeMgr_ptr nodes_;
    ExprMgr_ptr exprs_;
    ErrorMgr_ptr errors_;
    StreamMgr_ptr streams_;
    WordNumberMgr_ptr words_;
    // The conditions of the conditionals on the way to the expression being converted, each in
    // its context (and in next when it was read there).
    mutable std::vector<node_ptr> path_;
};

#endif
