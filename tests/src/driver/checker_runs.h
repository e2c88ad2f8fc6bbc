// What the tests add to the runs of the verifier programs (tests/support/explorer/checker_runs.h):
// the number of runs at once and the masking of the local time.
#ifndef TARNWICK_TESTS_SRC_DRIVER_CHECKER_RUNS_H
#define TARNWICK_TESTS_SRC_DRIVER_CHECKER_RUNS_H

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <thread>

#include "tests/support/explorer/checker_runs.h"
#include "tests/support/text_shape.h"

namespace checker_runs {

// The number of programs to run at once: the machine's cores, at most four.
inline unsigned parallel_jobs() {
    return std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
}

// Replaces the local time of the log by "<time>" and the analysis time by "<seconds>", after
// checking their shapes.
inline std::string mask_times(const std::string& out) {
    std::string text = out;
    const std::string log_label = "Main: Log time is ";
    std::string::size_type at = text.find(log_label);
    if (at != std::string::npos) {
        const std::string::size_type from = at + log_label.size();
        const std::string::size_type to = text.find('\n', from);
        const std::string time = text.substr(from, to - from);
        EXPECT_TRUE(has_shape(time, "Aaa Aaa _9 99:99:99 9999")) << time;
        text = text.substr(0, from) + "<time>" + text.substr(to);
    }
    // Every figure that ends in "s" on a line of the statistics is a time.
    static const std::regex seconds(": [0-9.e+-]+s\n");
    text = std::regex_replace(text, seconds, ": <seconds>s\n");
    static const std::regex analysis("Analysis time: [0-9.e+-]+\n");
    return std::regex_replace(text, analysis, "Analysis time: <seconds>\n");
}

} // namespace checker_runs

#endif
