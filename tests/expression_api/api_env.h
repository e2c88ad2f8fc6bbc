/*
 * Gives tests a fixture that starts the library through its Manager before each test and quits it
 * afterwards. SetUp fetches the environment and from it the stream, option, node and string
 * managers, which the helpers then use to build nodes and declare variables. Error output is sent
 * to a captured file that errors_text() reads back. The raw pointers are usable only between SetUp
 * and TearDown, so a derived fixture has to call this SetUp before using them.
 */
#ifndef TESTS_EXPRESSION_API_API_ENV_H
#define TESTS_EXPRESSION_API_API_ENV_H

// The library and the API environment of a run, started and stopped by the manager.

#include "addons/src/addons/zentrov/enc/ZentEnc.h"
#include "core/cinit/brannoc_env.h"
#include "core/cinit/cinit.h"
#include "core/compile/compile_instantiation.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/opt/opt.h"
#include "core/opt/opts_handler.h"
#include "core/parser/smv_parser.h"
#include "core/utils/stream_mgr.h"
#include "core/utils/ustring.h"
#include "expression_api/environment.h"
#include "expression_api/expression_builder.h"
#include "expression_api/manager.h"
#include "tests/support/captured_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

class ApiEnv : public ::testing::Test {
protected:
    void SetUp() override {
        brannoc::Manager::initialize();
        api = brannoc::Manager::environment();
        env = api->get_brannoc_environment();
        streams = (StreamMgr_ptr)BrannocEnv_get_value(env, ENV_STREAM_MANAGER);
        // The stream is handed over with release(), which is why errors_text() later asks the
        // stream manager for it and not errors_file.
        StreamMgr_set_error_stream(streams, errors_file.release());
        opts = api->get_options();
        nodes = api->get_node_manager();
        strings = (UStringMgr_ptr)BrannocEnv_get_value(env, ENV_STRING_MGR);
    }

    void TearDown() override { brannoc::Manager::quit(); }

public:
    node_ptr find(int type, node_ptr left = nullptr, node_ptr right = nullptr) {
        return NodeMgr_find_node(nodes, type, left, right);
    }
    // The integer itself is packed into the left field; it is not a child node.
    node_ptr num(int value) { return find(NUMBER, NODE_FROM_INT(value)); }
    // The node of a declared name.
    node_ptr var(const std::string& name) {
        // The declaration is a temporary handle freed on return; the caller gets the plain node
        // and must not free it.
        std::unique_ptr<brannoc::Declaration> d(api->declaration(name));
        return brannoc::ScalarExpressionImpl::get(d->identifier_expression())->body();
    }
    // A new handle of the node, owned by the caller.
    std::unique_ptr<brannoc::Expression> handle(node_ptr n) {
        return std::unique_ptr<brannoc::Expression>(
            brannoc::ExpressionBuilder::get_instance().new_ScalarExpressionImpl(n));
    }
    // What the library wrote to its error stream so far.
    std::string errors_text() {
        std::FILE* file = StreamMgr_get_error_stream(streams);
        // Flushing and taking the position gives the length written so far. After reading from the
        // start, the position goes back to the end, so that later messages are appended and
        // earlier ones are not overwritten.
        std::fflush(file);
        long end = std::ftell(file);
        std::rewind(file);
        std::string result((size_t)end, '\0');
        result.resize(std::fread(&result[0], 1, result.size(), file));
        std::fseek(file, 0, SEEK_END);
        return result;
    }
    void declare_boolean(const std::string& name) {
        std::unique_ptr<brannoc::Type> t(brannoc::Type::new_boolean_type(*api));
        // The returned handle belongs to the caller and is not needed: the variable stays declared
        // in api, where var() finds it by name.
        delete api->declare_variable(name, *t);
    }
    void declare_range(const std::string& name, int low, int high) {
        std::unique_ptr<brannoc::Type> t(brannoc::Type::new_range_type(*api, low, high));
        delete api->declare_variable(name, *t);
    }
    void declare_integer(const std::string& name) {
        std::unique_ptr<brannoc::Type> t(brannoc::Type::new_integer_type(*api));
        delete api->declare_variable(name, *t);
    }

    test_support::CapturedFile errors_file;
    BrannocEnv_ptr env = nullptr;
    StreamMgr_ptr streams = nullptr;
    OptsHandler_ptr opts = nullptr;
    NodeMgr_ptr nodes = nullptr;
    UStringMgr_ptr strings = nullptr;
    brannoc::EnvironmentImpl* api = nullptr;
};

#endif
