// The add-on start-up through the core start-up: what every run of both programs starts.

#include "addons/src/addons/abstraction/abstraction.h"
#include "addons/src/addons/addons.h"
#include "addons/src/addons/qe/qe.h"
#include "addons/src/addons/zentrov/zentrov.h"
#include "core/cinit/brannoc_env.h"
#include "core/cinit/cinit.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/node/node_walker.h"
#include "core/opt/opt.h"
#include "core/opt/opts_handler.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const BrannocCoreAddon ADDONS[] = {{Addons_Init, Addons_Quit}};

// Raises the verbosity at the last package step, before the add-ons start.
void verbose_before_addons(const char* step, void* arg) {
    if (std::strcmp(step, "Utils_pkg_init") == 0) {
        auto opts = (OptsHandler_ptr)BrannocEnv_get_value((BrannocEnv_ptr)arg, ENV_OPTS_HANDLER);
        set_verbose_level(opts, 1);
    }
}

class StderrCapture {
public:
    StderrCapture() {
        std::fflush(stderr);
        saved_ = dup(2);
        FILE* file = std::tmpfile();
        fd_ = dup(fileno(file));
        std::fclose(file);
        dup2(fd_, 2);
    }
    ~StderrCapture() { restore(); }
    std::string text() {
        restore();
        std::string result;
        lseek(fd_, 0, SEEK_SET);
        char buffer[4096];
        ssize_t n;
        while ((n = read(fd_, buffer, sizeof buffer)) > 0) {
            result.append(buffer, (size_t)n);
        }
        return result;
    }

private:
    void restore() {
        if (saved_ >= 0) {
            std::fflush(stderr);
            dup2(saved_, 2);
            close(saved_);
            saved_ = -1;
        }
    }
    int saved_ = -1;
    int fd_ = -1;
};

