// The array front over a real equality solver with hand-made lemma records:
// lemma ids and fresh indices, the drop rules and the polarity filter,
// delivery and retraction, atoms, the approximate check, statistics and
// the mode without an engine.
#include "tests/zentrov/theory/arr/arr_testing.h"
#include "zentrov/dpll/iesimplifier.h"
#include "zentrov/preprocess/polaritychecker.h"
#include "zentrov/terms/symbol.h"
#include "zentrov/theory/arr/arrmodelcomputer.h"

#include <unistd.h>

#include <fstream>

namespace {

using namespace arrtesting;
using Info = Front::ArrayLemmaInfo;
using zent::arr::Solver;

// A front over the equality solver of its own world; settings are changed
// on the world before make().
struct Rig {
    // The front keeps raw pointers to the configuration, the term manager, the equality solver and
    // the logger, so the equality solver has to be built before the front that receives it.
    // Options are set on the world first because several tests look at behaviour that depends on
    // them from construction onwards.
    void make() {
        euf = std::make_unique<zent::EufSolverInterface>(&w.config.theory.euf, &w.tm);
        front = std::make_unique<FrontProbe>(&w.config.theory.arr, &w.tm, euf.get());
        front->set_logger(&log.logger);
    }
    zent::euf::Solver& egraph() { return *euf->get_solver(); }
    std::string text(const Term* t) {
        std::ostringstream out;
        out << zent::outshallowterm{&w.tm, t};
        return out.str();
    }
    // Renders a whole clause the way the log does, so that an expected log line can be built from
    // the same literals a test compares.
    std::string text(const std::vector<TheoryLit>& clause) {
        std::ostringstream out;
        out << zent::outtlitlist{&w.tm, &clause};
        return out.str();
    }
    // Answers the ids in queue order, oldest first. Delivery runs the other way, from the back of
    // the same queue.
    std::vector<std::uint64_t> pending_ids() const {
        std::vector<std::uint64_t> ids;
        for (const auto& p : front->pending_lemmas_) {
            ids.push_back(p.second.id);
        }
        return ids;
    }

