// The package's lazy start, its set-up with and without the cone of influence, the guard of its
// commands with its texts, and its stop.

#include "core/bmc/bmc_pkg.h"
#include "core/compile/cmp_struct.h"
#include "core/enc/be/BeEnc.h"
#include "tests/core/bmc/bmc_env.h"

#include <cstdio>

namespace {

class BmcPkgTest : public BmcEnv {
public:
    // The environment without the BE machine and encoding, as before the package starts.
    void unload_be() {
        BeFsm_destroy((BeFsm_ptr)BrannocEnv_remove_value(env, ENV_BE_FSM));
        BeEnc_destroy((BeEnc_ptr)BrannocEnv_remove_value(env, ENV_BE_ENCODER));
        be_enc = nullptr;
        cmp_struct_unset_bmc_init(cmps);
        cmp_struct_unset_bmc_setup(cmps);
    }
    void TearDown() override {
        Bmc_Quit(env);
        cmp_struct_unset_bmc_setup(cmps);
        BmcEnv::TearDown();
    }
    // What the guard writes on a stream of its own, and its answer.
    std::pair<int, std::string> guard(bool forced) {
        FILE* file = std::tmpfile();
        int answer = Bmc_check_if_model_was_built(env, file, forced);
        return {answer, take_text(file)};
    }
};

const char* const kModel = "MODULE main\nVAR x : 0..3;\nASSIGN init(x) := 0;\n"
                           "  next(x) := (x + 1) mod 4;\n";

TEST_F(BmcPkgTest, SetUpBuildsTheMachineOnceStartedAndQuitTakesItDown) {
    ASSERT_NO_FATAL_FAILURE(load_bmc_model(kModel));
    unload_be();
    cmp_struct_set_build_bool_model(cmps);
    EXPECT_EQ(std::make_pair(1, std::string("Bmc must be setup before. Use the command "
                                            "\"bmc_setup\".\n")),
              guard(false));
    EXPECT_EQ(1, Bmc_check_if_model_was_built(env, nullptr, false));
    set_verbose_level(opts, 1);
    std::string log = logged([&] { EXPECT_EQ(0, Bmc_Pkg_bmc_setup(env, false)); });
    EXPECT_EQ(0u, log.find("Initializing the BMC package... \n")) << log;
    EXPECT_NE(std::string::npos, log.find("Building the BMC FSM... \nDone \n")) << log;
    ASSERT_TRUE(BrannocEnv_has_value(env, ENV_BE_ENCODER));
    ASSERT_TRUE(BrannocEnv_has_value(env, ENV_BE_FSM));
    EXPECT_GT(BeEnc_get_state_vars_num((BeEnc_ptr)BrannocEnv_get_value(env, ENV_BE_ENCODER)), 0);
    EXPECT_TRUE(cmp_struct_get_bmc_init(cmps));
    EXPECT_TRUE(cmp_struct_get_bmc_setup(cmps));
    EXPECT_EQ(0, guard(false).first);

    // Again: the machine is rebuilt, the package not started twice.
    log = logged([&] { EXPECT_EQ(0, Bmc_Pkg_bmc_setup(env, false)); });
    EXPECT_EQ("Building the BMC FSM... \nDone \n", log);
    ASSERT_TRUE(BrannocEnv_has_value(env, ENV_BE_FSM));

    EXPECT_EQ("Quitting the BMC package... \nDone \n", logged([&] { Bmc_Quit(env); }));
    EXPECT_FALSE(BrannocEnv_has_value(env, ENV_BE_FSM));
    EXPECT_FALSE(cmp_struct_get_bmc_init(cmps));
    EXPECT_TRUE(cmp_struct_get_bmc_setup(cmps));
    // Stopping a stopped package only logs.
    EXPECT_EQ("Quitting the BMC package... \nDone \n", logged([&] { Bmc_Quit(env); }));
    set_verbose_level(opts, 0);
}

TEST_F(BmcPkgTest, TheConeOfInfluenceDelaysTheMachine) {
    ASSERT_NO_FATAL_FAILURE(load_bmc_model(kModel));
    unload_be();
    cmp_struct_set_build_bool_model(cmps);
    set_cone_of_influence(opts);
    set_verbose_level(opts, 1);
    std::string log = logged([&] { EXPECT_EQ(0, Bmc_Pkg_bmc_setup(env, false)); });
    EXPECT_NE(std::string::npos, log.find("Construction of BE model is delayed due to use of COI\n"))
        << log;
    EXPECT_EQ(std::string::npos, log.find("Building the BMC FSM")) << log;
    EXPECT_FALSE(BrannocEnv_has_value(env, ENV_BE_FSM));
    EXPECT_FALSE(cmp_struct_get_bmc_setup(cmps));
    // Initialised under the cone of influence: the commands may run unless forced.
    EXPECT_EQ(0, guard(false).first);
    EXPECT_EQ(std::make_pair(1, std::string("Bmc must be setup before. Use the command "
                                            "\"bmc_setup -f\" as Cone Of Influence is "
                                            "enabled.\n")),
              guard(true));
    EXPECT_EQ(0, Bmc_Pkg_bmc_setup(env, true));
    EXPECT_TRUE(BrannocEnv_has_value(env, ENV_BE_FSM));
    EXPECT_EQ(0, guard(true).first);
    set_verbose_level(opts, 0);
    unset_cone_of_influence(opts);
}

} // namespace
