#include "core/cinit/cinit.h"
#include "core/dd/dd.h"

#include "core/cinit/brannoc_env.h"
#include "core/opt/opt.h"
#include "core/utils/entry_points.h"
#include "core/utils/stream_mgr.h"
#include "quarl/mm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::vector<std::string> recorded;

void record_step(const char* step, void*) {
    recorded.push_back(step);
}

void addon1_init(BrannocEnv_ptr) {
    recorded.push_back("addon1 init");
}
void addon1_quit(BrannocEnv_ptr) {
    recorded.push_back("addon1 quit");
}
void addon2_init(BrannocEnv_ptr) {
    recorded.push_back("addon2 init");
}
void addon2_quit(BrannocEnv_ptr) {
    recorded.push_back("addon2 quit");
}

const BrannocCoreAddon two_addons[] = {{addon1_init, addon1_quit}, {addon2_init, addon2_quit}};

const std::vector<std::string> init_order = {
    "init_memory",        "clear brannoc_historyFile",
    "Stream_init",        "Logger_init",
    "init_string",        "Opt_Pkg_init",
    "Error_init",         "preprocessors list",
    "node_pkg_init",      "set_pkg_init",
    "WordNumber_init",    "Cmd_Init",
    "PropPkg_init",       "Parser_Init",
    "Hrc_init",           "wff_pkg_init",
    "Compile_init",       "Dd_init",
    "Enc_init_encodings", "Fsm_init",
    "Bmc_init_opt",       "TracePkg_init",
    "Utils_pkg_init",
};

const std::vector<std::string> end_order = {
    "Utils_pkg_quit",
    "TracePkg_quit",
    "PropPkg_quit",
    "Bmc_Quit",
    "Enc_quit_encodings",
    "wff_pkg_quit",
    "Parser_Quit",
    "Compile_quit",
    "Hrc_quit",
    "Simulate_Pkg_quit",
    "preprocessors list",
    "Cmd_End",
    "Dd_quit",
    "WordNumber_quit",
    "set_pkg_quit",
    "node_pkg_quit",
    "note verbose_level",
    "Error_quit",
    "Opt_Pkg_deinit",
    "quit_string",
    "termination line",
    "close brannoc_historyFile",
    "Logger_quit",
    "Stream_quit",
};

const std::vector<std::string> reset_order = {
    "addon2 quit",        "addon1 quit",
    "TracePkg_quit",      "PropPkg_quit",
    "Bmc_Quit",           "Simulate_Pkg_quit",
    "Fsm_quit",           "Enc_quit_encodings",
    "Compile_quit",       "wff_pkg_quit",
    "Hrc_quit",           "Parser_Quit",
    "log clearing",       "Dd_quit",
    "WordNumber_quit",    "set_pkg_quit",
    "node_pkg_quit",      "log done",
    "node_pkg_init",      "set_pkg_init",
    "WordNumber_init",    "log restarting compiler",
    "Parser_Init",        "Hrc_init",
    "wff_pkg_init",       "Compile_init",
    "log restarting dd",  "Dd_init",
    "dynamic reordering", "Enc_init_encodings",
    "Fsm_init",           "PropPkg_init",
    "TracePkg_init",      "Simulate_Pkg_init",
    "log done",           "addon1 init",
    "addon2 init",
};

