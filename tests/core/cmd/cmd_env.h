#ifndef TESTS_CORE_CMD_CMD_ENV_H
#define TESTS_CORE_CMD_CMD_ENV_H

// A whole library environment with the output and error streams captured in temporary files, a
// scratch directory, and a command "rec" that records the words it is called with.

#include "core/cinit/brannoc_env.h"
#include "core/cinit/cinit.h"
#include "core/cmd/cmd.h"
#include "core/cmd/cmd_private.h"
#include "core/opt/opt.h"
#include "core/opt/opts_handler.h"
#include "core/utils/avl.h"
#include "core/utils/error_mgr.h"
#include "core/utils/stream_mgr.h"
#include "quarl/mm.h"
#include "quarl/util.h"
#include "tests/support/captured_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace cmd_test {

// The calls of "rec", each as its words joined by "|".
inline std::vector<std::string> calls;

inline int record(BrannocEnv_ptr env, int argc, char** argv) {
    (void)env;
    std::string call;
    for (int i = 0; i < argc; ++i) {
        call += (i > 0 ? "|" : "") + std::string(argv[i]);
    }
    calls.push_back(call);
    return 0;
}

} // namespace cmd_test

class CmdEnv : public ::testing::Test {
protected:
    void SetUp() override {
        BrannocCore_init_data();
        env = BrannocEnv_create();
        BrannocCore_init(env, nullptr, 0);
        opts = (OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER);
        errors = (ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER);
        streams = (StreamMgr_ptr)BrannocEnv_get_value(env, ENV_STREAM_MANAGER);
        StreamMgr_set_error_stream(streams, std::tmpfile());
        StreamMgr_set_output_stream(streams, std::tmpfile());
        cmd_test::calls.clear();
        Cmd_CommandAdd(env, "rec", cmd_test::record, 0, true);
        char pattern[] = "/tmp/cmd_test_XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        dir = pattern;
    }

    void TearDown() override {
        StreamMgr_set_error_stream(streams, stderr);
        StreamMgr_set_output_stream(streams, stdout);
        BrannocCore_quit(env);
        BrannocEnv_destroy(env);
        std::filesystem::remove_all(dir);
    }

public:
    std::string take_error() {
        return test_support::take_text(StreamMgr_get_error_stream(streams));
    }
    std::string take_output() {
        return test_support::take_text(StreamMgr_get_output_stream(streams));
    }

    void add_alias(const char* name, const std::vector<std::string>& words) {
        auto alias = (CmdAliasDescr*)MMalloc(sizeof(CmdAliasDescr));
        alias->name = util_strsav(name);
        alias->argc = (int)words.size();
        alias->argv = (char**)MMalloc(sizeof(char*) * (words.size() + 1));
        for (size_t i = 0; i < words.size(); ++i) {
            alias->argv[i] = util_strsav(words[i].c_str());
        }
        avl_insert((avl_tree*)BrannocEnv_get_value(env, CMD_ALIAS_TABLE), alias->name, alias);
    }

    void add_history(const char* line) {
        array_insert_last(char*, cmd_history(env), util_strsav(line));
    }

    BrannocEnv_ptr env = nullptr;
    OptsHandler_ptr opts = nullptr;
    ErrorMgr_ptr errors = nullptr;
    StreamMgr_ptr streams = nullptr;
    std::string dir;
};

#endif
