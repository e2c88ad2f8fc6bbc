/*
 * Checks the rows that pairwise_cover picks to exercise combinations of option values without
 * running the full product. One option is the context, and its value decides which of the others
 * act. cover_cases supplies the option sets, and the main test searches the rows for each pair
 * that is due, using acts to tell which pairs count. The other tests check repeatability, the
 * number of rows and the refused inputs.
 */
#include "tests/support/explorer/option_cover.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace tarnwick::explorer;

struct CoverCase {
    const char* name;
    // Each option has a name, its values and the context values under which it acts; an empty last
    // list, as for level, ties it to none in particular.
    std::vector<CoverOption> options;
    // Index of the context option within options. One case uses 1, so the context need not come
    // first.
    std::size_t context;
};

const std::vector<std::string> two = {"false", "true"};

// The set with the switches must stay last: two later tests fetch it with back(), and their row
// bound is worked out from its values.
std::vector<CoverCase> cover_cases() {
    return {
        {"context alone", {{"kind", {"a", "b", "c"}, {}}}, 0},
        {"one other option", {{"kind", {"a", "b"}, {}}, {"x", {"0", "1", "2"}, {}}}, 0},
        {"single values", {{"kind", {"a"}, {}}, {"x", {"0"}, {}}, {"y", {"0"}, {}}}, 0},
        {"options acting under no row's context",
         {{"x", two, {}}, {"kind", {"a", "b"}, {}}, {"y", two, {"c"}}, {"z", {"0", "1", "2"}, {}}},
         1},
        {"switches of some kinds",
         {{"kind", {"plain", "left", "right", "both"}, {}},
          {"order", {"0", "1", "2"}, {}},
          {"search", {"bfs", "dfs"}, {}},
          {"level", {"-2", "0", "1", "3"}, {}},
          {"l1", two, {"left", "both"}},
          {"l2", two, {"left", "both"}},
          {"l3", {"-1", "0", "1", "2", "8"}, {"left", "both"}},
          {"r1", two, {"right", "both"}},
          {"r2", {"p", "q", "r"}, {"right"}},
          {"b1", two, {"both"}}},
         0},
    };
}

// Brute force: every value pair of two options acting under a context value stands in a row of
// that value, every row keeps to the values, and every value of every option is used.
TEST(OptionCover, EveryPairActingTogetherStandsInARowOfItsContext) {
    for (const CoverCase& each : cover_cases()) {
        SCOPED_TRACE(each.name);
        const std::vector<CoverOption>& options = each.options;
        const std::vector<CoverRow> rows = pairwise_cover(options, each.context, 17);
        ASSERT_FALSE(rows.empty());
        // Rows hold indices into the values, not the values themselves. Their length and range are
        // checked first because the loops below index with them.
        for (const CoverRow& row : rows) {
            ASSERT_EQ(row.size(), options.size());
            for (std::size_t i = 0; i < options.size(); ++i) {
                ASSERT_LT(row[i], options[i].values.size());
            }
        }
        for (std::size_t c = 0; c < options[each.context].values.size(); ++c) {
            const std::string& context_value = options[each.context].values[c];
            // Checked apart from the pairs, since a context value needs a row even if no pair acts
            // under it, as in "context alone".
            bool context_used = false;
            for (const CoverRow& row : rows) {
                context_used = context_used || row[each.context] == c;
            }
            EXPECT_TRUE(context_used) << context_value;
            for (std::size_t a = 0; a < options.size(); ++a) {
                for (std::size_t b = a + 1; b < options.size(); ++b) {
                    // The context is left out of the pairs because each search already fixes it to
                    // c. In "one other option" no pair remains, so x is covered only by the check
                    // of used values further down.
                    if (a == each.context || b == each.context ||
                        !acts(options[a], context_value) || !acts(options[b], context_value)) {
                        continue;
                    }
                    for (std::size_t va = 0; va < options[a].values.size(); ++va) {
                        for (std::size_t vb = 0; vb < options[b].values.size(); ++vb) {
                            bool found = false;
                            for (const CoverRow& row : rows) {
                                // All three must meet in one row. For l1 and r1 only rows with
                                // kind "both" count, since l1 does not act under "right" nor r1
                                // under "left"; the same values side by side in a row of another
                                // kind prove nothing.
                                found = found ||
                                        (row[each.context] == c && row[a] == va && row[b] == vb);
                            }
                            EXPECT_TRUE(found) << context_value << ": " << options[a].name << "="
                                               << options[a].values[va] << ", " << options[b].name
                                               << "=" << options[b].values[vb];
                        }
                    }
                }
            }
        }
        // Looks over the rows of all contexts together, so it also catches values of options that
        // had no partner to form a pair with.
        for (std::size_t i = 0; i < options.size(); ++i) {
            for (std::size_t v = 0; v < options[i].values.size(); ++v) {
                bool used = false;
                for (const CoverRow& row : rows) {
                    used = used || row[i] == v;
                }
                // An option acting under no value of the context may miss values.
                bool acting = false;
                // y acts only under "c", which kind never takes, so its values may stay unused; an
                // option that acts under at least one context value must show all of its values.
                for (const std::string& context_value : options[each.context].values) {
                    acting = acting || acts(options[i], context_value);
                }
                if (acting) {
                    EXPECT_TRUE(used) << options[i].name << "=" << options[i].values[v];
                }
            }
        }
    }
}

TEST(OptionCover, TheSeedNamesTheRows) {
    const std::vector<CoverOption> options = cover_cases().back().options;
    // Equal seeds must give the same rows in the same order; nothing is demanded of different
    // seeds.
    EXPECT_EQ(pairwise_cover(options, 0, 5), pairwise_cover(options, 0, 5));
}

// Far fewer rows than the product of the values (4 * 3 * 2 * 4 * 2 * 2 * 5 * 2 * 3 * 2).
TEST(OptionCover, RowsStayNearTheLargestPairCount) {
    const std::vector<CoverOption> options = cover_cases().back().options;
    const std::vector<CoverRow> rows = pairwise_cover(options, 0, 5);
    // Under "both" the level and l3 options alone need 4 * 5 rows.
    EXPECT_LE(rows.size(), 4u * 40u);
}

TEST(OptionCover, ValuelessOptionsAndAMissingContextAreRefused) {
    // An option without values leaves nothing to put in its place in a row.
    EXPECT_THROW(pairwise_cover({{"kind", {"a"}, {}}, {"x", {}, {}}}, 0, 1), std::invalid_argument);
    // Index 1 lies just past the single option, so there is no context to read.
    EXPECT_THROW(pairwise_cover({{"kind", {"a"}, {}}}, 1, 1), std::invalid_argument);
}

} // namespace