// The lines in the order they appear.
std::vector<std::string> in_order(const std::string& text, const std::vector<std::string>& lines) {
    std::vector<std::pair<size_t, std::string>> found;
    for (const std::string& line : lines) {
        size_t at = text.find(line);
        if (at != std::string::npos) {
            found.emplace_back(at, line);
        }
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> result;
    for (const auto& f : found) {
        result.push_back(f.second);
    }
    return result;
}

const std::vector<std::string> ADDON_OPTIONS = {"qe.engine",
                                                "qe.zent.engine",
                                                "qe.hybrid.threshold_value",
                                                "qe.structural.core_engine",
                                                "qe.structural.low_level_enabled",
                                                "abstraction.engine",
                                                "cegar.refinement"};

class AddonsStartup : public ::testing::Test {
protected:
    void SetUp() override {
        BrannocCore_init_data();
        env = BrannocEnv_create();
    }
    void TearDown() override { BrannocEnv_destroy(env); }
    OptsHandler_ptr opts() { return (OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER); }
    std::string value(const char* name) {
        char* text = OptsHandler_get_string_representation_option_value(opts(), name);
        std::string result = text != nullptr ? text : "<none>";
        free(text);
        return result;
    }
    bool walkers_registered() {
        auto st = (SymbTable_ptr)BrannocEnv_get_value(env, ENV_SYMB_TABLE);
        auto checker = (MasterNodeWalker_ptr)SymbTable_get_type_checker(st);
        auto printer = (MasterNodeWalker_ptr)BrannocEnv_get_value(env, ENV_WFF_PRINTER);
        auto normalizer = (MasterNodeWalker_ptr)BrannocEnv_get_value(env, ENV_NODE_NORMALIZER);
        bool c = MasterNodeWalker_get_walker(checker, "APROB Checker") != nullptr;
        bool p = MasterNodeWalker_get_walker(printer, "APROB Printer") != nullptr;
        bool n = MasterNodeWalker_get_walker(normalizer, "APROB Normalizer") != nullptr;
        EXPECT_EQ(c, p);
        EXPECT_EQ(c, n);
        return c;
    }

    BrannocEnv_ptr env = nullptr;
};

TEST_F(AddonsStartup, StartAndStopOrdersOptionsAndWalkers) {
    StderrCapture capture;
    CInit_set_step_hook(verbose_before_addons, env);
    BrannocCore_init(env, ADDONS, 1);
    CInit_set_step_hook(nullptr, nullptr);

    EXPECT_EQ("hybrid", value("qe.engine"));
    EXPECT_EQ("allsmt", value("qe.zent.engine"));
    EXPECT_EQ("300", value("qe.hybrid.threshold_value"));
    EXPECT_EQ("hybrid", value("qe.structural.core_engine"));
    EXPECT_EQ("1", value("qe.structural.low_level_enabled"));
    EXPECT_TRUE(opt_zent_native_word_support(opts()));
    EXPECT_FALSE(opt_zent_dump_frac_as_float(opts()));
    EXPECT_EQ(ZENT_DUMP_FORMAT_ZENTROV, get_zent_dump_format(opts()));
    EXPECT_EQ("zentrov", value("zent_dump_format"));
    EXPECT_EQ("zent", value("abstraction.engine"));
    EXPECT_EQ("itp", value("cegar.refinement"));
    EXPECT_FALSE(OptsHandler_set_enum_option_value(opts(), "abstraction.engine", "cvc"));
    void* first_mgr = BrannocEnv_get_value(env, ABSTRACTION_MGR);
    EXPECT_NE(nullptr, first_mgr);
    EXPECT_EQ((void*)1, BrannocEnv_get_value(env, QE_OUTPUT_IDX));
    EXPECT_TRUE(BrannocEnv_get_flag(env, ZENTROV_INITIALIZED));
    EXPECT_TRUE(walkers_registered());

    Addons_Reset(env);
    for (const std::string& name : ADDON_OPTIONS) {
        EXPECT_TRUE(OptsHandler_is_option_registered(opts(), name.c_str())) << name;
    }
    EXPECT_NE(nullptr, BrannocEnv_get_value(env, ABSTRACTION_MGR));
    EXPECT_TRUE(walkers_registered());

    Addons_Quit(env);
    for (const std::string& name : ADDON_OPTIONS) {
        EXPECT_FALSE(OptsHandler_is_option_registered(opts(), name.c_str())) << name;
    }
    EXPECT_FALSE(walkers_registered());
    EXPECT_FALSE(BrannocEnv_has_value(env, ABSTRACTION_MGR));
    EXPECT_FALSE(BrannocEnv_get_flag(env, ZENTROV_INITIALIZED));
    // The SMT add-on's options stay, registered once per option handler.
    EXPECT_TRUE(OptsHandler_is_option_registered(opts(), OPT_ZENT_NATIVE_WORD_SUPPORT));
    Addons_Init(env);
    set_verbose_level(opts(), 0);
    BrannocCore_quit(env);

    std::string text = capture.text();
    const std::vector<std::string> init = {
        "Initializing the Zentrov package...", "Initializing the QE package...",
        "Initializing the Abstraction package...", "Initializing the Cegar package..."};
    const std::vector<std::string> quit = {
        "Quitting the Zentrov package...", "Quitting the Cegar package...",
        "Quitting the Abstraction package...", "Quitting the QE package..."};
    EXPECT_EQ(init, in_order(text, init)) << text;
    // The first stop (inside the reset) follows the first start.
    size_t first_quit = text.find("Quitting the Zentrov package...");
    ASSERT_NE(std::string::npos, first_quit) << text;
    EXPECT_EQ(quit, in_order(text.substr(first_quit), quit)) << text;
    EXPECT_LT(text.find("Initializing the Cegar package..."), first_quit);
}

TEST_F(AddonsStartup, QuietAtVerbosityZeroAndIdempotentPackageStart) {
    StderrCapture capture;
    BrannocCore_init(env, ADDONS, 1);
    Zentrov_init(env);
    EXPECT_TRUE(BrannocEnv_get_flag(env, ZENTROV_INITIALIZED));
    EXPECT_EQ(1, Zentrov_check_if_model_was_built(env, nullptr));
    FILE* hint = std::tmpfile();
    EXPECT_EQ(1, Zentrov_check_if_model_was_built(env, hint));
    EXPECT_EQ(48, std::ftell(hint));
    std::fclose(hint);
    EXPECT_TRUE(set_zent_dump_format(opts(), ZENT_DUMP_FORMAT_SMTLIB));
    EXPECT_EQ("smtlib", value("zent_dump_format"));
    EXPECT_TRUE(reset_zent_dump_format(opts()));
    EXPECT_EQ(ZENT_DUMP_FORMAT_ZENTROV, get_zent_dump_format(opts()));
    BrannocCore_quit(env);
    Zentrov_quit(env);
    std::string text = capture.text();
    EXPECT_EQ(std::string::npos, text.find("Initializing the")) << text;
    EXPECT_EQ(std::string::npos, text.find("Quitting the")) << text;
}

} // namespace