    // Members are destroyed in reverse order: the front goes first, then the equality solver, the
    // log and at last the world. The front points into the other three, so moving its declaration
    // up would leave it with dangling pointers while it is torn down.
    World w;
    CapturedLog log;
    std::unique_ptr<zent::EufSolverInterface> euf;
    std::unique_ptr<FrontProbe> front;
};

TEST(ArrFront, LemmaIdsFreshIndicesAndDeliveryLastMadeFirst) {
    for (const bool permanent : {false, true}) {
        Rig r;
        r.w.config.theory.arr.permanent_lemma_inst = permanent;
        r.make();
        World& w = r.w;
        Front& front = *r.front;
        const Term* a = w.arrays[0];
        const Term* b = w.arrays[1];
        const Term* i = w.indices[0];
        const Term* j = w.indices[1];
        const Term* k = w.indices[2];
        const Term* w1 = w.write(a, i, w.num(1));
        const Term* w2 = w.write(b, j, w.num(2));
        // The flags passed to the builders agree with the permanent_lemma_inst setting of this
        // round, and get_lemma must report the same value later.
        const int flags = permanent ? 1 : 17;
        Solver::ArrayStats stats;
        EXPECT_TRUE(front.create_write_lemmas({{w1, i}, {w2, j}}, flags, &stats));
        EXPECT_TRUE(
            front.create_const_lemmas({{a, w.konst(0), w.read(a, k), w.num(0)}}, flags, &stats));
        EXPECT_TRUE(front.create_row_lemmas({{w1, k}}, flags, &stats));
        EXPECT_TRUE(front.create_ext_lemmas({{a, b, {}}}, flags, &stats));
        // The four builders share one counter. The two writes take 0 and 1 and the constant-array
        // lemma 2. The row record uses up 3 and 4 and is queued under 4; the extensionality record
        // uses 5 for its fresh index and 6 for itself. The next free number is therefore 7, and
        // gaps in the queued ids are normal.
        EXPECT_EQ(r.pending_ids(), (std::vector<std::uint64_t>{0, 1, 2, 4, 6}));
        EXPECT_EQ(r.front->lemma_counter_, 7u);
        EXPECT_EQ(stats.wr_added, 2u);
        EXPECT_EQ(stats.const_added, 1u);
        EXPECT_EQ(stats.row_added, 1u);
        EXPECT_EQ(stats.ext_added, 1u);

        // The name of the fresh index carries the counter value taken just before the lemma's own
        // id, here 5 for lemma 6. Any change in how many numbers a builder uses shows up in this
        // name.
        const zent::Symbol* fresh = w.tm.get_signature()->get_symbol("._fresh_read_idx_5");
        ASSERT_NE(fresh, nullptr);
        EXPECT_EQ(fresh->get_output_type(), w.int_type);
        const Term* kf = w.tm.make_constant(fresh);
        // The clause says that the arrays are equal or differ at the fresh index: a = b, or not
        // a[k] = b[k] with k the new constant.
        const std::vector<TheoryLit> ext_clause{
            TheoryLit(w.eq(a, b)), TheoryLit(w.eq(w.read(a, kf), w.read(b, kf)), true)};
        EXPECT_EQ(r.front->pending_lemmas_.back().first, ext_clause);
        // The first literal follows the kind's name directly.
        EXPECT_TRUE(r.log.has_line("ARR - ADDING EXTENSIONALITY LEMMA" + r.text(ext_clause)));

        std::vector<std::uint64_t> handles;
        std::vector<int> kinds;
        while (front.has_lemmas()) {
            // The vector starts with a literal that no expected lemma contains at its front. If
            // get_lemma appended instead of replacing the contents, true would still be at
            // position 0 and the check below would fail.
            std::vector<TheoryLit> out{TheoryLit(w.tm.make_true())};
            const zent::TheorySolver::LemmaResult l = front.get_lemma(out);
            // A handle is the lemma id cast to a pointer, not an address. The lemma with id 0 thus
            // has a null handle, so callers must not read null as the absence of a lemma.
            const std::uint64_t id = reinterpret_cast<std::uintptr_t>(l.handle);
            handles.push_back(id);
            EXPECT_EQ(l.flags, flags);
            ASSERT_NE(r.front->lemma_infos_.find(id), r.front->lemma_infos_.end());
            const Info& info = r.front->lemma_infos_[id];
            kinds.push_back(info.kind);
            EXPECT_EQ(l.term, info.first);
            EXPECT_FALSE(out.empty());
            EXPECT_NE(out[0], TheoryLit(w.tm.make_true()));
            if (id == 6) {
                EXPECT_EQ(out, ext_clause);
            }
        }
        // Lemmas come off the back of the queue. Creation order 0, 1, 2, 4, 6 is therefore handed
        // out as 6, 4, 2, 1, 0, and the kinds follow in the same reversed order.
        EXPECT_EQ(handles, (std::vector<std::uint64_t>{6, 4, 2, 1, 0}));
        EXPECT_EQ(kinds, (std::vector<int>{Info::EXTENSIONALITY, Info::READ_OVER_WRITE,
                                           Info::CONST_ARRAY, Info::WRITE, Info::WRITE}));
        // Handing a lemma out empties the queue but keeps its entry in the table, because a later
        // retraction looks the record up by id.
        EXPECT_EQ(r.front->lemma_infos_.size(), 5u);
    }
}

// The clause of each record, or none when it is dropped; a dropped lemma
// keeps its id used.
TEST(ArrFront, DropRules) {
    // Both members are functions rather than ready values because terms belong to the term manager
    // of one rig, and each case runs in a new one. They build the same terms independently; the
    // comparison works because equal structure yields the same shared term.
    struct Case {
        const char* name;
        // Queues the record, answering what the builder answered.
        std::function<bool(Rig&, Solver::ArrayStats*)> make;
        // The expected clause; empty when the lemma is dropped.
        std::function<std::vector<TheoryLit>(Rig&)> clause;
        std::uint64_t ids_used;
    };
    auto lit = [](const Term* t, bool negated = false) { return TheoryLit(t, negated); };
    const Case cases[] = {
        {"write",
         [](Rig& r, Solver::ArrayStats* s) {
             World& w = r.w;
             // A write record gives a unit clause: reading the written array at the written index
             // yields the stored value, here wr[i] = 1.
             return r.front->create_write_lemmas(
                 {{w.write(w.arrays[0], w.indices[0], w.num(1)), w.indices[0]}}, 17, s);
         },
         [&lit](Rig& r) {
             World& w = r.w;
             const Term* wr = w.write(w.arrays[0], w.indices[0], w.num(1));
             return std::vector<TheoryLit>{lit(w.eq(w.read(wr, w.indices[0]), w.num(1)))};
         },
         1},
        {"row with one index twice",
         [](Rig& r, Solver::ArrayStats* s) {
             World& w = r.w;
             // Reading at the written index makes the first literal i = i, which is true, so the
             // whole clause is trivially satisfied and nothing is queued. Both numbers of a row
             // record are used up all the same.
             return r.front->create_row_lemmas(
                 {{w.write(w.arrays[0], w.indices[0], w.num(1)), w.indices[0]}}, 17, s);
         },
         [](Rig&) { return std::vector<TheoryLit>{}; }, 2},
        {"row with distinct numerals",
         [](Rig& r, Solver::ArrayStats* s) {
             World& w = r.w;
             // With a write at 1 and a read at 2, the literal 1 = 2 is false and falls out of the
             // clause. What remains is the unit a[2] = wr[2].
             return r.front->create_row_lemmas(
                 {{w.write(w.arrays[0], w.num(1), w.num(5)), w.num(2)}}, 17, s);
         },
         [&lit](Rig& r) {
             World& w = r.w;
             const Term* wr = w.write(w.arrays[0], w.num(1), w.num(5));
             return std::vector<TheoryLit>{
                 lit(w.eq(w.read(w.arrays[0], w.num(2)), w.read(wr, w.num(2))))};
         },
         2},
        {"row",
         [](Rig& r, Solver::ArrayStats* s) {
             World& w = r.w;
             // Nothing simplifies for two symbolic indices, so the full clause is expected: i = j,
             // or a[j] = wr[j].
             return r.front->create_row_lemmas(
                 {{w.write(w.arrays[0], w.indices[0], w.num(5)), w.indices[1]}}, 17, s);
         },
         [&lit](Rig& r) {
             World& w = r.w;
             const Term* wr = w.write(w.arrays[0], w.indices[0], w.num(5));
             const Term* j = w.indices[1];
             return std::vector<TheoryLit>{lit(w.eq(w.indices[0], j)),
                                           lit(w.eq(w.read(w.arrays[0], j), w.read(wr, j)))};
         },
         2},
        {"const with one value twice",
         [](Rig& r, Solver::ArrayStats* s) {
             World& w = r.w;
             // A constant-array record lists two arrays and then one value for each. The clause is
             // that the arrays differ or the values agree; with 1 = 1 it is trivially true and
             // gets dropped. This kind uses a single number.
             return r.front->create_const_lemmas({{w.arrays[0], w.konst(1), w.num(1), w.num(1)}},
                                                 17, s);
         },
         [](Rig&) { return std::vector<TheoryLit>{}; }, 1},
        {"const with distinct numerals",
         [](Rig& r, Solver::ArrayStats* s) {
             World& w = r.w;
             // The values 3 and 4 cannot agree, so the second literal falls out and a unit remains
             // which denies that the two arrays are equal.
             return r.front->create_const_lemmas({{w.arrays[0], w.konst(1), w.num(3), w.num(4)}},
                                                 17, s);
         },
         [&lit](Rig& r) {
             World& w = r.w;
             return std::vector<TheoryLit>{
                 lit(zent::make_interface_equality(&w.tm, w.arrays[0], w.konst(1)), true)};
         },
         1},
        {"const over one array",
         [](Rig& r, Solver::ArrayStats* s) {
             World& w = r.w;
             // With the same array on both sides the disequality literal is false and disappears,
             // which leaves the equality of the two values.
             return r.front->create_const_lemmas(
                 {{w.arrays[0], w.arrays[0], w.indices[0], w.indices[1]}}, 17, s);
         },
         [&lit](Rig& r) {
             World& w = r.w;
             return std::vector<TheoryLit>{lit(w.eq(w.indices[0], w.indices[1]))};
         },
         1},
        {"const",
         [](Rig& r, Solver::ArrayStats* s) {
             World& w = r.w;
             return r.front->create_const_lemmas(
                 {{w.arrays[0], w.konst(1), w.indices[0], w.num(1)}}, 17, s);
         },
         [&lit](Rig& r) {
             World& w = r.w;
             return std::vector<TheoryLit>{
                 lit(zent::make_interface_equality(&w.tm, w.arrays[0], w.konst(1)), true),
                 lit(w.eq(w.indices[0], w.num(1)))};
         },
         1},
        {"ext over two constant arrays",
         [](Rig& r, Solver::ArrayStats* s) {
             World& w = r.w;
             // Two constant arrays give no extensionality lemma at all, yet the count still moves
             // by 2, as it does for a queued extensionality record.
             return r.front->create_ext_lemmas({{w.konst(0), w.konst(1), {}}}, 17, s);
         },
         [](Rig&) { return std::vector<TheoryLit>{}; }, 2},
        {"ext over arrays known to differ",
         [](Rig& r, Solver::ArrayStats* s) {
             World& w = r.w;
             // The arrays are known to differ, so their equality leaves the clause. The read of
             // the constant array 0 is simplified to its element, which gives not 0 = wr[k], where
             // wr is the write of 5 at position 1.
             return r.front->create_ext_lemmas(
                 {{w.konst(0), w.write(w.konst(0), w.num(1), w.num(5)), {}}}, 17, s);
         },
         [&lit](Rig& r) {
             World& w = r.w;
             // The counter starts at 0 in a new rig, so the fresh index takes 0 and the lemma
             // itself takes 1. The test creates the constant by name before the builder runs, and
             // the builder must arrive at the very same symbol for the clauses to compare equal.
             const Term* k = w.constant("._fresh_read_idx_0", w.int_type);
             return std::vector<TheoryLit>{
                 lit(w.eq(w.num(0), w.read(w.write(w.konst(0), w.num(1), w.num(5)), k)), true)};
         },
         2},
        {"ext over one array",
         [](Rig& r, Solver::ArrayStats* s) {
             World& w = r.w;
             // Here a = a is true, but the record is not dropped as the trivial row and
             // constant-array records are. The clause shrinks to the single literal true, is
             // queued and counts as added.
             return r.front->create_ext_lemmas({{w.arrays[0], w.arrays[0], {}}}, 17, s);
         },
         [&lit](Rig& r) { return std::vector<TheoryLit>{lit(r.w.tm.make_true())}; }, 2},
    };
    for (const Case& c : cases) {
        Rig r;
        r.make();
        Solver::ArrayStats stats;
        const std::vector<TheoryLit> expected = c.clause(r);
        // The builder's answer says whether something was queued, which for these single-record
        // calls is the same as the expected clause not being empty.
        EXPECT_EQ(c.make(r, &stats), !expected.empty()) << c.name;
        EXPECT_EQ(r.front->lemma_counter_, c.ids_used) << c.name;
        // The four counters are summed, so this shows that exactly one lemma was counted, not that
        // it was counted under the right kind. The numbering test checks the kinds separately.
        const std::uint64_t added =
            stats.wr_added + stats.row_added + stats.ext_added + stats.const_added;
        if (expected.empty()) {
            EXPECT_TRUE(r.front->pending_lemmas_.empty()) << c.name;
            EXPECT_EQ(added, 0u) << c.name;
            EXPECT_TRUE(r.log.lines().empty()) << c.name;
            continue;
        }
        ASSERT_EQ(r.front->pending_lemmas_.size(), 1u) << c.name;
        EXPECT_EQ(r.front->pending_lemmas_[0].first, expected) << c.name;
        EXPECT_EQ(added, 1u) << c.name;
    }
}

// Extensionality records whose disequalities all occur only positively are
// dropped and handed back to the engine, when the option is on and a
// polarity checker is installed.
TEST(ArrFront, PolarityFilter) {
    struct Case {
        const char* name;
        bool option;
        // Each character stands for one atom. For "pb" the atoms are i0 = i1, seen positively, and
        // i0 = i2, seen with both signs, where i0, i1 and i2 are the world's first indices.
        bool checker;
        // Disequality atoms by polarity: 'p' positive only, 'b' both.
        const char* diseqs;
        bool filtered;
    };
    // One atom that also occurs negatively is enough to keep the lemma. An empty list must keep it
    // too: a plain test that all atoms are positive would hold for no atoms and would wrongly
    // discard the record.
    const Case cases[] = {
        {"all positive", true, true, "pp", true},
        {"one of both polarities", true, true, "pb", false},
        {"no disequalities", true, true, "", false},
        {"option off", false, true, "p", false},
        {"no checker", true, false, "p", false},
    };
    for (const Case& c : cases) {
        Rig r;
        r.w.config.theory.arr.enable_ext_polarity = c.option;
        r.make();
        World& w = r.w;
        zent::PolarityChecker polarities(&w.tm);
        if (c.checker) {
            r.front->set_polarity_checker(&polarities);
        }
        std::vector<const Term*> diseqs;
        for (const char* p = c.diseqs; *p; ++p) {
            // The size of the list grows with each round, so the second operand moves to the next
            // index and each character gets an atom of its own.
            const Term* d = w.eq(w.indices[0], w.indices[diseqs.size() + 1]);
            polarities.add_literal(d, false);
            if (*p == 'b') {
                polarities.add_literal(d, true);
            }
            diseqs.push_back(d);
        }
        const Term* a = w.arrays[0];
        const Term* b = w.arrays[1];
        // The record is placed in the engine by hand because the test calls the builder directly.
        // It has to be there so that handing it back can be seen as the set going from 1 to 0.
        r.front->engine->ext_lemmas_.insert({a, b, {}});
        Solver::ArrayStats stats;
        EXPECT_EQ(r.front->create_ext_lemmas({{a, b, diseqs}}, 17, &stats), !c.filtered) << c.name;
        const bool ignored_line = r.log.has_line(
            "ARR - IGNORING Ext LEMMA for: (a = b) BECAUSE ALL NEQS OCCUR ONLY POSITIVELY");
        EXPECT_EQ(ignored_line, c.filtered) << c.name;
        EXPECT_EQ(r.front->pending_lemmas_.empty(), c.filtered) << c.name;
        // The filter runs before any number is taken, so a filtered record leaves the counter at
        // 0. This differs from a record dropped during simplification, which keeps its numbers
        // used.
        EXPECT_EQ(r.front->lemma_counter_, c.filtered ? 0u : 2u) << c.name;
        EXPECT_EQ(r.front->engine->ext_lemmas_.size(), c.filtered ? 0u : 1u) << c.name;
    }
}

// Retraction tells the engine the record it instantiated: extensionality
// and constant-array pairs with the smaller id first.
TEST(ArrFront, RetractionHandsTheRecordsBack) {
    Rig r;
    // This option brings the additional ARRs lines of the lemma table into the log, which the
    // exact comparison of each step expects.
    r.w.config.theory.arr.debug_lemmas = true;
    r.make();
    World& w = r.w;
    FrontProbe& front = *r.front;
    EngineProbe& engine = *front.engine;
    const Term* a = w.arrays[0];
    const Term* b = w.arrays[1];
    // The engine's record is stored as {a, b} and the lemma is requested as {b, a}. That only
    // tests the reordering if a really has the smaller id.
    ASSERT_LT(a->get_id(), b->get_id());
    const Term* wr = w.write(a, w.indices[0], w.num(1));
    const Term* c = w.konst(2);
    engine.write_lemmas_.insert({wr, w.indices[0]});
    engine.row_lemmas_.insert({wr, w.indices[1]});
    engine.ext_lemmas_.insert({a, b, {}});
    engine.const_lemmas_.insert({a, c, w.indices[2], w.num(2)});
    // The engine's own statistics are used instead of a local object, since retraction counts its
    // removals there.
    Solver::ArrayStats& stats = *engine.get_stats();
    front.create_write_lemmas({{wr, w.indices[0]}}, 17, &stats);
    // The arrays are passed in the opposite order to the stored record, and the values with them.
    // When the front puts the smaller id first it must swap the values as well; otherwise {a, c,
    // 2, i2} would be looked up and the stored {a, c, i2, 2} would stay behind.
    front.create_const_lemmas({{c, a, w.num(2), w.indices[2]}}, 17, &stats);
    front.create_row_lemmas({{wr, w.indices[1]}}, 17, &stats);
    front.create_ext_lemmas({{b, a, {}}}, 17, &stats);
    std::vector<TheoryLit> out;
    // There is exactly one lemma of each kind, so the kind serves as a key and the steps can
    // retract in an order of their own.
    std::map<int, void*> handle_of;
    while (front.has_lemmas()) {
        void* h = front.get_lemma(out).handle;
        handle_of[front.lemma_infos_[reinterpret_cast<std::uintptr_t>(h)].kind] = h;
    }
    // The size is a function and the counter a pointer because both are read again after the
    // retraction; plain values would freeze the state from before it.
    struct Step {
        int kind;
        const char* name;
        const char* message;
        std::function<std::size_t()> left;
        std::uint64_t* removed;
    };
    // In the rmv text the first four places count write, row, extensionality and constant-array
    // removals, in that order. Each step sets exactly one place to 1.
    const Step steps[] = {
        {Info::EXTENSIONALITY, "EXTENSIONALITY LEMMA", "rmv(0/0/1/0/0)",
         [&] { return engine.ext_lemmas_.size(); }, &stats.ext_removed},
        {Info::CONST_ARRAY, "CONST-ARRAY LEMMA", "rmv(0/0/0/1/0)",
         [&] { return engine.const_lemmas_.size(); }, &stats.const_removed},
        {Info::READ_OVER_WRITE, "READ-OVER-WRITE LEMMA", "rmv(0/1/0/0/0)",
         [&] { return engine.row_lemmas_.size(); }, &stats.row_removed},
        {Info::WRITE, "WRITE LEMMA", "rmv(1/0/0/0/0)", [&] { return engine.write_lemmas_.size(); },
         &stats.wr_removed},
    };
    for (const Step& s : steps) {
        r.log.clear();
        ASSERT_EQ(s.left(), 1u) << s.name;
        const std::uint64_t id = reinterpret_cast<std::uintptr_t>(handle_of[s.kind]);
        front.retract_lemma(handle_of[s.kind]);
        EXPECT_EQ(s.left(), 0u) << s.name;
        EXPECT_EQ(*s.removed, 1u) << s.name;
        EXPECT_EQ(front.lemma_infos_.find(id), front.lemma_infos_.end()) << s.name;
        EXPECT_EQ(r.log.lines(),
                  (std::vector<std::string>{
                      "ARR - retract_lemma[" + std::to_string(id) + "]: " + s.name,
                      std::string("ARR - ") + s.message, "ARRs - ------[ Lemma Structures ]------",
                      "ARRs -   DISABLED ", "ARRs - " + std::string(32, '-')}))
            << s.name;
    }
    // A handle without an entry changes nothing but the log.
    r.log.clear();
    // The ids here run 0 for the write, 1 for the constant array, 2 and 3 for the row and 4 and 5
    // for extensionality. Handle 3 is thus the row lemma already retracted above, so this is a
    // second retraction: the removal total has to stay at 4.
    front.retract_lemma(reinterpret_cast<void*>(std::uintptr_t{3}));
    EXPECT_EQ(r.log.lines().size(), 3u);
    EXPECT_EQ(stats.wr_removed + stats.row_removed + stats.ext_removed + stats.const_removed, 4u);
}

// A pop drops the lemmas not handed out, which may hold terms whose
// defining constraints left with the popped scope: the engine may make
// their records again, and the equality of a dropped write lemma is no
// longer the front's own. A lemma handed out stays.
TEST(ArrFront, PopDropsTheLemmasNotHandedOut) {
    Rig r;
    r.make();
    World& w = r.w;
    FrontProbe& front = *r.front;
    EngineProbe& engine = *front.engine;
    Solver::ArrayStats& stats = *engine.get_stats();
    const Term* kept = w.write(w.arrays[0], w.indices[0], w.num(1));
    const Term* dropped = w.write(w.arrays[1], w.indices[1], w.num(2));
    engine.write_lemmas_.insert({kept, w.indices[0]});
    engine.write_lemmas_.insert({dropped, w.indices[1]});
    engine.row_lemmas_.insert({dropped, w.indices[2]});
    engine.ext_lemmas_.insert({w.arrays[2], w.arrays[3], {}});
    front.create_write_lemmas({{dropped, w.indices[1]}}, 17, &stats);
    front.create_row_lemmas({{dropped, w.indices[2]}}, 17, &stats);
    front.create_ext_lemmas({{w.arrays[2], w.arrays[3], {}}}, 17, &stats);
    // The lemma to keep is made last, since delivery starts with the newest. The single get_lemma
    // call below then takes this one and leaves the other three queued.
    front.create_write_lemmas({{kept, w.indices[0]}}, 17, &stats);
    std::vector<TheoryLit> out;
    front.get_lemma(out);
    const Term* dropped_atom = w.eq(w.read(dropped, w.indices[1]), w.num(2));
    // A write lemma registers its equality as soon as it is created, so both equalities are
    // present although one lemma was never handed out.
    ASSERT_EQ(front.write_lemma_atoms_.size(), 2u);
    // All four lemmas were made before this point. The pop still discards the queued ones, so what
    // decides is whether a lemma was handed out, not the scope it was made in.
    front.push_backtrack_point();
    front.pop_backtrack_point();
    EXPECT_FALSE(front.has_lemmas());
    EXPECT_EQ(front.lemma_infos_.size(), 1u);
    EXPECT_EQ(engine.write_lemmas_.size(), 1u);
    // The size alone would not show which record survived. The one left must belong to the lemma
    // handed out, because the engine would otherwise make that lemma a second time.
    EXPECT_NE(engine.write_lemmas_.find({kept, w.indices[0]}), engine.write_lemmas_.end());
    EXPECT_EQ(engine.row_lemmas_.size(), 0u);
    EXPECT_EQ(engine.ext_lemmas_.size(), 0u);
    EXPECT_EQ(front.write_lemma_atoms_.find(dropped_atom), front.write_lemma_atoms_.end());
    EXPECT_EQ(front.write_lemma_atoms_.size(), 1u);
}

TEST(ArrFront, RetractingAllEmptiesTheLemmaTable) {
    Rig r;
    r.make();
    World& w = r.w;
    FrontProbe& front = *r.front;
    Solver::ArrayStats& stats = *front.engine->get_stats();
    const Term* wr = w.write(w.arrays[0], w.indices[0], w.num(1));
    // No records are placed in the engine's sets in this test. The removal counters below still
    // reach 2, 3 and 1, so they follow the retracted lemmas rather than records found in a set.
    front.create_write_lemmas({{wr, w.indices[0]}, {wr, w.indices[1]}}, 17, &stats);
    front.create_row_lemmas({{wr, w.indices[1]}, {wr, w.indices[2]}, {wr, w.indices[3]}}, 17,
                            &stats);
    front.create_ext_lemmas({{w.arrays[1], w.arrays[2], {}}}, 17, &stats);
    std::vector<TheoryLit> out;
    while (front.has_lemmas()) {
        front.get_lemma(out);
    }
    ASSERT_EQ(front.lemma_infos_.size(), 6u);
    front.retract_lemmas();
    EXPECT_EQ(front.lemma_infos_.size(), 0u);
    EXPECT_EQ(stats.wr_removed, 2u);
    EXPECT_EQ(stats.row_removed, 3u);
    EXPECT_EQ(stats.ext_removed, 1u);
    EXPECT_EQ(stats.const_removed, 0u);
}

TEST(ArrFront, AtomsAndWriteLemmaAtoms) {
    Rig r;
    r.make();
    World& w = r.w;
    FrontProbe& front = *r.front;
    const Term* arrays_equal = w.eq(w.arrays[0], w.arrays[1]);
    const Term* read_atom = w.eq(w.read(w.arrays[0], w.indices[0]), w.num(1));
    const Term* arith = w.tm.make_leq(w.indices[0], w.num(1));
    // The first part of the answer says the atom is owned by the array front, the second that it
    // is handled there. An equality of arrays is both, an equality over a read is handled but not
    // owned, and arithmetic is neither.
    EXPECT_EQ(front.tell_atom(arrays_equal), std::make_pair(true, true));
    EXPECT_EQ(front.tell_atom(read_atom), std::make_pair(false, true));
    EXPECT_EQ(front.tell_atom(arith), std::make_pair(false, false));
    EXPECT_TRUE(r.log.has_line("ARR - tell_atom: " + r.text(arrays_equal) + ": owned/handled"));
    EXPECT_TRUE(r.log.has_line("ARR - tell_atom: " + r.text(read_atom) + ": pass/handled"));
    EXPECT_TRUE(r.log.has_line("ARR - tell_atom: " + r.text(arith) + ": pass"));
    EXPECT_TRUE(r.log.has_line("ARRs - tell_atom: " + r.text(read_atom) + ": taken"));
    EXPECT_TRUE(front.has_atom(read_atom));
    EXPECT_FALSE(front.has_atom(arith));

    // An atom never taken is not retracted.
    const auto arrays_before = front.engine->arrays_.size();
    front.retract_atom(arith);
    front.retract_atom(w.eq(w.arrays[2], w.arrays[3]));
    EXPECT_EQ(front.engine->arrays_.size(), arrays_before);

    // A write lemma's equality is the front's own: the engine never sees it.
    const Term* wr = w.write(w.arrays[2], w.indices[1], w.num(4));
    Solver::ArrayStats stats;
    front.create_write_lemmas({{wr, w.indices[1]}}, 17, &stats);
    const Term* q = w.eq(w.read(wr, w.indices[1]), w.num(4));
    // The entry exists before the atom is told. That order is what lets tell_atom recognise the
    // equality and keep it from the engine, so the write term never reaches the engine's tables.
    ASSERT_NE(front.write_lemma_atoms_.find(q), front.write_lemma_atoms_.end());
    EXPECT_EQ(front.tell_atom(q), std::make_pair(false, true));
    EXPECT_EQ(front.engine->writes_.size(), 0u);
    EXPECT_TRUE(front.has_atom(q));
    // Retraction has to clear both the record of told atoms and the write lemma entry. A leftover
    // entry would make the front treat a later atom with the same equality as its own.
    front.retract_atom(q);
    EXPECT_FALSE(front.has_atom(q));
    EXPECT_EQ(front.write_lemma_atoms_.size(), 0u);
    EXPECT_EQ(front.engine->arrays_.size(), arrays_before);

    // An atom the engine took before a write lemma made the same equality
    // stays the engine's: its retraction takes its terms from the tables.
    const Term* held_wr = w.write(w.arrays[3], w.indices[1], w.num(5));
    const Term* held_q = w.eq(w.read(held_wr, w.indices[1]), w.num(5));
    EXPECT_EQ(front.tell_atom(held_q), std::make_pair(false, true));
    EXPECT_EQ(front.engine->writes_.size(), 1u);
    // The builder must notice that the atom is already told and leave it unregistered. If it
    // registered the equality, the retraction below would stop at the front and the engine would
    // keep a write that nothing refers to.
    front.create_write_lemmas({{held_wr, w.indices[1]}}, 17, &stats);
    EXPECT_TRUE(front.write_lemma_atoms_.find(held_q) == front.write_lemma_atoms_.end());
    front.retract_atom(held_q);
    EXPECT_FALSE(front.has_atom(held_q));
    EXPECT_EQ(front.engine->writes_.size(), 0u);
    EXPECT_EQ(front.engine->arrays_.size(), arrays_before);

    // With the last two atoms gone the engine's tables must be completely empty, which shows that
    // shared terms such as the first array were counted correctly across the atoms.
    front.retract_atom(read_atom);
    front.retract_atom(arrays_equal);
    EXPECT_EQ(front.told_atoms_.size(), 0u);
    EXPECT_EQ(front.engine->arrays_.size(), 0u);
    EXPECT_EQ(front.engine->reads_map_.size(), 0u);
}

TEST(ArrFront, TermClassification) {
    Rig r;
    r.make();
    World& w = r.w;
    TermManager& tm = w.tm;
    Front& front = *r.front;
    const zent::DataType* bv8 = tm.get_bv_type(8);
    const zent::Symbol* f = tm.make_symbol("f", tm.get_function_type({w.int_type}, w.arr_type));
    const Term* p = w.constant("p", tm.get_bool_type());
    struct Case {
        const Term* t;
        bool alien;
        bool owned;
    };
    // The type of the result does not settle the matter: f returns an array, yet its application
    // is alien. For an ite the branches matter, bit-vectors being alien and integers not. Reads,
    // writes, constant arrays and plain integer constants are neither alien nor owned, so the two
    // answers are not opposites.
    const Case cases[] = {
        {w.eq(w.arrays[0], w.arrays[1]), false, true},
        {w.eq(w.indices[0], w.indices[1]), true, false},
        {w.constant("v", bv8), true, false},
        {tm.make_term_ite(p, w.constant("v", bv8), w.constant("u", bv8)), true, false},
        {tm.make_term_ite(p, w.indices[0], w.indices[1]), false, false},
        {w.arrays[0], false, false},
        {w.indices[0], false, false},
        {w.read(w.arrays[0], w.indices[0]), false, false},
        {w.write(w.arrays[0], w.indices[0], w.num(1)), false, false},
        {w.konst(3), false, false},
        {tm.make_uninterpreted_function(f, {w.indices[0]}), true, false},
        {tm.make_leq(w.indices[0], w.num(1)), true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(front.is_alien(c.t), c.alien) << c.t->to_str();
        EXPECT_EQ(r.front->should_own(c.t), c.owned) << c.t->to_str();
    }
}

TEST(ArrFront, ApproximateCheck) {
    struct Case {
        bool check_on_approx;
        bool approximate;
        int verbosity;
        std::vector<std::string> lines;
    };
    // With check_on_approx off, an approximate check leaves a trace at verbosity 4 but none at 3.
    // With the option on, or for a full check, the line already appears at 3. The digit in the
    // line is the approximate flag.
    const Case cases[] = {
        {false, true, 4, {"ARR - check(1): true"}},  {false, true, 3, {}},
        {true, true, 4, {"ARR - check(1): true"}},   {true, true, 3, {"ARR - check(1): true"}},
        {false, false, 3, {"ARR - check(0): true"}},
    };
    for (const Case& c : cases) {
        Rig r;
        r.w.config.theory.arr.check_on_approx = c.check_on_approx;
        r.make();
        r.log.logger.set_verbosity(c.verbosity);
        EXPECT_TRUE(r.front->check(c.approximate));
        EXPECT_EQ(r.log.lines(), c.lines);
        EXPECT_FALSE(r.front->has_lemmas());
        std::vector<TheoryLit> conflict;
        // Asking for a conflict after a successful check is allowed and leaves the vector empty.
        r.front->get_conflict(conflict);
        EXPECT_TRUE(conflict.empty());
    }
}

std::vector<std::string> stat_names(const Front& front) {
    std::vector<std::string> names;
    for (const auto& s : front.get_stats()) {
        names.push_back(s.first);
    }
    return names;
}

TEST(ArrFront, Statistics) {
    Rig r;
    r.make();
    EXPECT_EQ(stat_names(*r.front),
              (std::vector<std::string>{"write lemmas added", "row lemmas added",
                                        "ext lemmas added", "const lemmas added",
                                        "write lemmas removed", "row lemmas removed",
                                        "ext lemmas removed", "const lemmas removed",
                                        "nonlinear execs", "nonlinear impact", "ext_arg execs",
                                        "ext_arg impact", "row type 1 added", "row type 2 added"}));
    // The values are written straight into the engine's counters to show which position reports
    // which counter: row lemmas at position 1 and the second row type at the end.
    Solver::ArrayStats& stats = *r.front->engine->get_stats();
    stats.row_added = 12;
    stats.row_type2_added = 7;
    const auto values = r.front->get_stats();
    EXPECT_EQ(values[1].second, "12");
    EXPECT_EQ(values.back().second, "7");

    Rig other;
    other.w.config.theory.arr.enable_witness = true;
    other.w.config.theory.arr.enable_foreign = true;
    other.w.config.theory.arr.enable_nonlinear = false;
    other.w.config.theory.arr.enable_ext_arg = false;
    other.make();
    const std::vector<std::string> names = stat_names(*other.front);
    // The size is asserted before the iterator arithmetic below, which would run past the end for
    // fewer than 8 names. The total is 8 lemma counters, an execs and impact pair for each of two
    // enabled options, and 2 row types.
    ASSERT_EQ(names.size(), 14u);
    EXPECT_EQ(std::vector<std::string>(names.begin() + 8, names.end()),
              (std::vector<std::string>{"wit execs", "wit impact", "foreign execs",
                                        "foreign impact", "row type 1 added", "row type 2 added"}));
}

TEST(ArrFront, StatisticsWriteTheTablesFile) {
    // mkdtemp replaces the trailing X characters in place, so the template must be a writable
    // array and not a string literal.
    char dir[] = "/tmp/zent_arr_stats_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string name = std::string(dir) + "/tables";
    Rig r;
    r.w.config.theory.arr.debug_filename = name;
    r.make();
    testing::internal::CaptureStderr();
    // Collecting the statistics is itself what writes the file when debug_filename is set, so the
    // returned list is ignored here.
    r.front->get_stats();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Write array data structures to file: " + name + ".\n");
    std::ifstream in(name);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "-------[ Data Structures ]------");
    // The file goes first because rmdir removes only empty directories.
    unlink(name.c_str());
    rmdir(dir);
}

// A fixed model: the value of every index and element is 1.
class Ones : public zent::arr::ModelComputer {
public:
    explicit Ones(TermManager& tm) : tm_(tm) {}
    bool compute() override { return false; }
    const Term* operator()(const Term*) override { return tm_.make_number(zent::QNumber(1)); }
    void notify(const Term*) override {}
    int get_hint(const Term*) override { return -1; }
    // The base value is 0 while each term evaluates to 1. An element known to the engine therefore
    // shows up as an explicit write in the model instead of vanishing into the base array.
    const Term* get_base_array_value(const DataType* type) override {
        return tm_.make_array_const(type, tm_.make_number(zent::QNumber(0)));
    }

private:
    TermManager& tm_;
};

// Without model generation the axiom engine searches without the model
// computer and hands out no array model: it builds one only to check it.
TEST(ArrFront, ModelsOnlyWithModelGeneration) {
    for (const bool generation : {false, true}) {
        Rig r;
        r.w.config.model_generation = generation;
        r.make();
        World& w = r.w;
        Ones ones(w.tm);
        r.front->set_model_computer(&ones);
        EXPECT_EQ(r.front->engine->model_computer_ != nullptr, generation);
        const Term* a = w.arrays[0];
        const Term* b = w.arrays[1];
        const Term* atom = w.eq(a, b);
        // The equality solver and the front each need to be told the atom before the constraint on
        // it is pushed: the first to merge the two arrays, the second to have them in its tables.
        r.euf->tell_atom(atom);
        r.front->tell_atom(atom);
        r.front->tell_atom(w.eq(w.read(a, w.indices[0]), w.num(1)));
        r.egraph().push_constraint(atom, true);
        r.front->build_model();
        const Term* value = r.front->get_model_value(a);
        EXPECT_EQ(value != nullptr, generation);
        if (generation) {
            // The index and the element a[i0] both evaluate to 1 and the base array is constant 0,
            // so the model of a is the write of 1 at position 1 over that base. Terms are shared,
            // so comparing pointers suffices.
            EXPECT_EQ(value, w.write(w.konst(0), w.num(1), w.num(1)));
        }
        // Comparing arrays works in both rounds, so it does not depend on get_model_value handing
        // out a term.
        EXPECT_TRUE(r.front->equal_in_model(a, b));
        EXPECT_FALSE(r.front->equal_in_model(a, w.arrays[2]));
    }
}

// Mode 1 forwards to the lemmas-on-demand engine: it takes the atom, but
// keeps no atoms and compares nothing in the model itself.
TEST(ArrFront, ModeOneForwardsToTheLemmasOnDemandEngine) {
    Rig r;
    r.w.config.theory.arr.mode = 1;
    r.make();
    World& w = r.w;
    Front& front = *r.front;
    EXPECT_EQ(r.front->engine, nullptr);
    const Term* atom = w.eq(w.arrays[0], w.arrays[1]);
    EXPECT_EQ(front.tell_atom(atom), std::make_pair(true, true));
    EXPECT_FALSE(front.has_atom(atom));
    // Even an array compared with itself gives false in this mode, so a false answer here does not
    // mean that the arrays differ.
    EXPECT_FALSE(front.equal_in_model(w.arrays[0], w.arrays[0]));
    // The extensionality lemma of the equality is queued at once.
    EXPECT_TRUE(front.has_lemmas());
    std::vector<TheoryLit> out;
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(front.get_lemma(out).handle), 1u);
    EXPECT_EQ(out.size(), 2u);
    EXPECT_FALSE(front.has_lemmas());
    const auto stats = front.get_stats();
    // This mode reports a shorter list of its own, with extensionality at position 1 instead of 2.
    // Code that reads statistics should go by name rather than by position.
    ASSERT_EQ(stats.size(), 4u);
    EXPECT_EQ(stats[1], std::make_pair(std::string("ext lemmas added"), std::string("1")));
    front.retract_atom(atom);
    // Building a model is harmless here but produces nothing, so the value of an array stays null.
    front.build_model();
    EXPECT_EQ(front.get_model_value(w.arrays[0]), nullptr);
    zent::proof::Proof* p = front.get_lemma_proof(nullptr);
    EXPECT_NE(dynamic_cast<zent::arr::ArrLemmaProof*>(p), nullptr);
    // The proof arrives with one reference that belongs to the caller, who has to release it with
    // unref.
    EXPECT_EQ(p->ref_count, 1);
    p->unref();
}

TEST(ArrFront, LemmaProofsAreFreshAndEmpty) {
    Rig r;
    r.make();
    // No lemma was created in this rig, so neither 5 nor null names an entry in the lemma table. A
    // proof is still returned for each, and the two are separate objects with their own reference
    // counts.
    zent::proof::Proof* p = r.front->get_lemma_proof(reinterpret_cast<void*>(std::uintptr_t{5}));
    zent::proof::Proof* q = r.front->get_lemma_proof(nullptr);
    EXPECT_NE(p, q);
    EXPECT_NE(dynamic_cast<zent::arr::ArrLemmaProof*>(p), nullptr);
    EXPECT_EQ(p->ref_count, 1);
    p->unref();
    q->unref();
}

} // namespace
