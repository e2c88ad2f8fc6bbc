#ifndef TESTS_CORE_PARSER_PARSER_ENV_H
#define TESTS_CORE_PARSER_PARSER_ENV_H

// A whole library environment for the model parser, with the error and output streams captured
// in temporary files, and helpers that read texts and print trees as s-expressions.

#include "core/cinit/brannoc_env.h"
#include "core/cinit/cinit.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/node/printers/master_printer.h"
#include "core/opt/opt.h"
#include "core/opt/opts_handler.h"
#include "core/parser/parser.h"
#include "core/parser/smv_parser.h"
#include "core/utils/entry_points.h"
#include "core/utils/error_mgr.h"
#include "core/utils/stream_mgr.h"
#include "core/utils/ustring.h"
#include "quarl/mm.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace parser_test {

// Whitespace runs as one blank, none inside parentheses, none at the ends: the shape of the
// s-expression printer's output without its layout.
inline std::string compact(const std::string& text) {
    std::string out;
    bool blank = false;
    for (char c : text) {
        if (c == ' ' || c == '\n' || c == '\t') {
            blank = true;
            continue;
        }
        if (blank && !out.empty() && out.back() != '(' && c != ')') {
            out += ' ';
        }
        blank = false;
        out += c;
    }
    return out;
}

inline int read_model_calls = 0;

inline void count_read_model() {
    ++read_model_calls;
}

} // namespace parser_test

class ParserEnv : public ::testing::Test {
protected:
    void SetUp() override {
        BrannocCore_init_data();
        env = BrannocEnv_create();
        BrannocCore_init(env, nullptr, 0);
        EntryPoints_compile().cmp_struct_set_read_model = parser_test::count_read_model;
        parser_test::read_model_calls = 0;
        nodes = (NodeMgr_ptr)BrannocEnv_get_value(env, ENV_NODE_MGR);
        opts = (OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER);
        errors = (ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER);
        streams = (StreamMgr_ptr)BrannocEnv_get_value(env, ENV_STREAM_MANAGER);
        strings = (UStringMgr_ptr)BrannocEnv_get_value(env, ENV_STRING_MGR);
        StreamMgr_set_error_stream(streams, std::tmpfile());
        brannoc_yylineno = 1;
        char pattern[] = "/tmp/parser_test_XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        dir = pattern;
    }

    void TearDown() override {
        StreamMgr_set_error_stream(streams, stderr);
        BrannocCore_quit(env);
        BrannocEnv_destroy(env);
        std::filesystem::remove_all(dir);
    }

public:
    // What the error stream received since the last call.
    std::string take_error() {
        FILE* file = StreamMgr_get_error_stream(streams);
        std::fflush(file);
        long end = std::ftell(file);
        std::rewind(file);
        std::string text((size_t)end, '\0');
        text.resize(std::fread(&text[0], 1, text.size(), file));
        std::rewind(file);
        EXPECT_EQ(0, ftruncate(fileno(file), 0));
        return text;
    }

    std::string sexp(node_ptr node) {
        auto printer = (MasterPrinter_ptr)BrannocEnv_get_value(env, ENV_SEXP_PRINTER);
        char* text = sprint_node(printer, node);
        std::string result = text != nullptr ? text : "<unprintable>";
        MMfree(text);
        return parser_test::compact(result);
    }

    std::string wff(node_ptr node) {
        auto printer = (MasterPrinter_ptr)BrannocEnv_get_value(env, ENV_WFF_PRINTER);
        char* text = sprint_node(printer, node);
        std::string result = text != nullptr ? text : "<unprintable>";
        MMfree(text);
        return result;
    }

    // The command's tree, or null when the parse failed.
    node_ptr command(const std::string& text) {
        const char* argv[2] = {nullptr, text.c_str()};
        node_ptr result = nullptr;
        return Parser_ReadCmdFromString(env, 2, argv, "", "", &result) == 0 ? result : nullptr;
    }

    // The expression of "SIMPWFF text ;" (the CONTEXT's body), or null.
    node_ptr simple(const std::string& text) {
        node_ptr result = nullptr;
        if (Parser_ReadSimpExprFromString(env, text.c_str(), &result) != 0) {
            return nullptr;
        }
        return cdr(car(result));
    }

    // A file holding the text, in the fixture's own directory.
    std::string write_file(const std::string& name, const std::string& text) {
        std::string path = dir + "/" + name;
        FILE* file = std::fopen(path.c_str(), "wb");
        EXPECT_NE(nullptr, file);
        if (file != nullptr) {
            std::fwrite(text.data(), 1, text.size(), file);
            std::fclose(file);
        }
        return path;
    }

    // The model's module list, or null when it was rejected.
    node_ptr model(const std::string& text) {
        std::string path = write_file("model.smv", text);
        return Parser_ReadSMVFromFile(env, path.c_str()) == 0 ? parsed_tree : nullptr;
    }

    node_ptr atom(const char* name) {
        return NodeMgr_find_node(nodes, ATOM, (node_ptr)UStringMgr_find_string(strings, name),
                                 nullptr);
    }

    std::string dir;
    BrannocEnv_ptr env = nullptr;
    NodeMgr_ptr nodes = nullptr;
    OptsHandler_ptr opts = nullptr;
    ErrorMgr_ptr errors = nullptr;
    StreamMgr_ptr streams = nullptr;
    UStringMgr_ptr strings = nullptr;
};

#endif
