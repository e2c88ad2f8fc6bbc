/*
 * Gives the hierarchy tests one path from model text to something they can compare. load() parses
 * and flattens a text, after which the environment holds both the compiler's flat model and the
 * module hierarchy; root() and dump() work on the hierarchy, describe_compiled() on the flat
 * model. The fixture keeps its own pointers to the environment's services, so a reset of the
 * library must be followed by refresh() before they are used again. describe() reduces a flat
 * model to text without node pointers, which lets results be compared across symbol tables and
 * resets.
 */
#ifndef TESTS_CORE_HRC_HRC_ENV_H
#define TESTS_CORE_HRC_HRC_ENV_H

// The library with its hierarchy package: models read from text and flattened, which fills the
// environment's hierarchy, and dumps of that hierarchy read back as text.

#include "core/compile/FlatHierarchy.h"
#include "core/compile/compile_instantiation.h"
#include "core/compile/symb_table/SymbCache.h"
#include "core/compile/symb_table/SymbLayer.h"
#include "core/compile/symb_table/SymbType.h"
#include "core/set/set.h"
#include "core/hrc/HrcNode.h"
#include "core/hrc/hrc_pkg.h"
#include "core/parser/parser.h"
#include "tests/core/compile/flatten_env.h"

#include <cstdio>
#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

class HrcEnv : public FlattenEnv {
protected:
    void SetUp() override {
        FlattenEnv::SetUp();
        // The flattener makes the layer "model" itself.
        SymbTable_remove_layer(st, layer);
        // The pointer would otherwise still refer to the layer just removed.
        layer = nullptr;
        // release() hands the captured stream to the stream manager, so take_output() asks the
        // manager for it and not output_file.
        StreamMgr_set_output_stream(streams, output_file.release());
    }
    void TearDown() override {
        // The flattener is shut down while env is still up. The base class comes last here as it
        // comes first in SetUp.
        CompileFlatten_quit_flattener(env);
        FlattenEnv::TearDown();
    }

public:
    // Reads and flattens the model; false (with a test failure) when either step fails.
    bool load(const std::string& model, bool lax = false) {
        // Set on each load, so that a lax load does not carry over to the next one in the same
        // test.
        OptsHandler_set_bool_option_value(opts, OPT_PARSER_IS_LAX, lax);
        if (!read_model(model)) {
            return false;
        }
        // Starts as a failure: when the flattening raises an error the assignment in the lambda
        // never happens, and the 1 is what remains.
        int status = 1;
        std::string error =
            error_of([&] { status = CompileFlatten_flatten_smv(env, false, false); });
        EXPECT_EQ(0, status) << model << "\n" << error;
        if (status != 0) {
            // A failed flattening resets the library.
            refresh();
        }
        return status == 0;
    }

    // The environment's services after a reset of the library, which makes them anew.
    void refresh() {
        // A reset replaces these objects, so nodes, tables and options obtained before it must not
        // be used after it. A further service pointer that tests need across a reset has to be
        // fetched here too.
        nodes = (NodeMgr_ptr)BrannocEnv_get_value(env, ENV_NODE_MGR);
        strings = (UStringMgr_ptr)BrannocEnv_get_value(env, ENV_STRING_MGR);
        words = (WordNumberMgr_ptr)BrannocEnv_get_value(env, ENV_WORD_NUMBER_MGR);
        st = (SymbTable_ptr)BrannocEnv_get_value(env, ENV_SYMB_TABLE);
        opts = (OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER);
        exprs = (ExprMgr_ptr)BrannocEnv_get_value(env, ENV_EXPR_MANAGER);
        errors = (ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER);
    }

    // This is the environment's own node and not a copy: what a test adds to it is seen by later
    // dumps and flattenings.
    HrcNode_ptr root() { return (HrcNode_ptr)BrannocEnv_get_value(env, ENV_HRC_HIERARCHY); }

