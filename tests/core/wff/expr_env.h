/*
 * Builds a complete library environment for each test and replaces its symbol table by a small
 * fake, so expression tests control which names are constants and which types expressions have.
 * SetUp starts the library, installs the fake entry points and fetches the managers; TearDown
 * stops it and clears the entry points. The library receives the fixture's own table as an opaque
 * pointer, and the callbacks cast that pointer back to reach the test's data. Leaves and operators
 * go through the shared-node lookup, so tests compare expressions by address.
 */
#ifndef TESTS_CORE_WFF_EXPR_ENV_H
#define TESTS_CORE_WFF_EXPR_ENV_H

// A whole library started through its start-up (no add-ons), with the expression manager and
// helpers to build leaves; warnings and errors go to a captured error stream. A small fake
// symbol table answers the symbol-table entry points: declared constants, frozen, state and
// input variables, and the type of every other expression as recorded by the test.

#include "core/cinit/brannoc_env.h"
#include "core/cinit/cinit.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/node/printers/master_printer.h"
#include "core/utils/entry_points.h"
#include "core/utils/error_mgr.h"
#include "core/utils/object.h"
#include "core/utils/stream_mgr.h"
#include "core/utils/ustring.h"
#include "core/utils/word_number.h"
#include "core/wff/expr_mgr.h"
#include "quarl/mm.h"
#include "tests/support/captured_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace expr_test {

enum FakeTypeKind {
    TYPE_NONE,
    TYPE_BOOLEAN,
    TYPE_INTEGER,
    TYPE_UNSIGNED_WORD,
    TYPE_SIGNED_WORD,
    TYPE_SET
};

// The width has meaning for the two word kinds; declare leaves it 0 unless told otherwise.
struct FakeType {
    FakeTypeKind kind;
    int width;
};

// The symbol table handed to the library: an EnvObject first, as every library class.
struct FakeSymbTable {
    // Has to stay the first member: the library sees this struct through a SymbTable_ptr, and
    // SetUp stores env in it.
    EnvObject parent;
    std::set<node_ptr> constants;
    std::map<node_ptr, int> categories; // 2 frozen, 3 state, 4 input
    std::map<node_ptr, FakeType> types;
    std::map<node_ptr, node_ptr> values; // CompileFlatten_resolve_number
    // Overwritten by the next type query, so a SymbType_ptr kept from an earlier query then
    // describes the newer type.
    FakeType answered;                   // storage for the type handed out
    int type_queries = 0;
};

inline FakeSymbTable* fake(SymbTable_ptr table) {
    return reinterpret_cast<FakeSymbTable*>(table);
}

inline FakeSymbTable* fake_of_checker(TypeChecker_ptr checker) {
    return reinterpret_cast<FakeSymbTable*>(checker);
}

inline FakeType* type_of(SymbType_ptr type) {
    return reinterpret_cast<FakeType*>(type);
}

inline void install_fake_symbol_table() {
    // Taken by reference, so the assignments change the library-wide table. The callbacks capture
    // nothing and find their data through the pointer they are given.
    SymbTableEntryPoints& e = EntryPoints_symb_table();
    e.SymbTable_is_symbol_constant = [](SymbTable_ptr t, node_ptr name) {
        return fake(t)->constants.count(name) != 0;
    };
    e.SymbTable_is_symbol_frozen_var = [](SymbTable_ptr t, node_ptr name) {
        auto it = fake(t)->categories.find(name);
        return it != fake(t)->categories.end() && it->second == 2;
    };
    // A name resolves to itself: the node pointer travels as a ResolveSymbol_ptr and the next
    // callback casts it back, so nothing may read through it in between.
    e.SymbTable_resolve_symbol = [](SymbTable_ptr, node_ptr name, node_ptr) {
        return reinterpret_cast<ResolveSymbol_ptr>(name);
    };
    e.ResolveSymbol_get_resolved_name = [](ResolveSymbol_ptr resolved) {
        return reinterpret_cast<node_ptr>(resolved);
    };
    e.SymbTable_get_symbol_category = [](SymbTable_ptr t, node_ptr name) {
        // Constants are looked up first, so a name also listed in categories still answers 1; an
        // unlisted name answers 0.
        if (fake(t)->constants.count(name) != 0) {
            return 1;
        }
        auto it = fake(t)->categories.find(name);
        return it != fake(t)->categories.end() ? it->second : 0;
    };
    e.SymbTable_get_type_checker = [](SymbTable_ptr t) {
        // The checker is the same table under another type, so type queries reach the same maps.
        return reinterpret_cast<TypeChecker_ptr>(t);
    };
    e.TypeChecker_get_expression_type = [](TypeChecker_ptr c, node_ptr expr, node_ptr) {
        FakeSymbTable* table = fake_of_checker(c);
        ++table->type_queries;
        auto it = table->types.find(expr);
        // An undeclared expression gets TYPE_NONE, for which each SymbType_is_* predicate below
        // answers false; the caller still receives a valid pointer.
        table->answered = it != table->types.end() ? it->second : FakeType{TYPE_NONE, 0};
        return reinterpret_cast<SymbType_ptr>(&table->answered);
    };
    e.TypeChecker_is_expression_type_checked = [](TypeChecker_ptr c, node_ptr expr, node_ptr) {
        return fake_of_checker(c)->types.count(expr) != 0;
    };
    e.SymbType_is_boolean = [](SymbType_ptr t) { return type_of(t)->kind == TYPE_BOOLEAN; };
    e.SymbType_is_integer = [](SymbType_ptr t) { return type_of(t)->kind == TYPE_INTEGER; };
    e.SymbType_is_word = [](SymbType_ptr t) {
        return type_of(t)->kind == TYPE_UNSIGNED_WORD || type_of(t)->kind == TYPE_SIGNED_WORD;
    };
    e.SymbType_is_unsigned_word = [](SymbType_ptr t) {
        return type_of(t)->kind == TYPE_UNSIGNED_WORD;
    };
    e.SymbType_is_set = [](SymbType_ptr t) { return type_of(t)->kind == TYPE_SET; };
    e.SymbType_get_word_width = [](SymbType_ptr t) { return type_of(t)->width; };
    e.CompileFlatten_resolve_number = [](SymbTable_ptr t, node_ptr expr, node_ptr) {
        auto it = fake(t)->values.find(expr);
        // Null tells the caller that the expression has no known number.
        return it != fake(t)->values.end() ? it->second : (node_ptr) nullptr;
    };
}

} // namespace expr_test

