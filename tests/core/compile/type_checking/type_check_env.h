/*
 * Builds on the compile fixture so that a type checking test can declare state variables, build
 * expressions and ask for their types as text. Setup makes the layer and fetches the checker from
 * one symbol table, so what is declared in the layer is what the checker resolves.
 */
#ifndef TESTS_CORE_COMPILE_TYPE_CHECKING_TYPE_CHECK_ENV_H
#define TESTS_CORE_COMPILE_TYPE_CHECKING_TYPE_CHECK_ENV_H

// The library with its symbol table and type checker and a layer to declare into.

#include "tests/core/compile/compile_env.h"
#include "core/compile/type_checking/TypeChecker.h"

class TypeCheckEnv : public CompileEnv {
protected:
    // The base setup comes first because the calls after it use the symbol table st.
    void SetUp() override {
        CompileEnv::SetUp();
        layer = SymbTable_create_layer(st, "model", SYMB_LAYER_POS_DEFAULT);
        tc = SymbTable_get_type_checker(st);
    }

public:
    SymbType_ptr boolean() { return SymbType_create(env, SYMB_TYPE_BOOLEAN, nullptr); }
    SymbType_ptr integer() { return SymbType_create(env, SYMB_TYPE_INTEGER, nullptr); }
    SymbType_ptr real() { return SymbType_create(env, SYMB_TYPE_REAL, nullptr); }
    // The width goes into the type unchecked, so a test can build an ill-formed type such as
    // word(0).
    SymbType_ptr word(int width, bool is_signed = false) {
        return SymbType_create(env, is_signed ? SYMB_TYPE_SIGNED_WORD : SYMB_TYPE_UNSIGNED_WORD,
                               num(width));
    }
    void state_var(const char* var, SymbType_ptr type) {
        SymbLayer_declare_state_var(layer, name(var), type);
    }
    node_ptr op(int type, node_ptr left, node_ptr right = nullptr) {
        return find(type, left, right);
    }
    // An unshared node written at the line.
    node_ptr at_line(int line, int type, node_ptr left, node_ptr right = nullptr) {
        return NodeMgr_new_lined_node(nodes, type, left, right, line);
    }
    std::string type_name(node_ptr expr, node_ptr context = nullptr) {
        return type_text(TypeChecker_get_expression_type(tc, expr, context));
    }

    SymbLayer_ptr layer = nullptr;
    TypeChecker_ptr tc = nullptr;
};

#endif