    // The dump in the format with its result, through a file of its own that the dump closes.
    std::string dump(HrcDumpFormat format, bool suffix, bool indent, int* result = nullptr) {
        char path[] = "/tmp/hrc_dump_XXXXXX";
        int fd = mkstemp(path);
        EXPECT_GE(fd, 0);
        FILE* file = fdopen(fd, "w");
        int status = Hrc_dump_model(env, format, file, suffix, indent);
        // A caller that passes result judges the status itself; otherwise anything but 0 fails the
        // test. The error text is fetched only on failure, since gtest builds the message only
        // then.
        if (result != nullptr) {
            *result = status;
        } else {
            EXPECT_EQ(0, status) << take_errors();
        }
        std::string text = read_file(path);
        unlink(path);
        return text;
    }

    static std::string read_file(const std::string& path) {
        // Binary mode keeps line breaks as they were written. A file that cannot be opened gives
        // the empty string, so a missing golden text shows up as a failed comparison.
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static std::string data_file(const std::string& name) {
        return read_file(std::string(TARNWICK_TEST_DATA) + "/core/hrc/" + name);
    }

    // A flat model as sorted lines: every symbol of the layer with its type, flattened body or
    // actual; the flat hierarchy's variables, INIT, INVAR and TRANS conjuncts, assignments,
    // fairness conditions and properties. Two flattenings of one model agree up to order when
    // their descriptions are equal.
    std::vector<std::string> describe(SymbTable_ptr table, SymbLayer_ptr model,
                                      FlatHierarchy_ptr h) {
        std::vector<std::string> lines;
        MasterPrinter_ptr printer = (MasterPrinter_ptr)BrannocEnv_get_value(env, ENV_WFF_PRINTER);
        std::vector<node_ptr> variables;
        SymbLayerIter iter;
        for (SymbLayer_gen_iter(model, &iter, STT_ALL); !SymbLayer_iter_is_end(model, &iter);
             SymbLayer_iter_next(model, &iter)) {
            node_ptr name = SymbLayer_iter_get_symbol(model, &iter);
            std::string line = shown(name);
            // The printed type is an allocated string, so it is copied and then released with
            // MMfree.
            auto type_text = [&](SymbType_ptr type) {
                char* printed = SymbType_sprint(type, printer);
                std::string result = printed;
                MMfree(printed);
                return result;
            };
            // The first matching kind decides the line, for example "VAR x : boolean". A symbol
            // that matches none keeps its bare name, so it still counts in the comparison.
            // Variables are also gathered for the lookup of assignments below.
            if (SymbTable_is_symbol_var(table, name)) {
                variables.push_back(name);
                line = std::string(SymbTable_is_symbol_input_var(table, name)    ? "IVAR "
                                   : SymbTable_is_symbol_frozen_var(table, name) ? "FROZENVAR "
                                                                                 : "VAR ") +
                       line + " : " + type_text(SymbTable_get_var_type(table, name));
            } else if (SymbTable_is_symbol_variable_array(table, name)) {
                line = "VAR ARRAY " + line + " : " +
                       type_text(SymbTable_get_variable_array_type(table, name));
            } else if (SymbTable_is_symbol_function(table, name)) {
                line = "FUN " + line + " : " + type_text(SymbTable_get_function_type(table, name));
            } else if (SymbTable_is_symbol_define(table, name)) {
                line = "DEFINE " + line + " := " +
                       shown(SymbTable_get_define_flatten_body(table, name));
            } else if (SymbTable_is_symbol_array_define(table, name)) {
                line = "ARRAY DEFINE " + line + " := " +
                       shown(SymbTable_get_array_define_flatten_body(table, name));
            } else if (SymbTable_is_symbol_parameter(table, name)) {
                line = "PARAMETER " + line + " := " +
                       shown(SymbTable_get_flatten_actual_parameter(table, name));
            } else if (SymbTable_is_symbol_constant(table, name)) {
                line = "CONSTANT " + line;
            }
            lines.push_back(line);
        }
        // Splits nested conjunctions, so grouping does not matter: (a & b) & c and a & (b & c)
        // both give one line each for a, b and c. Null and TRUE add no line, while a conjunct that
        // occurs twice gives two.
        auto conjuncts = [&](const char* kind, node_ptr e) {
            std::vector<node_ptr> stack{e};
            while (!stack.empty()) {
                node_ptr n = stack.back();
                stack.pop_back();
                if (n == nullptr || node_get_type(n) == TRUE) {
                    continue;
                }
                if (node_get_type(n) == AND) {
                    stack.push_back(car(n));
                    stack.push_back(cdr(n));
                    continue;
                }
                lines.push_back(std::string(kind) + " " + shown(n));
            }
        };
        conjuncts("INIT", FlatHierarchy_get_init(h));
        conjuncts("INVAR", FlatHierarchy_get_invar(h));
        conjuncts("TRANS", FlatHierarchy_get_trans(h));
        for (node_ptr v : variables) {
            // An assignment is looked up by its left side: init(v), next(v) or v itself. One
            // variable can have both of the first two, so each key is tried.
            const std::pair<const char*, node_ptr> keys[] = {
                {"init", find(SMALLINIT, v)}, {"next", find(NEXT, v)}, {"plain", v}};
            for (const auto& key : keys) {
                node_ptr rhs = FlatHierarchy_lookup_assign(h, key.second);
                if (rhs != nullptr) {
                    lines.push_back(std::string("ASSIGN ") + key.first + " " + shown(v) +
                                    " := " + shown(rhs));
                }
            }
        }
        // The hierarchy's own variable set is listed apart from the symbols, so a variable that is
        // declared in the layer but absent from this set makes a difference.
        Set_t vars = FlatHierarchy_get_vars(h);
        for (Set_Iterator_t it = Set_GetFirstIter(vars); !Set_IsEndIter(it);
             it = Set_GetNextIter(it)) {
            lines.push_back("HIERARCHY VAR " + shown((node_ptr)Set_GetMember(vars, it)));
        }
        for (node_ptr l = FlatHierarchy_get_justice(h); l != nullptr; l = cdr(l)) {
            lines.push_back("JUSTICE " + shown(car(l)));
        }
        // Each element is a pair whose two halves are the two conditions.
        for (node_ptr l = FlatHierarchy_get_compassion(h); l != nullptr; l = cdr(l)) {
            lines.push_back("COMPASSION " + shown(car(car(l))) + ", " + shown(cdr(car(l))));
        }
        const std::pair<const char*, node_ptr> properties[] = {
            {"CTL", FlatHierarchy_get_spec(h)},       {"LTL", FlatHierarchy_get_ltlspec(h)},
            {"INVAR", FlatHierarchy_get_invarspec(h)}, {"PSL", FlatHierarchy_get_pslspec(h)},
            {"COMPUTE", FlatHierarchy_get_compute(h)},
        };
        for (const auto& list : properties) {
            for (node_ptr l = list.second; l != nullptr; l = cdr(l)) {
                // A property node holds its expression on the left and its name, or null, on the
                // right.
                node_ptr p = car(l);
                lines.push_back(std::string("PROPERTY ") + list.first + " " + shown(car(p)) +
                                (cdr(p) != nullptr ? " NAME " + shown(cdr(p)) : ""));
            }
        }
        // Sorting removes the order of symbols and properties from the comparison; a test that
        // cares about order has to walk the lists itself.
        std::sort(lines.begin(), lines.end());
        return lines;
    }

    // The description of the model the compiler flattened into the environment.
    std::vector<std::string> describe_compiled() {
        // Hierarchy, table and layer are looked up on each call, because a reset gives new ones.
        auto h = (FlatHierarchy_ptr)BrannocEnv_get_value(env, ENV_FLAT_HIERARCHY);
        return describe(st, SymbTable_get_layer(st, "model"), h);
    }

    std::string take_output() { return take_text(StreamMgr_get_output_stream(streams)); }

    test_support::CapturedFile output_file;
};

#endif