class ExprEnv : public ::testing::Test {
protected:
    void SetUp() override {
        BrannocCore_init_data();
        env = BrannocEnv_create();
        // The managers fetched below are read from env, so this has to run before them.
        BrannocCore_init(env, nullptr, 0);
        // After the start-up, which registers the real symbol table's entry points.
        expr_test::install_fake_symbol_table();
        streams = (StreamMgr_ptr)BrannocEnv_get_value(env, ENV_STREAM_MANAGER);
        StreamMgr_set_error_stream(streams, errors_file.release());
        nodes = (NodeMgr_ptr)BrannocEnv_get_value(env, ENV_NODE_MGR);
        strings = (UStringMgr_ptr)BrannocEnv_get_value(env, ENV_STRING_MGR);
        words = (WordNumberMgr_ptr)BrannocEnv_get_value(env, ENV_WORD_NUMBER_MGR);
        mgr = (ExprMgr_ptr)BrannocEnv_get_value(env, ENV_EXPR_MANAGER);
        table.parent.environment = env;
        st = reinterpret_cast<SymbTable_ptr>(&table);
        tt = ExprMgr_true(mgr);
        ff = ExprMgr_false(mgr);
    }

    void TearDown() override {
        // The environment is shut down before it is destroyed, and both happen while table, a
        // member of the fixture, still exists.
        BrannocCore_quit(env);
        BrannocEnv_destroy(env);
        // The entry points live outside env; clearing them keeps the fake callbacks from outliving
        // this fixture.
        EntryPoints_symb_table() = SymbTableEntryPoints{};
    }

public:
    node_ptr find(int type, node_ptr left = nullptr, node_ptr right = nullptr) {
        // The same type and children give the same node, which is what lets the tests use
        // EXPECT_EQ on pointers.
        return NodeMgr_find_node(nodes, type, left, right);
    }
    node_ptr atom(const char* name) {
        return find(ATOM, (node_ptr)UStringMgr_find_string(strings, name));
    }
    node_ptr num(int value) { return ExprMgr_number(mgr, value); }
    node_ptr uword(uint64_t value, int width) {
        return find(NUMBER_UNSIGNED_WORD,
                    (node_ptr)WordNumberMgr_integer_to_word_number(words, value, width));
    }
    node_ptr sword(int64_t value, int width) {
        return find(NUMBER_SIGNED_WORD,
                    (node_ptr)WordNumberMgr_signed_integer_to_word_number(words, value, width));
    }
    node_ptr op(int type, node_ptr left, node_ptr right = nullptr) {
        return find(type, left, right);
    }
    node_ptr range(int high, int low) { return find(COLON, num(high), num(low)); }
    // The expression as the expression printer writes it.
    std::string text(node_ptr expr) {
        MasterPrinter_ptr printer = (MasterPrinter_ptr)BrannocEnv_get_value(env, ENV_WFF_PRINTER);
        char* printed = sprint_node(printer, expr);
        std::string result = printed != nullptr ? printed : "(unprintable)";
        // The printed buffer belongs to the caller; its text has been copied into result by this
        // point.
        MMfree(printed);
        return result;
    }
    std::string errors_text() {
        std::FILE* file = StreamMgr_get_error_stream(streams);
        // Buffered output is pushed out first, then the position at the end of the stream gives
        // the number of bytes to read.
        std::fflush(file);
        std::string result;
        long end = std::ftell(file);
        std::rewind(file);
        result.resize((size_t)end);
        result.resize(std::fread(&result[0], 1, result.size(), file));
        // Back to the end, so later messages are appended and the stream may switch from reading
        // to writing.
        std::fseek(file, 0, SEEK_END);
        return result;
    }
    void declare(node_ptr expr, expr_test::FakeTypeKind kind, int width = 0) {
        // Types are keyed by node address and are not derived: a compound expression needs its own
        // entry, as the EXTEND node in BitSelectionThroughExtensions has.
        table.types[expr] = expr_test::FakeType{kind, width};
    }

    test_support::CapturedFile errors_file;
    BrannocEnv_ptr env = nullptr;
    StreamMgr_ptr streams = nullptr;
    NodeMgr_ptr nodes = nullptr;
    UStringMgr_ptr strings = nullptr;
    WordNumberMgr_ptr words = nullptr;
    ExprMgr_ptr mgr = nullptr;
    expr_test::FakeSymbTable table;
    SymbTable_ptr st = nullptr;
    node_ptr tt = nullptr;
    node_ptr ff = nullptr;
};

// Death tests write to the real standard error: the captured stream would hide the message.
#define EXPECT_LIBRARY_EXIT(env_fixture, statement, status, regex)                                 \
    EXPECT_EXIT(                                                                                   \
        {                                                                                          \
            StreamMgr_set_error_stream((env_fixture).streams, stderr);                             \
            statement;                                                                             \
        },                                                                                         \
        ::testing::ExitedWithCode(status), regex)

#endif
