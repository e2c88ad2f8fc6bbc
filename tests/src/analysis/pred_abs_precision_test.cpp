/*
 * Tests the container that records which predicates are used at which program node, and the
 * equality of the predicates in it. Adding a predicate at a node also puts a copy into a global
 * set; the kind selected later decides whether asking a node yields its own set, the global set or
 * their union. The same kind steers the statistics and the printed text, so the tests fill one
 * precision and switch its kind between checks. Asking a node can itself add an empty map entry
 * under the local kind, which makes the order of calls matter.
 */
#include "src/analysis/pred_abs_precision.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/src/analysis/predicate_fixture.h"

namespace tarnwick {
namespace {

using testing::PrecisionLine;
using testing::PredicateTest;
using testing::split_precision_text;

using Texts = std::multiset<std::string>;

// A multiset ignores the iteration order but keeps repetitions, so a predicate delivered twice,
// from the node's set and from the global one, makes a comparison fail.
Texts texts_of(PredAbsPrecision::const_iterator begin, PredAbsPrecision::const_iterator end) {
    Texts texts;
    for (auto it = begin; it != end; ++it) {
        texts.insert((*it)->expression()->to_string());
    }
    return texts;
}

// Without a node argument begin() and end() run over the map from nodes to predicate sets, so this
// counts nodes with an entry, including those whose set is empty.
std::size_t entries(const PredAbsPrecision& precision) {
    std::size_t count = 0;
    for (auto it = precision.begin(); it != precision.end(); ++it) {
        ++count;
    }
    return count;
}

std::string printed(const PredAbsPrecision& precision) {
    std::ostringstream out;
    out << precision;
    return out.str();
}

class PredAbsPrecisionTest : public PredicateTest {};

TEST_F(PredAbsPrecisionTest, PredicatesAreEqualAndHashedByTheirExpression) {
    std::unique_ptr<Predicate> a(pred(1));
    std::unique_ptr<Predicate> same(pred(1));
    std::unique_ptr<Predicate> other(pred(2));
    EXPECT_TRUE(a->equals(*same));
    EXPECT_EQ(a->hash_code(), same->hash_code());
    EXPECT_FALSE(a->equals(*other));
    EXPECT_TRUE(EqPredicate()(a.get(), same.get()));
    // The abstraction variable takes no part: a predicate with another variable is still equal.
    std::unique_ptr<Predicate> renamed(new Predicate(atom(1).release(), v("y").release()));
    EXPECT_TRUE(a->equals(*renamed));
    EXPECT_EQ(HashPredicate()(a.get()), HashPredicate()(renamed.get()));
    // A clone is a new pair of expressions, equal to the source.
    std::unique_ptr<Predicate> copy(a->clone());
    // Different pointers with equal contents: the copy can outlive the source or be destroyed
    // before it.
    EXPECT_NE(copy->expression(), a->expression());
    EXPECT_TRUE(copy->equals(*a));
    EXPECT_TRUE(copy->abstraction_variable()->equals(*a->abstraction_variable()));
    // The abstraction variable is named after the printed predicate.
    EXPECT_NE(a->abstraction_variable()->to_string().find(text(1)), std::string::npos)
        << a->abstraction_variable()->to_string();
}

TEST_F(PredAbsPrecisionTest, AddingAtNodesKeepsOneGlobalCopy) {
    PredAbsPrecision precision;
    EXPECT_EQ(precision.predicate_use_kind(), PredAbsPrecision::GLOBAL_PREDICATES);
    CFANode& n1 = node();
    CFANode& n2 = node();
    // An accepted predicate belongs to the precision from here on. A refused one remains the
    // caller's, which is why the duplicate below is held by a smart pointer and passed with get().
    ASSERT_TRUE(precision.add_predicate(n1, pred(1)));
    std::unique_ptr<Predicate> again(pred(1));
    EXPECT_FALSE(precision.add_predicate(n1, again.get()));
    // Duplicates are judged per node: n2 accepts a predicate equal to the one at n1, while the
    // global set still ends up with a single copy.
    EXPECT_TRUE(precision.add_predicate(n2, pred(1)));
    EXPECT_EQ(texts_of(precision.global_begin(), precision.global_end()), Texts{text(1)});

    // The default kind is global, under which begin(n1) would give the global set, so the kind
    // must change before the nodes' own sets can be seen.
    precision.set_predicate_use_kind(PredAbsPrecision::LOCAL_PREDICATES);
    EXPECT_EQ(texts_of(precision.begin(n1), precision.end(n1)), Texts{text(1)});
    EXPECT_EQ(texts_of(precision.begin(n2), precision.end(n2)), Texts{text(1)});
    // The node's predicate and the global copy are different objects.
    EXPECT_NE(*precision.begin(n1), *precision.global_begin());

    // A refused global predicate stays with the caller.
    std::unique_ptr<Predicate> global(pred(1));
    EXPECT_FALSE(precision.add_global_predicate(global.get()));
    EXPECT_TRUE(precision.add_global_predicate(pred(5)));
    EXPECT_EQ(texts_of(precision.global_begin(), precision.global_end()),
              (Texts{text(1), text(5)}));
}

// Which predicates a node gets, by kind, with the entries of the map that each asking creates.
TEST_F(PredAbsPrecisionTest, PredicatesOfANodeByKind) {
    PredAbsPrecision precision;
    CFANode& own = node();
    CFANode& bare = node();
    // Both predicates reach the global set as well, so with the third one added below it holds
    // three while the node itself has two.
    precision.add_predicate(own, pred(1));
    precision.add_predicate(own, pred(2));
    precision.add_global_predicate(pred(3));
    ASSERT_EQ(entries(precision), 1u);

    precision.set_predicate_use_kind(PredAbsPrecision::GLOBAL_PREDICATES);
    const Texts global{text(1), text(2), text(3)};
    EXPECT_EQ(texts_of(precision.begin(own), precision.end(own)), global);
    EXPECT_EQ(texts_of(precision.begin(bare), precision.end(bare)), global);
    EXPECT_EQ(entries(precision), 1u);

    precision.set_predicate_use_kind(PredAbsPrecision::GLOCAL_PREDICATES);
    // The node's own predicates are equal to global copies: each is used once.
    EXPECT_EQ(texts_of(precision.begin(own), precision.end(own)), global);
    EXPECT_EQ(texts_of(precision.begin(bare), precision.end(bare)), global);
    EXPECT_EQ(entries(precision), 1u) << "a node without predicates gets no entry";

    precision.set_predicate_use_kind(PredAbsPrecision::LOCAL_PREDICATES);
    EXPECT_EQ(texts_of(precision.begin(own), precision.end(own)), (Texts{text(1), text(2)}));
    // Looking up a node without predicates under the local kind inserts an empty set for it, so
    // the count of entries goes from 1 to 2 although nothing was added.
    EXPECT_EQ(texts_of(precision.begin(bare), precision.end(bare)), Texts{});
    EXPECT_EQ(entries(precision), 2u) << "the empty entry of the node asked";
    // The empty entry is no location.
    const PredAbsPrecisionStat* stat = precision.stat();
    // Two predicates over one location give an average of 2. Counting the empty entry as a
    // location would halve it to 1.
    EXPECT_EQ(stat->predicates, 2u);
    EXPECT_EQ(stat->average, 2u);
    EXPECT_EQ(stat->max, 2u);

    // A global predicate added only globally reaches a glocal node next to its own ones.
    precision.set_predicate_use_kind(PredAbsPrecision::GLOCAL_PREDICATES);
    CFANode& third = node();
    // Predicate 7 goes to the node and to the global set. The union has four members, not five,
    // because the two equal copies count once.
    precision.add_predicate(third, pred(7));
    EXPECT_EQ(texts_of(precision.begin(third), precision.end(third)),
              (Texts{text(1), text(2), text(3), text(7)}));
}

TEST_F(PredAbsPrecisionTest, UnknownKindFailsWhenPredicatesAreRequested) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    PredAbsPrecision precision;
    CFANode& n = node();
    precision.add_predicate(n, pred(1));
    // The setter accepts any number; the value is checked by an assertion when a node's predicates
    // are requested, hence the death tests only in builds that keep assertions.
    precision.set_predicate_use_kind(7);
    EXPECT_EQ(precision.predicate_use_kind(), 7);
#ifndef NDEBUG
    EXPECT_DEATH(precision.begin(n), "predicate_use_kind_ == GLOCAL_PREDICATES");
    EXPECT_DEATH(precision.end(n), "predicate_use_kind_ == GLOCAL_PREDICATES");
#endif
    // Printing writes nothing; the statistics count as for local predicates.
    EXPECT_EQ(printed(precision), "");
    const PredAbsPrecisionStat* stat = precision.stat();
    EXPECT_EQ(stat->predicates, 1u);
    EXPECT_EQ(stat->average, 1u);
    EXPECT_EQ(stat->max, 1u);
}

// Statistics for one layout, node sets {1,2}, {2,3,4,5}, {} (asked under the local kind) and a
// global predicate 9, under each kind.
TEST_F(PredAbsPrecisionTest, StatisticsByKind) {
    struct Row {
        PredAbsPrecision::PredicateUse kind;
        std::uint64_t predicates, average, max;
    };
    // Union of node sets {1,...,5}: 5. Global set: {1,...,5,9}: 6.
    // Local: locations 2, sum 6. Glocal: 3 locations (the empty one too), sum 6 + 3 * 6.
    const std::vector<Row> rows = {
        {PredAbsPrecision::LOCAL_PREDICATES, 5, 3, 4},
        {PredAbsPrecision::GLOBAL_PREDICATES, 6, 6, 6},
        {PredAbsPrecision::GLOCAL_PREDICATES, 11, 8, 10},
    };
    PredAbsPrecision precision;
    CFANode& a = node();
    CFANode& b = node();
    CFANode& empty = node();
    for (int i : {1, 2}) {
        precision.add_predicate(a, pred(i));
    }
    for (int i : {2, 3, 4, 5}) {
        precision.add_predicate(b, pred(i));
    }
    precision.add_global_predicate(pred(9));
    precision.set_predicate_use_kind(PredAbsPrecision::LOCAL_PREDICATES);
    // Called for its side effect: under the local kind it creates the empty entry for this node.
    // Under the other two kinds no entry would appear and the glocal average would be taken over
    // two locations.
    precision.begin(empty);
    ASSERT_EQ(entries(precision), 3u);
    // One object serves all rows, so the numbers must be computed anew for the current kind each
    // time stat() is called.
    for (const Row& row : rows) {
        precision.set_predicate_use_kind(row.kind);
        const PredAbsPrecisionStat* stat = precision.stat();
        EXPECT_EQ(stat->predicates, row.predicates) << row.kind;
        EXPECT_EQ(stat->average, row.average) << row.kind;
        EXPECT_EQ(stat->max, row.max) << row.kind;
    }
}

TEST_F(PredAbsPrecisionTest, EmptyPrecisionHasZeroStatisticsAndNoText) {
    for (auto kind : {PredAbsPrecision::LOCAL_PREDICATES, PredAbsPrecision::GLOBAL_PREDICATES,
                      PredAbsPrecision::GLOCAL_PREDICATES}) {
        // No predicates and no locations: the averages must come out as 0 without a division by
        // zero, whichever kind is set.
        PredAbsPrecision precision;
        precision.set_predicate_use_kind(kind);
        std::ostringstream out;
        out << *precision.stat();
        EXPECT_EQ(out.str(), "Precision : \n"
                             "  Number of discovered predicates : 0\n"
                             "  Average number of predicates per location : 0\n"
                             "  Max number of predicates in a location : 0\n");
        EXPECT_EQ(printed(precision), "");
    }
    // Left at the default global kind. Average and maximum equal the size of the global set even
    // though no node has an entry, because under this kind any node would use all three.
    PredAbsPrecision global_only;
    for (int i : {1, 2, 3}) {
        global_only.add_global_predicate(pred(i));
    }
    const PredAbsPrecisionStat* stat = global_only.stat();
    EXPECT_EQ(stat->predicates, 3u);
    EXPECT_EQ(stat->average, 3u);
    EXPECT_EQ(stat->max, 3u);
}

// Five predicates to a line, each line with its own prefix; local lines end with a newline, the
// global text does not; the glocal kind prints nothing.
TEST_F(PredAbsPrecisionTest, PrintsFivePredicatesALine) {
    struct Row {
        int count;
        std::vector<std::size_t> line_sizes;
    };
    // The sizes surround the line limit: 5 fills one line without starting an empty second one, 6
    // spills one item over, and 11 gives two full lines and a rest of one.
    for (const Row& row : std::vector<Row>{{1, {1}}, {5, {5}}, {6, {5, 1}}, {11, {5, 5, 1}}}) {
        PredAbsPrecision precision;
        CFANode& n = node();
        std::multiset<std::string> expected;
        for (int i = 0; i < row.count; ++i) {
            // With a single node its own set and the global set have the same members, so one
            // expected multiset serves both kinds.
            precision.add_predicate(n, pred(i));
            expected.insert(text(i));
        }
        const std::string local_prefix = "PRED[" + std::to_string(n.id()) + "] : ";
        for (auto kind :
             {PredAbsPrecision::LOCAL_PREDICATES, PredAbsPrecision::GLOBAL_PREDICATES}) {
            precision.set_predicate_use_kind(kind);
            // Inside this loop the name stands for the printed output and hides the fixture's
            // text(int), which is why the expected items are collected beforehand.
            const std::string text = printed(precision);
            bool newline = false;
            std::vector<PrecisionLine> lines = split_precision_text(text, newline);
            EXPECT_EQ(newline, kind == PredAbsPrecision::LOCAL_PREDICATES) << text;
            ASSERT_EQ(lines.size(), row.line_sizes.size()) << text;
            for (std::size_t i = 0; i < lines.size(); ++i) {
                EXPECT_EQ(lines[i].prefix, kind == PredAbsPrecision::LOCAL_PREDICATES
                                               ? local_prefix
                                               : std::string("PRED : "));
                EXPECT_EQ(lines[i].items.size(), row.line_sizes[i]) << text;
            }
            // Joining the pieces has to give back the exact output, which shows that the split
            // lost no separators or stray characters. The items are compared as a multiset, so
            // their order is left open.
            EXPECT_EQ(testing::join_precision_lines(lines, newline), text);
            EXPECT_EQ(testing::items_of(lines, 0, lines.size()), expected);
        }
        precision.set_predicate_use_kind(PredAbsPrecision::GLOCAL_PREDICATES);
        EXPECT_EQ(printed(precision), "");
    }
}

} // namespace
} // namespace tarnwick
