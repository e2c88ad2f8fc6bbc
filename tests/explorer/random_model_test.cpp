/*
 * Checks a seeded generator of model texts: the same seed and parameters give the same text, each
 * generated text loads, and the wanted features turn up often enough over 120 seeds. Each sweep
 * turns a seed into text, loads it with Model::from_text, explores it under a limit of 20000
 * states and adds to counters, mostly by searching the text with occurrences(). The bounds after
 * each loop are minimum counts, so they fail when the generator stops producing a feature even
 * though each single model still loads.
 */
#include "tests/support/explorer/random_model.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/support/explorer/bip_explorer.h"
#include "tests/support/explorer/definition.h"

namespace {

using namespace tarnwick::explorer;

// Counts overlapping matches, because each search resumes one character after the last hit: "aa"
// is found twice in "aaa".
std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

TEST(RandomModel, TheSeedNamesTheModel) {
    EXPECT_EQ(random_model(7), random_model(7));
    EXPECT_NE(random_model(7), random_model(8));
    RandomModelParameters one;
    // The seed stays 7 and just the component limit changes, so a different text shows that the
    // parameters take part in the result.
    one.max_components = 1;
    EXPECT_NE(random_model(7, one), random_model(7));
}

// Every model type-checks and lies within its parameters; over a run of seeds every feature the
// generator promises occurs, and so do both verdicts.
TEST(RandomModel, ModelsLoadAndCoverTheirFeatures) {
    struct Seen {
        std::size_t reachable = 0;
        std::size_t unreachable = 0;
        std::size_t internal = 0;
        std::size_t if_statements = 0;
        std::size_t multi_port = 0;
        std::size_t data_transfer = 0;
        std::size_t two_targets = 0;
        std::size_t shared_types = 0;
    } seen;
    const RandomModelParameters parameters;
    Options options;
    options.state_limit = 20000;
    for (std::uint64_t seed = 1; seed <= 120; ++seed) {
        const std::string text = random_model(seed);
        // Puts the whole model text into a failure message, so a failing seed can be studied
        // without running the generator again.
        SCOPED_TRACE(text);
        const Model model = Model::from_text(text);
        const Definition& definition = model.definition();
        ASSERT_GE(definition.components.size(), 1u);
        ASSERT_LE(definition.components.size(), parameters.max_components);
        for (const Component& component : definition.components) {
            ASSERT_GE(component.places.size(), 2u);
            ASSERT_LE(component.places.size(), parameters.max_places);
        }
        // Adds 1 when the text declares fewer atom types than the model has components, which
        // means that two components share a type: 2 types for 3 components count, 3 for 3 do not.
        seen.shared_types += occurrences(text, "atom type ") < definition.components.size();
        for (const Connector& connector : definition.connectors) {
            ASSERT_LE(connector.participants.size(), parameters.max_connector_ports);
            // This counter and the next grow per connector, so one model can add several; the
            // other counters grow by at most one per model.
            seen.multi_port += connector.participants.size() > 1;
            seen.data_transfer += connector.participants.size() > 1 && connector.down_action;
        }
        seen.internal += occurrences(text, "internal from") > 0;
        seen.if_statements += occurrences(text, "if (") > 0;
        // Searches from the BIPTARGET marker to the end, so commas in earlier parts of the model
        // do not count. The marker must be present, since substr throws when find returns npos.
        seen.two_targets += occurrences(text.substr(text.find("BIPTARGET")), ",") > 0;
        try {
            const Result result = explore(model, options);
            seen.reachable += result.verdict == Verdict::Reachable;
            seen.unreachable += result.verdict == Verdict::Unreachable;
        } catch (const ExplorerError&) {
            // Overflow on some run: no verdict, as for a model above the state limit.
        }
    }
    EXPECT_GT(seen.reachable, 20u);
    EXPECT_GT(seen.unreachable, 20u);
    EXPECT_GT(seen.internal, 20u);
    EXPECT_GT(seen.if_statements, 20u);
    EXPECT_GT(seen.multi_port, 20u);
    EXPECT_GT(seen.data_transfer, 5u);
    EXPECT_GT(seen.two_targets, 5u);
    EXPECT_GT(seen.shared_types, 5u);
}

// With floats and folded literals on request every model still type-checks; float data, float
// ports with their connectors, folded literals and both verdicts occur. Without them no model
// has either.
TEST(RandomModel, FloatsAndFoldedLiteralsOnRequest) {
    RandomModelParameters parameters;
    parameters.float_percent = 30;
    parameters.folding_percent = 20;
    std::size_t floats = 0;
    std::size_t float_connectors = 0;
    std::size_t folded = 0;
    std::size_t exponents = 0;
    std::size_t reachable = 0;
    std::size_t unreachable = 0;
    Options options;
    options.state_limit = 20000;
    for (std::uint64_t seed = 1; seed <= 120; ++seed) {
        const std::string text = random_model(seed, parameters);
        SCOPED_TRACE(text);
        const Model model = Model::from_text(text);
        floats += occurrences(text, "data float ") > 0;
        float_connectors += occurrences(text, "(Real_t q0, Real_t q1") > 0;
        // The sum is formed before the comparison, so a model with one or both spellings of a
        // folded literal adds 1.
        folded += occurrences(text, "(-(") + occurrences(text, " * 3) / 3.0000)") > 0;
        exponents += occurrences(text, "e-") + occurrences(text, "E-") > 0;
        const Result result = explore(model, options);
        reachable += result.verdict == Verdict::Reachable;
        unreachable += result.verdict == Verdict::Unreachable;
        // The same seed with default parameters must show neither marker, which ties both features
        // to the two percentages set above.
        const std::string plain = random_model(seed);
        EXPECT_EQ(occurrences(plain, "float"), 0u);
        EXPECT_EQ(occurrences(plain, "(-("), 0u);
    }
    EXPECT_GT(floats, 40u);
    EXPECT_GT(float_connectors, 3u);
    EXPECT_GT(folded, 20u);
    EXPECT_GT(exponents, 20u);
    EXPECT_GT(reachable, 20u);
    EXPECT_GT(unreachable, 20u);
}

} // namespace
