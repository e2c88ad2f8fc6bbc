/*
 * Gives a test a library environment of its own, built before the test body and taken down after
 * it. The base fixture starts the packages in a fixed order and leaves the node step to two
 * virtual hooks; the derived fixture overrides them to start the larger node package and the word
 * numbers. Tests then build nodes through the shared managers, print them with a printer looked up
 * by key, or run an action with the error stream turned into a temporary file and read back as
 * text.
 */
#ifndef TESTS_CORE_LIBRARY_ENV_H
#define TESTS_CORE_LIBRARY_ENV_H

// A library environment with the runtime packages the expression packages stand on: streams,
// logger, strings, options, errors and nodes. The start-up package's entry points that the
// runtime calls are answered by small fixed functions until that package sets its own.

#include "core/cinit/brannoc_env.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/opt/opt.h"
#include "core/utils/entry_points.h"
#include "core/utils/error_mgr.h"
#include "core/utils/logger.h"
#include "core/utils/stream_mgr.h"
#include "core/utils/ustring.h"
#include "core/utils/word_number.h"
#include "quarl/mm.h"

#include "core/node/printers/master_printer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

namespace test_env {

inline char* no_library_directory() {
    return nullptr;
}

inline const char* bug_report_text() {
    return "Please report this problem.";
}

// Only empty slots are filled, so an entry point that has been set keeps its function, and
// repeated calls, one for each test, change nothing more.
inline void answer_cinit_entry_points() {
    CInitEntryPoints& cinit = EntryPoints_cinit();
    if (cinit.CInit_BrannocObtainLibrary == nullptr) {
        cinit.CInit_BrannocObtainLibrary = no_library_directory;
    }
    if (cinit.BrannocCore_get_bug_report_message == nullptr) {
        cinit.BrannocCore_get_bug_report_message = bug_report_text;
    }
}

} // namespace test_env

class LibraryEnv : public ::testing::Test {
protected:
    void SetUp() override {
        test_env::answer_cinit_entry_points();
        env = BrannocEnv_create();
        Stream_init(env);
        Logger_init(env);
        init_string(env);
        Opt_Pkg_init(env);
        Error_init(env);
        start_nodes();
        // The managers are read from the environment once the packages have started. These
        // pointers are borrowed: they must not be used after TearDown.
        nodes = (NodeMgr_ptr)BrannocEnv_get_value(env, ENV_NODE_MGR);
        errors = (ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER);
        strings = (UStringMgr_ptr)BrannocEnv_get_value(env, ENV_STRING_MGR);
        opts = (OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER);
    }

    // Packages stop in the reverse order of SetUp, so the ones started later can still use the
    // earlier ones while they close.
    void TearDown() override {
        stop_nodes();
        Error_quit(env);
        Opt_Pkg_deinit(env);
        quit_string(env);
        Logger_quit(env);
        Stream_quit(env);
        BrannocEnv_destroy(env);
    }

    // Called from SetUp and TearDown rather than a constructor, so that a derived fixture's
    // override is the one that runs. An override replaces the step and has to leave a node manager
    // in the environment.
    virtual void start_nodes() { node_init(env); }
    virtual void stop_nodes() { node_quit(env); }

public:
    node_ptr find(int type, node_ptr left = nullptr, node_ptr right = nullptr) {
        return NodeMgr_find_node(nodes, type, left, right);
    }
    node_ptr atom(const char* name) {
        return find(ATOM, (node_ptr)UStringMgr_find_string(strings, name));
    }
    node_ptr number(int value) { return find(NUMBER, NODE_FROM_INT(value)); }

    BrannocEnv_ptr env = nullptr;
    NodeMgr_ptr nodes = nullptr;
    ErrorMgr_ptr errors = nullptr;
    UStringMgr_ptr strings = nullptr;
    OptsHandler_ptr opts = nullptr;
};

// The environment with the whole node package: printers and normalizer too.
class NodePkgEnv : public LibraryEnv {
protected:
    void start_nodes() override {
        node_pkg_init(env);
        WordNumber_init(env);
        words = (WordNumberMgr_ptr)BrannocEnv_get_value(env, ENV_WORD_NUMBER_MGR);
    }
    void stop_nodes() override {
        WordNumber_quit(env);
        node_pkg_quit(env);
    }

public:
    WordNumberMgr_ptr words = nullptr;

    MasterPrinter_ptr printer(const char* key) {
        return (MasterPrinter_ptr)BrannocEnv_get_value(env, key);
    }
    std::string print_with(const char* key, node_ptr n) {
        char* text = sprint_node(printer(key), n);
        // A null text fails the test but lets it go on with an empty string; ASSERT_NE cannot be
        // used in a function that returns a value.
        EXPECT_NE(nullptr, text);
        std::string result = text != nullptr ? text : "";
        MMfree(text);
        return result;
    }
    std::string wff(node_ptr n) { return print_with(ENV_WFF_PRINTER, n); }
    std::string iwff(node_ptr n) { return print_with(ENV_WFFPRINT_PRINTER, n); }
    std::string sexp(node_ptr n) { return print_with(ENV_SEXP_PRINTER, n); }

    // What the action writes on the error stream; a library error that the action raises is
    // caught and reported as thrown.
    std::string error_output(const std::function<void()>& action, bool* thrown = nullptr) {
        StreamMgr_ptr streams = (StreamMgr_ptr)BrannocEnv_get_value(env, ENV_STREAM_MANAGER);
        FILE* file = std::tmpfile();
        StreamMgr_set_error_stream(streams, file);
        bool raised = false;
        ErrorMgr_new_long_jmp(errors);
        try {
            action();
            ErrorMgr_cancel_long_jmp(errors);
        } catch (const BrannocError&) {
            raised = true;
        }
        if (thrown != nullptr) {
            *thrown = raised;
        }
        // The same file is written and then read, so it is flushed and set back to its start in
        // between.
        std::fflush(file);
        std::rewind(file);
        std::string text;
        for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
            text += (char)c;
        }
        StreamMgr_set_error_stream(streams, stderr);
        return text;
    }
};

#endif
