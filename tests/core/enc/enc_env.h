/*
 * Prepares a model layer for encoding tests and offers helpers to fill it and to check what an
 * encoding returns. The helpers for Booleans, enumerations and words build a type and hand it to
 * declare, which enters the variable in the layer that SetUp created. Tests declare their
 * variables first and then commit the layer by its name to an encoding. The trees they get back
 * can be computed under an assignment of bits and compared with brute force.
 */
#ifndef TESTS_CORE_ENC_ENC_ENV_H
#define TESTS_CORE_ENC_ENC_ENV_H

// The whole library with a model layer of variables to encode, and an evaluator of Boolean
// expressions over bits.

#include "core/compile/symb_table/SymbLayer.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/compile/symb_table/symb_table.h"
#include "core/enc/base/BaseEnc.h"
#include "core/enc/bool/BoolEnc.h"
#include "core/utils/fatal_reports.h"
#include "core/utils/node_list.h"
#include "core/wff/expr_mgr.h"
#include "tests/core/dd/dd_env.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

class EncEnv : public DdEnv {
protected:
    void SetUp() override {
        DdEnv::SetUp();
        // The layer is created in st, so the base set-up has to come first.
        model = SymbTable_create_layer(st, "model", SYMB_LAYER_POS_DEFAULT);
    }

public:
    node_ptr declare(const char* var, SymbType_ptr type, int kind = STT_STATE_VAR) {
        node_ptr n = name(var);
        switch (kind) {
        case STT_INPUT_VAR:
            SymbLayer_declare_input_var(model, n, type);
            break;
        case STT_FROZEN_VAR:
            SymbLayer_declare_frozen_var(model, n, type);
            break;
        // Any kind other than input or frozen ends up as a state variable, without a complaint.
        default:
            SymbLayer_declare_state_var(model, n, type);
        }
        return n;
    }
    node_ptr boolean(const char* var, int kind = STT_STATE_VAR) {
        return declare(var, SymbType_create(env, SYMB_TYPE_BOOLEAN, nullptr), kind);
    }
    // An enumeration of the values v0, v1, ... (count of them).
    node_ptr enumeration(const char* var, int count, int kind = STT_STATE_VAR) {
        std::vector<node_ptr> values;
        for (int i = 0; i < count; ++i) {
            values.push_back(value_name(i));
        }
        node_ptr list = nullptr;
        // Consing from the last value back leaves the list in the order v0, v1, and so on. The
        // encoding tests depend on that order, since a value's position decides its combination of
        // bits.
        for (auto it = values.rbegin(); it != values.rend(); ++it) {
            list = NodeMgr_cons(nodes, *it, list);
        }
        return declare(var, SymbType_create(env, SYMB_TYPE_ENUM, list), kind);
    }
    // Enumerations share these names, so a value decoded from any of them can be compared with
    // value_name(i).
    node_ptr value_name(int i) { return name(("v" + std::to_string(i)).c_str()); }
    node_ptr word(const char* var, int width, bool is_signed = false, int kind = STT_STATE_VAR) {
        return declare(var,
                       SymbType_create(env,
                                       is_signed ? SYMB_TYPE_SIGNED_WORD : SYMB_TYPE_UNSIGNED_WORD,
                                       num(width)),
                       kind);
    }
    // Copies the nodes and leaves the list alone; destroying it remains with whoever owns it.
    std::vector<node_ptr> elements(NodeList_ptr list) {
        std::vector<node_ptr> result;
        for (ListIter_ptr iter = NodeList_get_first_iter(list); !ListIter_is_end(iter);
             iter = ListIter_get_next(iter)) {
            result.push_back(NodeList_get_elem_at(list, iter));
        }
        return result;
    }
    // The Boolean expression under an assignment of its bits (absent bits are false).
    bool evaluate(node_ptr e, const std::map<node_ptr, bool>& bits) {
        switch (node_get_type(e)) {
        case TRUE:
            return true;
        case FALSE:
            return false;
        case NOT:
            return !evaluate(car(e), bits);
        case AND:
            return evaluate(car(e), bits) && evaluate(cdr(e), bits);
        case OR:
            return evaluate(car(e), bits) || evaluate(cdr(e), bits);
        case IMPLIES:
            return !evaluate(car(e), bits) || evaluate(cdr(e), bits);
        case IFF:
            return evaluate(car(e), bits) == evaluate(cdr(e), bits);
        case XOR:
            return evaluate(car(e), bits) != evaluate(cdr(e), bits);
        case IFTHENELSE:
        case CASE:
            return evaluate(car(car(e)), bits) ? evaluate(cdr(car(e)), bits)
                                               : evaluate(cdr(e), bits);
        default: {
            auto found = bits.find(e);
            // The failure names the missing bit, and the evaluation goes on with false so that the
            // test can report more.
            EXPECT_TRUE(found != bits.end()) << text(e);
            return found != bits.end() && found->second;
        }
        }
    }

    SymbLayer_ptr model = nullptr;
};

#endif