std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A temporary file by name, removed at the end of the test.
class TempPath {
public:
    TempPath() {
        char name[] = "/tmp/cinit_test_XXXXXX";
        int fd = mkstemp(name);
        close(fd);
        path_ = name;
    }
    ~TempPath() { std::remove(path_.c_str()); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

class CInitTest : public ::testing::Test {
protected:
    void SetUp() override {
        recorded.clear();
        CInit_set_step_hook(record_step, nullptr);
        BrannocCore_init_data();
        env = BrannocEnv_create();
    }
    void TearDown() override {
        CInit_set_step_hook(nullptr, nullptr);
        if (started) {
            BrannocCore_quit(env);
        }
        BrannocEnv_destroy(env);
    }
    void start(const BrannocCoreAddon* addons, int count) {
        BrannocCore_init(env, addons, count);
        started = true;
    }
    void stop() {
        BrannocCore_quit(env);
        started = false;
    }
    OptsHandler_ptr opts() { return (OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER); }

    BrannocEnv_ptr env = nullptr;
    bool started = false;
};

TEST_F(CInitTest, StartUpAndShutDownRunInTheirFixedOrders) {
    start(two_addons, 2);
    EXPECT_EQ(recorded, concat(init_order, {"addon1 init", "addon2 init"}));
    EXPECT_TRUE(BrannocEnv_get_flag(env, CINIT_INIT_FLAG));
    EXPECT_EQ(BrannocEnv_get_value(env, CINIT_ADDON_FUNS_NUM), (void*)2);
    recorded.clear();
    stop();
    EXPECT_EQ(recorded, concat({"addon2 quit", "addon1 quit"}, end_order));
    EXPECT_FALSE(BrannocEnv_get_flag(env, CINIT_INIT_FLAG));
    EXPECT_FALSE(BrannocEnv_has_value(env, CINIT_ADDON_FUNS));
}

TEST_F(CInitTest, StartUpWithoutAddonsStillSetsTheFlag) {
    start(nullptr, 0);
    EXPECT_EQ(recorded, init_order);
    EXPECT_TRUE(BrannocEnv_get_flag(env, CINIT_INIT_FLAG));
    EXPECT_FALSE(BrannocEnv_has_value(env, CINIT_ADDON_FUNS));
}

TEST_F(CInitTest, StartUpStoresEveryRuntimePackageAndShutDownRemovesThem) {
    start(nullptr, 0);
    const char* keys[] = {ENV_STREAM_MANAGER,   ENV_LOGGER,
                          ENV_STRING_MGR,       ENV_OPTS_HANDLER,
                          ENV_ERROR_MANAGER,    CINIT_PREPROCESSORS_LIST,
                          ENV_NODE_MGR,         ENV_WFF_PRINTER,
                          ENV_WFFPRINT_PRINTER, ENV_SEXP_PRINTER,
                          ENV_NODE_NORMALIZER,  ENV_WORD_NUMBER_MGR,
                          ENV_EXPR_MANAGER,     ENV_MASTER_LOGIC_RECOGNIZER,
                          "hash_timers"};
    for (const char* key : keys) {
        EXPECT_TRUE(BrannocEnv_has_value(env, key)) << key;
    }
    // The runtime below reaches the start-up package through its entry points.
    EXPECT_EQ(EntryPoints_cinit().BrannocCore_get_bug_report_message,
              &BrannocCore_get_bug_report_message);
    EXPECT_NE(EntryPoints_compile().sym_intern, nullptr);
    EXPECT_NE(EntryPoints_sat_bmc().Sat_NormalizeSatSolverName, nullptr);
    stop();
    for (const char* key : keys) {
        EXPECT_FALSE(BrannocEnv_has_value(env, key)) << key;
    }
}

TEST_F(CInitTest, ResetRestartsTheModelDependentPackages) {
    start(two_addons, 2);
    void* nodes_before = BrannocEnv_get_value(env, ENV_NODE_MGR);
    void* options_before = BrannocEnv_get_value(env, ENV_OPTS_HANDLER);
    recorded.clear();
    BrannocCore_reset(env);
    EXPECT_EQ(recorded, reset_order);
    EXPECT_EQ(BrannocEnv_get_value(env, ENV_OPTS_HANDLER), options_before);
    EXPECT_TRUE(BrannocEnv_has_value(env, ENV_NODE_MGR));
    (void)nodes_before;
    EXPECT_TRUE(BrannocEnv_has_value(env, ENV_EXPR_MANAGER));
    recorded.clear();
    stop();
    EXPECT_EQ(recorded, concat({"addon2 quit", "addon1 quit"}, end_order));
}

TEST_F(CInitTest, ResetEnablesDynamicReorderingOfTheNewManager) {
    start(nullptr, 0);
    set_dynamic_reorder(opts());
    set_reorder_method(opts(), 5);
    auto before = (DDMgr_ptr)BrannocEnv_get_value(env, ENV_DD_MGR);
    ASSERT_NE(before, nullptr);
    dd_autodyn_disable(before);
    BrannocCore_reset(env);
    auto after = (DDMgr_ptr)BrannocEnv_get_value(env, ENV_DD_MGR);
    ASSERT_NE(after, nullptr);
    int method = -1;
    EXPECT_EQ(dd_reordering_status(after, &method), 1);
    EXPECT_EQ(method, 5);
    stop();
}

// Redirects the process's standard error into a file while alive.
class StderrToFile {
public:
    explicit StderrToFile(const std::string& path) {
        std::fflush(stderr);
        saved_ = dup(2);
        FILE* file = std::fopen(path.c_str(), "w");
        dup2(fileno(file), 2);
        std::fclose(file);
    }
    ~StderrToFile() {
        std::fflush(stderr);
        dup2(saved_, 2);
        close(saved_);
    }

private:
    int saved_;
};

TEST_F(CInitTest, VerboseResetLogsItsPhases) {
    start(nullptr, 0);
    set_verbose_level(opts(), 3);
    TempPath log;
    {
        StderrToFile redirect(log.path());
        BrannocCore_reset(env);
    }
    set_verbose_level(opts(), 0);
    std::string text = read_file(log.path());
    const char* expected[] = {"Shutting down the system...\n",
                              "Clearing DD and node packages....",
                              "Done\n",
                              "Shutdown completed, rebooting the system...\n",
                              "Restarting the compiler....\n",
                              "Restarting the DD manager....",
                              "The system is now up and ready\n"};
    size_t at = 0;
    for (const char* line : expected) {
        size_t found = text.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << " in\n" << text;
        at = found;
    }
}

TEST_F(CInitTest, ShutDownWritesTheTerminationLineOnlyWhenVerbose) {
    for (int level : {0, 1}) {
        TempPath errors;
        start(nullptr, 0);
        set_verbose_level(opts(), level);
        StreamMgr_set_error_stream((StreamMgr_ptr)BrannocEnv_get_value(env, ENV_STREAM_MANAGER),
                                   std::fopen(errors.path().c_str(), "w"));
        BrannocCore_quit_extended(env, true);
        started = false;
        std::string text = read_file(errors.path());
        EXPECT_EQ(text.find("\nSuccessful termination\n") != std::string::npos, level == 1)
            << level << ": " << text;
    }
}

TEST_F(CInitTest, ToolDataValuesAndLifetime) {
    EXPECT_STREQ(BrannocCore_get_tool_name(), "Brannoc");
    EXPECT_STREQ(BrannocCore_get_tool_rc_file_name(), ".brannocrc");
    EXPECT_STREQ(BrannocCore_get_tool_version(), "1.0.0");
    EXPECT_STREQ(BrannocCore_get_build_date(), "Tue Dec  1 12:00:00 2026");
    EXPECT_STREQ(BrannocCore_get_prompt_string(), "Brannoc > ");
    EXPECT_STREQ(BrannocCore_get_library_name(), "Brannoc");
    EXPECT_STREQ(BrannocCore_get_library_version(), "1.0.0");
    EXPECT_STREQ(BrannocCore_get_library_build_date(), "Tue Dec  1 12:00:00 2026");
    EXPECT_EQ(std::string(BrannocCore_get_bug_report_message()).rfind("Please report bugs to <", 0),
              0u);
    EXPECT_STREQ(BrannocCore_get_library_bug_report_message(),
                 BrannocCore_get_bug_report_message());
    EXPECT_STREQ(BrannocCore_get_library_email(), BrannocCore_get_email());
    EXPECT_STREQ(BrannocCore_get_library_website(), BrannocCore_get_website());
    EXPECT_NE(BrannocCore_get_linked_addons(), nullptr);
    EXPECT_EQ(BrannocCore_get_batch_fun(), &cinitBatchMain);
    EXPECT_EQ(BrannocCore_get_banner_print_fun(), &CInit_BannerPrint);
    BrannocCore_set_tool_name("ABC");
    EXPECT_STREQ(BrannocCore_get_tool_rc_file_name(), ".abcrc");
    BrannocCore_set_prompt_string("> ");
    EXPECT_STREQ(BrannocCore_get_prompt_string(), "> ");
    start(nullptr, 0);
    stop();
    EXPECT_EQ(BrannocCore_get_tool_name(), nullptr);
    EXPECT_EQ(BrannocCore_get_banner_print_fun(), nullptr);
    BrannocCore_init_data();
}

TEST_F(CInitTest, KeepingToolDataAcrossShutDown) {
    start(nullptr, 0);
    BrannocCore_quit_extended(env, true);
    started = false;
    EXPECT_STREQ(BrannocCore_get_tool_name(), "Brannoc");
}

TEST_F(CInitTest, PreprocessorsListFollowsCpp) {
    const char* saved = std::getenv("CPP");
    std::string saved_value = saved != nullptr ? saved : "";
    setenv("CPP", "gcc -E -P", 1);
    start(nullptr, 0);
    EXPECT_EQ(get_preprocessors_num(env), 2);
    char* names = get_preprocessor_names(env);
    EXPECT_STREQ(names, "cpp m4 ");
    MMfree(names);
    EXPECT_STREQ(get_preprocessor_call(env, "cpp"), "gcc -E -P");
    EXPECT_STREQ(get_preprocessor_filename(env, "cpp"), "gcc");
    EXPECT_STREQ(get_preprocessor_call(env, "m4"), "m4");
    EXPECT_STREQ(get_preprocessor_filename(env, "m4"), "m4");
    EXPECT_EQ(get_preprocessor_call(env, "m5"), nullptr);
    EXPECT_EQ(get_preprocessor_filename(env, "cppx"), nullptr);
    stop();

    unsetenv("CPP");
    BrannocCore_init_data();
    start(nullptr, 0);
    EXPECT_STREQ(get_preprocessor_call(env, "cpp"), "cc -E -x c");
    EXPECT_STREQ(get_preprocessor_filename(env, "cpp"), "cc");
    stop();
    if (saved != nullptr) {
        setenv("CPP", saved_value.c_str(), 1);
    }
    BrannocCore_init_data();
}

TEST_F(CInitTest, PreprocessorPathOptions) {
    start(nullptr, 0);
    TempPath program;
    ASSERT_TRUE(set_pp_cpp_path(opts(), program.path().c_str()));
    EXPECT_EQ(get_preprocessor_call(env, "cpp"), program.path());
    std::string base = program.path().substr(program.path().rfind('/') + 1);
    EXPECT_EQ(get_preprocessor_filename(env, "cpp"), base);
    std::remove(program.path().c_str());
    EXPECT_EXIT(get_preprocessor_call(env, "cpp"), ::testing::ExitedWithCode(1),
                "Preprocessor file .* does not exist.");
    EXPECT_EXIT(get_preprocessor_filename(env, "cpp"), ::testing::ExitedWithCode(1),
                "Preprocessor file .* does not exist.");
}

TEST_F(CInitTest, VersionAndDataDirectory) {
    char* version = CInit_BrannocReadVersion();
    EXPECT_STREQ(version, "Brannoc 1.0.0 (compiled on Tue Dec  1 12:00:00 2026)");
    MMfree(version);

    const char* saved_home = std::getenv("HOME");
    std::string home = saved_home != nullptr ? saved_home : "";
    setenv("HOME", "/home/someone", 1);
    setenv("BRANNOC_LIBRARY_PATH", "~/share/lib", 1);
    char* library = CInit_BrannocObtainLibrary();
    EXPECT_STREQ(library, "/home/someone/share/lib");
    MMfree(library);
    unsetenv("BRANNOC_LIBRARY_PATH");
    library = CInit_BrannocObtainLibrary();
    EXPECT_STREQ(library, "/usr/local/share/brannoc");
    MMfree(library);
    BrannocCore_set_tool_name("Other");
    setenv("OTHER_LIBRARY_PATH", "/opt/other", 1);
    library = CInit_BrannocObtainLibrary();
    EXPECT_STREQ(library, "/opt/other");
    MMfree(library);
    unsetenv("OTHER_LIBRARY_PATH");
    if (saved_home != nullptr) {
        setenv("HOME", home.c_str(), 1);
    }
    BrannocCore_init_data();
}

std::string banner_text(void (*print)(FILE*)) {
    FILE* file = std::tmpfile();
    print(file);
    std::fflush(file);
    std::rewind(file);
    std::string text;
    char buffer[256];
    size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text.append(buffer, read);
    }
    std::fclose(file);
    return text;
}

TEST_F(CInitTest, Banners) {
    std::string plain = banner_text(CInit_BannerPrint);
    EXPECT_EQ(plain.rfind("*** This is Brannoc 1.0.0 (compiled on Tue Dec  1 12:00:00 2026)\n"
                          "*** Enabled addons are: ",
                          0),
              0u)
        << plain;
    EXPECT_NE(plain.find("*** For more information on Brannoc see <"), std::string::npos);
    EXPECT_NE(plain.find("*** or email to <"), std::string::npos);
    EXPECT_NE(plain.find("*** Please report bugs to <"), std::string::npos);
    EXPECT_NE(plain.find("*** This version of Brannoc is linked to the QUARL library version "
                         "1.0.0\n"),
              std::string::npos);
    EXPECT_NE(plain.find("*** This version of Brannoc is linked to the MiniSat SAT solver. \n"
                         "*** See "),
              std::string::npos);
    EXPECT_EQ(plain.find("is linked to Brannoc 1.0.0."), std::string::npos);
    std::string library = banner_text(CInit_BannerPrintLibrary);
    EXPECT_NE(library.find("*** This version of Brannoc is linked to Brannoc 1.0.0.\n"),
              std::string::npos);

    BrannocCore_set_linked_addons("");
    EXPECT_EQ(banner_text(CInit_BannerPrint).find("Enabled addons"), std::string::npos);

    std::string zchaff = banner_text(CInit_BannerPrint_zchaff);
    EXPECT_EQ(zchaff.rfind("WARNING *** This version of Brannoc is linked to the zchaff SAT"
                           "       ***\n",
                           0),
              0u)
        << zchaff;
    EXPECT_EQ(std::count(zchaff.begin(), zchaff.end(), '\n'), 9);
    BrannocCore_set_tool_name("AVeryLongToolName");
    EXPECT_EQ(banner_text(CInit_BannerPrint_zchaff)
                  .rfind("WARNING *** This version of AVeryLongToolName is linked to the zchaff "
                         "SAT ***\n",
                         0),
              0u);
    BrannocCore_init_data();
}

} // namespace
