// The eight built-in printers on the fixture trace, each against its golden file: the default
// settings, defines off, a range from step 2 and anonymised names. Set TRACE_GOLDEN_UPDATE=1 to
// rewrite the files from what the printers give.

#include "tests/core/trace/trace_env.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

const std::string golden_dir = TARNWICK_TEST_DATA "/core/trace";

std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class PluginGolden : public TraceEnv {
protected:
    void SetUp() override {
        TraceEnv::SetUp();
        ASSERT_NO_FATAL_FAILURE(load_model(trace_test::fixture_model()));
    }

public:
    // The fixture trace printed with a fresh manager (so that it is trace 1) and options made
    // from the environment, adjusted by the setting.
    std::string variant(int plugin, const std::function<void(TraceOpt_ptr)>& setting) {
        TracePkg_init(env);
        int index = register_trace(fixture_trace());
        TraceOpt_ptr opt = TraceOpt_create_from_env(env);
        setting(opt);
        int result = -2;
        std::string out = print(plugin, index, opt, &result);
        TraceOpt_destroy(opt);
        EXPECT_EQ(0, result) << plugin;
        return out;
    }

    std::string all_variants(int plugin) {
        std::string text = "=== defaults ===\n";
        text += variant(plugin, [](TraceOpt_ptr) {});
        text += "=== show_defines off ===\n";
        set_option("traces_show_defines", "0");
        text += variant(plugin, [](TraceOpt_ptr) {});
        set_option("traces_show_defines", "1");
        text += "=== from step 2 ===\n";
        text += variant(plugin, [](TraceOpt_ptr opt) { TraceOpt_set_from_here(opt, 2); });
        text += "=== obfuscated ===\n";
        text += variant(plugin, [](TraceOpt_ptr opt) { TraceOpt_set_obfuscate(opt, true); });
        return text;
    }
};

TEST_F(PluginGolden, EveryPluginPrintsItsGoldenText) {
    bool update = std::getenv("TRACE_GOLDEN_UPDATE") != nullptr;
    for (int plugin = 0; plugin < 8; ++plugin) {
        std::string path = golden_dir + "/plugin_" + std::to_string(plugin) + ".txt";
        std::string text = all_variants(plugin);
        if (update) {
            std::ofstream(path) << text;
        }
        EXPECT_EQ(read_file(path), text) << path;
    }
    EXPECT_EQ("", take_errors());
}

} // namespace
