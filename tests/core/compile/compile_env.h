/*
 * Gives each test a library instance of its own and short helpers for building and printing
 * expressions. SetUp starts the library, takes the managers out of the environment by key and
 * sends the error stream to a file, which take_errors() reads and empties; TearDown stops the
 * library and then destroys the environment. The node helpers go through the manager's lookup of
 * shared nodes, so tests can compare whole expressions as pointers. The death test macro undoes
 * the error redirection inside the child process.
 */
#ifndef TESTS_CORE_COMPILE_COMPILE_ENV_H
#define TESTS_CORE_COMPILE_COMPILE_ENV_H

// The whole library started through its start-up (no add-ons), with its symbol table, flattener
// and dependency service, and the error stream captured.

#include "core/cinit/brannoc_env.h"
#include "core/cinit/cinit.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/compile/symb_table/symb_table.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/node/printers/master_printer.h"
#include "core/opt/opt.h"
#include "core/opt/opts_handler.h"
#include "core/utils/entry_points.h"
#include "core/utils/error_mgr.h"
#include "core/utils/object.h"
#include "core/utils/stream_mgr.h"
#include "core/utils/ustring.h"
#include "core/utils/word_number.h"
#include "quarl/mm.h"
#include "tests/support/captured_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <unistd.h>

class CompileEnv : public ::testing::Test {
protected:
    // The order matters: the global data come first, then the environment, then the start-up that
    // fills it. The lookups below it would find nothing if they ran earlier.
    void SetUp() override {
        BrannocCore_init_data();
        env = BrannocEnv_create();
        BrannocCore_init(env, nullptr, 0);
        // Nodes made here carry no line unless a test sets one.
        EntryPoints_set_yylineno(0);
        streams = (StreamMgr_ptr)BrannocEnv_get_value(env, ENV_STREAM_MANAGER);
        // release() passes the file on to the stream manager, so later reads ask the manager for
        // it and not errors_file.
        StreamMgr_set_error_stream(streams, errors_file.release());
        nodes = (NodeMgr_ptr)BrannocEnv_get_value(env, ENV_NODE_MGR);
        strings = (UStringMgr_ptr)BrannocEnv_get_value(env, ENV_STRING_MGR);
        words = (WordNumberMgr_ptr)BrannocEnv_get_value(env, ENV_WORD_NUMBER_MGR);
        opts = (OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER);
        st = (SymbTable_ptr)BrannocEnv_get_value(env, ENV_SYMB_TABLE);
    }

    void TearDown() override {
        // The shutdown works on env, so env is destroyed after it.
        BrannocCore_quit(env);
        BrannocEnv_destroy(env);
    }

public:
    // Equal arguments give the same node, which is why EXPECT_EQ on two node pointers compares
    // whole trees.
    node_ptr find(int type, node_ptr left = nullptr, node_ptr right = nullptr) {
        return NodeMgr_find_node(nodes, type, left, right);
    }
    node_ptr atom(const char* text) {
        // The left child of an ATOM is an interned string cast to a node pointer, so code that
        // walks a tree must stop here.
        return find(ATOM, (node_ptr)UStringMgr_find_string(strings, text));
    }
    // The flat name of an identifier: DOT(context, ATOM).
    node_ptr name(const char* text, node_ptr context = nullptr) {
        return find(DOT, context, atom(text));
    }
    // The integer is packed into the child pointer itself; it is not a node and must not be
    // followed.
    node_ptr num(int value) { return find(NUMBER, NODE_FROM_INT(value)); }
    node_ptr uword(uint64_t value, int width) {
        return find(NUMBER_UNSIGNED_WORD,
                    (node_ptr)WordNumberMgr_integer_to_word_number(words, value, width));
    }
    // A CONS list of the elements, in order, in new cells.
    node_ptr list(std::initializer_list<node_ptr> elements) {
        node_ptr result = nullptr;
        // Cells are added at the front, so the walk runs from the last element to the first: for
        // {a, b} the cell of b is made first and then hung behind a. No elements give null, the
        // empty list.
        for (auto it = elements.end(); it != elements.begin();) {
            --it;
            result = NodeMgr_cons(nodes, *it, result);
        }
        return result;
    }
    std::string text(node_ptr expr) {
        MasterPrinter_ptr printer = (MasterPrinter_ptr)BrannocEnv_get_value(env, ENV_WFF_PRINTER);
        char* printed = sprint_node(printer, expr);
        // The printed text belongs to the caller, so it is copied before it is freed. A null
        // result becomes a visible marker, as a std::string cannot be built from null.
        std::string result = printed != nullptr ? printed : "(unprintable)";
        MMfree(printed);
        return result;
    }
    std::string type_text(SymbType_ptr type) {
        char* printed =
            SymbType_sprint(type, (MasterPrinter_ptr)BrannocEnv_get_value(env, ENV_WFF_PRINTER));
        std::string result = printed;
        MMfree(printed);
        return result;
    }
    // What the error stream received since the last call.
    std::string take_errors() {
        std::FILE* file = StreamMgr_get_error_stream(streams);
        std::fflush(file);
        // The position equals the number of bytes received since the last call, because each call
        // leaves the file empty and the position at 0.
        long end = std::ftell(file);
        std::rewind(file);
        std::string result((size_t)end, '\0');
        result.resize(std::fread(&result[0], 1, result.size(), file));
        // Rewinding and truncating belong together. With truncation alone, the next message would
        // be written at the old offset, behind a gap of zero bytes.
        std::rewind(file);
        if (ftruncate(fileno(file), 0) != 0) {
            result += "<truncate failed>";
        }
        return result;
    }
    void set_option(const char* option, const char* value) {
        ASSERT_TRUE(OptsHandler_set_option_value(opts, option, value)) << option;
    }

    test_support::CapturedFile errors_file;
    BrannocEnv_ptr env = nullptr;
    // These handles are borrowed from env and are not refreshed. A test that stops and restarts a
    // package must fetch its handle again.
    StreamMgr_ptr streams = nullptr;
    NodeMgr_ptr nodes = nullptr;
    UStringMgr_ptr strings = nullptr;
    WordNumberMgr_ptr words = nullptr;
    OptsHandler_ptr opts = nullptr;
    SymbTable_ptr st = nullptr;
};

// Death tests write to the real standard error: the captured stream would hide the message.
#define EXPECT_LIBRARY_DEATH(fixture, statement, status, regex)                                    \
    EXPECT_EXIT(                                                                                   \
        {                                                                                          \
            StreamMgr_set_error_stream((fixture).streams, stderr);                                 \
            statement;                                                                             \
        },                                                                                         \
        ::testing::ExitedWithCode(status), regex)

#endif
