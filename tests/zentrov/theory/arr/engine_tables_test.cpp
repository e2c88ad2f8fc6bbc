// The axiom-instantiation engine's tables: after random sequences of told
// and removed atoms they equal a recount from the atoms still told; the
// atom messages, the dumps in the log and in a file.
#include "tests/zentrov/theory/arr/arr_testing.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>

namespace {

using namespace arrtesting;

// The tables as the engine should hold them for a multiset of told atoms,
// counted from scratch; with once, as for atoms held, each subterm counted
// once however many atoms have it.
struct Recount {
    using Counts = std::map<const Term*, std::uint64_t>;
    // Each count is the number of told atoms that contain the term, not the number of places it
    // occurs in them. An atom told twice adds 2 to each of its array terms, or 1 with once set.
    Counts arrays, writes, consts;
    // Keyed by the array being read, then by the read term itself, so a[i] and a[j] are two
    // entries under a.
    std::map<const Term*, Counts> reads;
    // Here the inner number isn't a count but the position of the array among the application's
    // arguments.
    std::map<const Term*, Counts> uf_args;
    // Holds constant arrays, mapped to themselves, and writes whose chain ends in one; a write
    // over any other array has no entry.
    std::map<const Term*, const Term*> const_base;
    std::set<const DataType*> array_sorts;

    // Walks the subterms of the atoms with an explicit stack and fills the count tables, then
    // derives const_base from them. Keys are term addresses, so a comparison with the engine holds
    // only if the manager gives one address to equal terms.
    Recount(TermManager& tm, const std::multiset<const Term*>& told, bool auto_wr,
            bool once = false) {
        auto is_array = [&tm](const Term* t) {
            return tm.is_array_type(t->get_symbol()->get_output_type(), nullptr, nullptr);
        };
        std::set<const Term*> seen;
        for (const Term* atom : told) {
            // Clearing per atom makes a term shared by two atoms count twice. With once the set
            // lives on through all atoms, so the second atom finds the term already seen and adds
            // nothing.
            if (!once) {
                seen.clear();
            }
            std::vector<const Term*> stack{atom};
            while (!stack.empty()) {
                const Term* t = stack.back();
                stack.pop_back();
                // A term can be pushed more than once: for h(a, a) = 0 the array a goes on the
                // stack twice, and this check leaves its count at 1.
                if (!seen.insert(t).second) {
                    continue;
                }
                const zent::Symbol* s = t->get_symbol();
                // The walk stops at an if-then-else: the term itself is still counted below when
                // it is an array, but its condition and branches are not visited. For the read of
                // ite(p, a, c) at i, the ite gets an array entry and a read, while a and c get
                // nothing from that atom.
                if (!tm.is_term_ite(s, nullptr)) {
                    for (std::uint64_t p = 0; p < t->get_arity(); ++p) {
                        stack.push_back(t->get_child(p));
                    }
                }
                if (is_array(t)) {
                    ++arrays[t];
                    array_sorts.insert(s->get_output_type());
                }
                if (tm.is_array_write(s, nullptr, nullptr)) {
                    ++writes[t];
                    if (auto_wr) {
                        // With the automatic write lemma a write also counts as read at its own
                        // index, so the write b[i := 1] gets an entry for its read at i though no
                        // atom contains that read. The made read isn't pushed on the stack, so it
                        // adds nothing to the other tables.
                        ++reads[t][tm.make_array_read(t, t->get_child(1))];
                    }
                } else if (tm.is_array_read(s, nullptr, nullptr)) {
                    ++reads[t->get_child(0)][t];
                } else if (tm.is_array_const(s, nullptr, nullptr)) {
                    ++consts[t];
                } else if (tm.is_uninterpreted_function(s) && t->get_arity() > 0) {
                    for (std::uint64_t p = 0; p < t->get_arity(); ++p) {
                        if (is_array(t->get_child(p))) {
                            // Assigned, not added up: an array passed in several positions keeps
                            // the last one, so h(a, a) gives 1 under a.
                            uf_args[t->get_child(p)][t] = p;
                        }
                    }
                }
            }
        }
        for (const auto& c : consts) {
            const_base[c.first] = c.first;
        }
        // Follows each write down its first child until something other than a write is reached.
        // For the write at j over the write at i over the constant array of 1, both writes map to
        // that constant array. This needs the finished writes table, hence the separate pass.
        for (const auto& w : writes) {
            const Term* bottom = w.first;
            while (tm.is_array_write(bottom->get_symbol(), nullptr, nullptr)) {
                bottom = bottom->get_child(0);
            }
            if (tm.is_array_const(bottom->get_symbol(), nullptr, nullptr)) {
                const_base[w.first] = bottom;
            }
        }
    }
};

// Copies into a sorted map so that two tables compare equal whatever order they iterate in; order
// is checked separately through orders_of.
template <class Table> Recount::Counts counts_of(const Table& table) {
    Recount::Counts out;
    for (const auto& e : table) {
        out[e.first] = e.second;
    }
    return out;
}

// Compares whole maps, so leftovers fail as well as wrong numbers: an entry kept with count 0, or
// an array kept in reads_map_ with no reads under it, has no counterpart in the recount.
void expect_tables(EngineProbe& engine, const Recount& expected, const std::string& where) {
    EXPECT_EQ(counts_of(engine.arrays_), expected.arrays) << where;
    EXPECT_EQ(counts_of(engine.writes_), expected.writes) << where;
    EXPECT_EQ(counts_of(engine.consts_), expected.consts) << where;
    std::map<const Term*, Recount::Counts> reads;
    for (const auto& e : engine.reads_map_) {
        reads[e.first] = counts_of(e.second);
    }
    EXPECT_EQ(reads, expected.reads) << where;
    std::map<const Term*, Recount::Counts> uf_args;
    for (const auto& e : engine.uf_args_) {
        uf_args[e.first] = counts_of(e.second);
    }
    EXPECT_EQ(uf_args, expected.uf_args) << where;
    std::map<const Term*, const Term*> const_base;
    for (const auto& e : engine.const_base_) {
        const_base[e.first] = e.second;
    }
    EXPECT_EQ(const_base, expected.const_base) << where;
}

// Atoms over arrays of every kind the engine records, and one without.
std::vector<const Term*> atom_pool(World& w) {
    TermManager& tm = w.tm;
    const Term* a = w.arrays[0];
    const Term* b = w.arrays[1];
    const Term* c = w.arrays[2];
    const Term* d = w.arrays[3];
    const Term* i = w.indices[0];
    const Term* j = w.indices[1];
    const Term* k = w.indices[2];
    const Term* m = w.indices[3];
    const zent::Symbol* f = tm.make_symbol("f", tm.get_function_type({w.arr_type}, w.int_type));
    const zent::Symbol* h =
        tm.make_symbol("h", tm.get_function_type({w.arr_type, w.arr_type}, w.int_type));
    const zent::Symbol* g = tm.make_symbol("g", tm.get_function_type({w.int_type}, w.arr_type));
    const Term* p = w.constant("p", tm.get_bool_type());
    const Term* z = w.constant("z", w.nested_type);
    auto app = [&tm](const zent::Symbol* s, std::vector<const Term*> args) {
        return tm.make_uninterpreted_function(s, args);
    };
    // The order matters: the tests refer to pool[8], the comparison of i with 3, as the one atom
    // without an array term. Adding an atom before it means changing that index everywhere it is
    // used.
    return {
        w.eq(a, w.write(b, i, w.num(1))),
        w.eq(w.read(a, i), w.num(3)),
        w.eq(w.read(w.write(a, j, w.read(b, k)), m), w.read(c, i)),
        w.eq(app(f, {a}), app(f, {w.write(a, i, w.num(2))})),
        w.eq(app(h, {a, a}), w.num(0)),
        w.eq(w.read(tm.make_term_ite(p, a, c), i), w.num(0)),
        w.eq(w.write(w.konst(0), i, w.num(1)), d),
        w.eq(w.read(w.write(w.write(w.konst(1), i, w.num(2)), j, w.num(3)), k), w.read(a, k)),
        tm.make_leq(i, w.num(3)),
        w.eq(w.read(d, w.read(a, i)), j),
        w.eq(c, w.konst(2)),
        w.eq(w.read(app(g, {i}), j), w.num(1)),
        w.eq(w.read(w.read(z, i), j), w.num(0)),
        w.eq(w.read(w.write(z, i, w.write(a, j, w.num(4))), k), b),
    };
}

TEST(ArrEngineTables, EqualARecountAfterRandomTellsAndRemovals) {
    struct Setting {
        bool auto_wr_lemma;
        bool nonlinear_strat;
    };
    // One run has the automatic reads of writes, the other the per-sort table, so that each
    // setting is exercised without the other.
    for (const Setting setting : {Setting{true, false}, Setting{false, true}}) {
        World w;
        w.config.theory.arr.auto_wr_lemma = setting.auto_wr_lemma;
        w.config.theory.arr.enable_nonlinear_strat = setting.nonlinear_strat;
        zent::euf::Solver egraph(&w.tm);
        EngineProbe engine(&w.config.theory.arr, &w.tm, &egraph);
        const std::vector<const Term*> pool = atom_pool(w);
        std::multiset<const Term*> told;
        // The seed fixes the numbers drawn. The atom a removal takes also depends on the
        // multiset's order, which goes by term address.
        std::mt19937 rng(17);
        for (int step = 0; step < 400; ++step) {
            // Two of the five remainders remove, three tell, so the multiset grows by about one
            // atom in five steps, to roughly 80 after 400. That gives many repeated atoms, whose
            // counts must go down one at a time.
            const bool remove = !told.empty() && rng() % 5 < 2;
            const std::string where = "step " + std::to_string(step);
            if (remove) {
                auto it = told.begin();
                std::advance(it, static_cast<long>(rng() % told.size()));
                const Term* atom = *it;
                // Erasing through the iterator drops a single copy; erasing by value would drop
                // all copies of the atom, while the engine is asked to remove just one. The atom
                // is copied out first because the iterator is invalid afterwards.
                told.erase(it);
                // Any answer is accepted for the atom without arrays here; the others must be
                // reported as removed.
                EXPECT_TRUE(engine.remove_atom(atom) || atom == pool[8]) << where;
            } else {
                const Term* atom = pool[rng() % pool.size()];
                told.insert(atom);
                EXPECT_EQ(engine.tell_atom(atom), atom != pool[8]) << where;
            }
            // Recounted after each step, so a failure names the first step at which the tables
            // went wrong.
            const Recount expected(w.tm, told, setting.auto_wr_lemma);
            expect_tables(engine, expected, where);
            if (setting.nonlinear_strat) {
                // Checks that a sort in use has an entry with a positive count. Entries for sorts
                // no longer in use show up at the end, when the table must be empty.
                for (const DataType* sort : expected.array_sorts) {
                    auto found = engine.sorts_.find(sort);
                    EXPECT_TRUE(found != engine.sorts_.end() && found->second.count > 0)
                        << where << " " << sort->to_str();
                }
            }
        }
        while (!told.empty()) {
            engine.remove_atom(*told.begin());
            told.erase(told.begin());
        }
        // The multiset is empty by now, so the recount is empty too and any entry left behind
        // fails.
        expect_tables(engine, Recount(w.tm, told, setting.auto_wr_lemma), "all removed");
        EXPECT_EQ(engine.sorts_.size(), 0u);
    }
}

// Keeps the table's own iteration order, unlike counts_of, and leaves out the values.
template <class Table> std::vector<const Term*> keys_of(const Table& table) {
    std::vector<const Term*> keys;
    for (const auto& e : table) {
        keys.push_back(e.first);
    }
    return keys;
}

// The keys of every table in iteration order, which lemma generation and
// models follow.
std::vector<std::vector<const Term*>> orders_of(EngineProbe& engine) {
    std::vector<std::vector<const Term*>> orders{
        keys_of(engine.arrays_), keys_of(engine.writes_), keys_of(engine.consts_),
        keys_of(engine.reads_map_), keys_of(engine.uf_args_)};
    // Inner tables are appended in the order of their outer keys. Those keys are compared in the
    // first five lists, so equal results mean that each inner list belongs to the same array in
    // both engines.
    for (const auto& e : engine.reads_map_) {
        orders.push_back(keys_of(e.second));
    }
    for (const auto& e : engine.uf_args_) {
        orders.push_back(keys_of(e.second));
    }
    // Flattened as key, base, key, base, so the comparison covers the bases as well as the order
    // of the keys.
    std::vector<const Term*> bases;
    for (const auto& e : engine.const_base_) {
        bases.push_back(e.first);
        bases.push_back(e.second);
    }
    orders.push_back(bases);
    return orders;
}

// Atoms held in any order and number leave the tables of telling them, in
// the same order, with every subterm counted once.
TEST(ArrEngineTables, HeldAtomsKeepTheToldTablesCountingEachTermOnce) {
    struct Setting {
        bool auto_wr_lemma;
        bool nonlinear_strat;
    };
    for (const Setting setting : {Setting{true, false}, Setting{false, true}}) {
        World w;
        w.config.theory.arr.auto_wr_lemma = setting.auto_wr_lemma;
        w.config.theory.arr.enable_nonlinear_strat = setting.nonlinear_strat;
        zent::euf::Solver egraph(&w.tm);
        // Both engines share the term manager, so the same terms have the same addresses in both
        // and their key lists can be compared directly.
        EngineProbe held(&w.config.theory.arr, &w.tm, &egraph);
        EngineProbe told(&w.config.theory.arr, &w.tm, &egraph);
        const std::vector<const Term*> pool = atom_pool(w);
        std::multiset<const Term*> atoms;
        std::mt19937 rng(29);
        for (int step = 0; step < 400; ++step) {
            const std::string where = "step " + std::to_string(step);
            if (!atoms.empty() && rng() % 5 < 2) {
                auto it = atoms.begin();
                std::advance(it, static_cast<long>(rng() % atoms.size()));
                const Term* atom = *it;
                atoms.erase(it);
                // Each step goes to both engines, one through hold and release, the other through
                // tell and remove, and the answers must agree.
                EXPECT_EQ(held.release_atom(atom), told.remove_atom(atom)) << where;
            } else {
                const Term* atom = pool[rng() % pool.size()];
                atoms.insert(atom);
                EXPECT_EQ(held.hold_atom(atom), told.tell_atom(atom)) << where;
            }
            // The counts of the two engines differ by design: with c = K(2) present twice, c
            // counts 1 when held and 2 when told. So held is checked against a recount with once
            // set, and compared with told by key order alone.
            expect_tables(held, Recount(w.tm, atoms, setting.auto_wr_lemma, true), where);
            EXPECT_EQ(orders_of(held), orders_of(told)) << where;
            EXPECT_EQ(held.sorts_.size(), told.sorts_.size()) << where;
        }
        while (!atoms.empty()) {
            held.release_atom(*atoms.begin());
            atoms.erase(atoms.begin());
        }
        expect_tables(held, Recount(w.tm, atoms, setting.auto_wr_lemma, true), "all released");
        EXPECT_EQ(held.sorts_.size(), 0u);
    }
}

// An application told in two atoms keeps its entries while one of them is
// still told.
TEST(ArrEngineTables, ApplicationEntriesStayWhileAnAtomHoldsThem) {
    World w;
    zent::euf::Solver egraph(&w.tm);
    EngineProbe engine(&w.config.theory.arr, &w.tm, &egraph);
    TermManager& tm = w.tm;
    const Term* a = w.arrays[0];
    const zent::Symbol* h =
        tm.make_symbol("h", tm.get_function_type({w.arr_type, w.arr_type}, w.int_type));
    const Term* haa = tm.make_uninterpreted_function(h, {a, a});
    const Term* first = w.eq(haa, w.num(0));
    const Term* second = w.eq(haa, w.indices[0]);
    engine.tell_atom(first);
    engine.tell_atom(second);
    // One array in two positions: the later one is kept.
    ASSERT_EQ(engine.uf_args_.size(), 1u);
    // The 1 is the second position of a in h(a, a), counted from 0. It doesn't stand for the
    // number of atoms, which is why it stays 1 after the first removal below.
    EXPECT_EQ(engine.uf_args_[a][haa], 1u);
    engine.remove_atom(first);
    EXPECT_EQ(engine.uf_args_[a][haa], 1u);
    engine.remove_atom(second);
    // With the last atom gone the outer entry for a must go too, not just the application under
    // it.
    EXPECT_EQ(engine.uf_args_.size(), 0u);
}

TEST(ArrEngineTables, WritesMapToTheConstantArrayAtTheBottomOfTheirChain) {
    World w;
    zent::euf::Solver egraph(&w.tm);
    EngineProbe engine(&w.config.theory.arr, &w.tm, &egraph);
    const Term* c = w.konst(0);
    const Term* w1 = w.write(c, w.indices[0], w.num(1));
    const Term* w2 = w.write(w1, w.indices[1], w.num(2));
    const Term* over_a = w.write(w.arrays[0], w.indices[0], w.num(1));
    // One equality brings in both chains, the one ending in the constant array and the one over a
    // plain array.
    const Term* atom = w.eq(w2, over_a);
    engine.tell_atom(atom);
    EXPECT_EQ(engine.const_base_[c], c);
    EXPECT_EQ(engine.const_base_[w1], c);
    // The base is found through w1: w2 writes over w1, which writes over c.
    EXPECT_EQ(engine.const_base_[w2], c);
    EXPECT_EQ(engine.const_base_.find(over_a), engine.const_base_.end());
    EXPECT_TRUE(engine.check());
    EXPECT_EQ(engine.get_model_value(w2), nullptr);
    engine.remove_atom(atom);
    EXPECT_EQ(engine.const_base_.size(), 0u);
    EXPECT_TRUE(engine.check());
}

TEST(ArrEngineTables, AtomMessages) {
    World w;
    w.config.theory.arr.debug_data = true;
    zent::euf::Solver egraph(&w.tm);
    EngineProbe engine(&w.config.theory.arr, &w.tm, &egraph);
    CapturedLog log;
    engine.set_logger(&log.logger);
    const Term* arith = w.tm.make_leq(w.indices[0], w.num(3));
    EXPECT_FALSE(engine.tell_atom(arith));
    // The expected message is built with the same shallow printer, so the test pins the wording
    // around the term but not how terms are printed.
    std::ostringstream text;
    text << zent::outshallowterm{&w.tm, arith};
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"ARRs - tell_atom: " + text.str() + ": passed"});
    // An atom that is passed over must leave no trace in the tables.
    EXPECT_EQ(engine.arrays_.size(), 0u);
    log.clear();
    EXPECT_FALSE(engine.remove_atom(arith));
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"ARRs - remove_atom: " + text.str() + ": passed"});

    // The messages for atoms taken and removed are expected with debug_data off as well, each as a
    // single line.
    w.config.theory.arr.debug_data = false;
    const Term* atom = w.eq(w.read(w.arrays[0], w.indices[0]), w.num(1));
    std::ostringstream atom_text;
    atom_text << zent::outshallowterm{&w.tm, atom};
    log.clear();
    EXPECT_TRUE(engine.tell_atom(atom));
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"ARRs - tell_atom: " + atom_text.str() + ": taken"});
    log.clear();
    EXPECT_TRUE(engine.remove_atom(atom));
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"ARRs - remove_atom: " + atom_text.str() + ": removed"});
}

std::string shallow(TermManager& tm, const Term* t) {
    std::ostringstream out;
    out << zent::outshallowterm{&tm, t};
    return out.str();
}

// A fresh directory under /tmp, removed with what the test put in it.
struct TempDir {
    TempDir() {
        // A writable array, not a pointer to a literal, because mkdtemp replaces the X characters
        // in place.
        char name[] = "/tmp/zent_arr_XXXXXX";
        path = mkdtemp(name);
    }
    // Files go first since rmdir removes only an empty directory. A file made here without going
    // through file() would keep the directory from being removed.
    ~TempDir() {
        for (const std::string& f : files) {
            unlink((path + "/" + f).c_str());
        }
        rmdir(path.c_str());
    }
    std::string file(const std::string& name) {
        // Registers the name for removal but creates nothing; the caller or the code under test
        // does that.
        files.push_back(name);
        return path + "/" + name;
    }
    std::string path;
    std::vector<std::string> files;
};

std::string file_text(const std::string& path) {
    // A file that can't be opened yields an empty string, so a dump that was not written fails the
    // comparison.
    std::ifstream in(path);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

TEST(ArrEngineDumps, EmptyTables) {
    World w;
    w.config.theory.arr.debug_data = true;
    zent::euf::Solver egraph(&w.tm);
    Engine engine(&w.config.theory.arr, &w.tm, &egraph);
    CapturedLog log;
    engine.set_logger(&log.logger);
    engine.log_data_structures();
    EXPECT_EQ(log.text.str(), "ARRs - -------[ Data Structures ]------\n"
                              "ARRs - arrays.size = 0\n"
                              "ARRs - bowtie.size = 0\n"
                              "ARRs - reads_map_.size = 0\n"
                              "ARRs - --------------------------------\n");
    TempDir dir;
    const std::string name = dir.file("tables");
    engine.show_structures(name);
    EXPECT_EQ(file_text(name), "-------[ Data Structures ]------\n"
                               "arrays.size = 0\n"
                               "bowtie.size = 0\n"
                               "reads_map_.size = 0\n"
                               "--------------------------------\n");

    log.clear();
    // The engine has the config's address and looks at the flags when called, so switching them
    // here takes effect at once. The call below must log nothing: the expected text starts with
    // the lemma section.
    w.config.theory.arr.debug_data = false;
    engine.log_data_structures();
    w.config.theory.arr.debug_lemmas = true;
    engine.log_lemma_structures();
    EXPECT_EQ(log.text.str(), "ARRs - ------[ Lemma Structures ]------\n"
                              "ARRs -   DISABLED \n"
                              "ARRs - --------------------------------\n");
}

// The file holds the log dump without the section prefixes.
TEST(ArrEngineDumps, AnArrayWithTwoReadsInTheLogAndInTheFile) {
    World w;
    w.config.theory.arr.debug_data = true;
    zent::euf::Solver egraph(&w.tm);
    EngineProbe engine(&w.config.theory.arr, &w.tm, &egraph);
    TermManager& tm = w.tm;
    const Term* a = w.arrays[0];
    const Term* ai = w.read(a, w.indices[0]);
    const Term* aj = w.read(a, w.indices[1]);
    // Told before the logger is set, so the message for the atom stays out of the captured dump.
    engine.tell_atom(w.eq(ai, aj));
    CapturedLog log;
    engine.set_logger(&log.logger);
    engine.log_data_structures();

    std::string reads;
    // Taken in the engine's own order, so the expected text holds whichever of the two reads comes
    // first.
    for (const auto& r : engine.reads_map_[a]) {
        // Each read is logged with a leading line break, so the section prefix stands alone at the
        // end of the line before it. In the file, where the prefix is gone, only the break and the
        // indented read remain.
        reads += "ARRs - \n                  : " + shallow(tm, r.first) + " (1)";
    }
    const std::string expected = "ARRs - -------[ Data Structures ]------\n"
                                 "ARRs - arrays.size = 1\n"
                                 "ARRs -    arrays[0] = " +
                                 shallow(tm, a) +
                                 " (1)\n"
                                 "ARRs - bowtie.size = 0\n"
                                 "ARRs - reads_map_.size = 1\n"
                                 "ARRs -     reads_map_[0] = " +
                                 shallow(tm, a) + " {" + reads +
                                 "ARRs - }.size = 2\n"
                                 "ARRs - --------------------------------\n";
    EXPECT_EQ(log.text.str(), expected);

    TempDir dir;
    const std::string name = dir.file("tables");
    engine.show_structures(name);
    std::string without_prefixes = expected;
    // Erases one prefix of 7 characters per round and searches again from the start. The loop ends
    // because each round shortens the text.
    for (std::size_t at; (at = without_prefixes.find("ARRs - ")) != std::string::npos;) {
        without_prefixes.erase(at, 7);
    }
    EXPECT_EQ(file_text(name), without_prefixes);
}

TEST(ArrEngineDumps, AnUnwritableFileIsReportedAndALinkIsNotFollowed) {
    World w;
    zent::euf::Solver egraph(&w.tm);
    Engine engine(&w.config.theory.arr, &w.tm, &egraph);
    CapturedLog log;
    // The error must come through even at verbosity 0.
    log.logger.set_verbosity(0);
    engine.set_logger(&log.logger);
    TempDir dir;
    // The parent directories don't exist, so opening the file for writing fails.
    const std::string missing = dir.path + "/no/such/dir";
    engine.show_structures(missing);
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"ARRs - ERROR, Unable to write to filename:" + missing});

    // A link planted under the name would redirect the write.
    const std::string target = dir.file("target");
    // The temporary stream is closed at the end of this statement, so the text is in the file
    // before the link is made and the dump is tried.
    std::ofstream(target) << "keep\n";
    const std::string link = dir.file("tables");
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    log.clear();
    engine.show_structures(link);
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"ARRs - ERROR, Unable to write to filename:" + link});
    // The message alone wouldn't show that the target was left as it was, neither emptied nor
    // overwritten.
    EXPECT_EQ(file_text(target), "keep\n");
}

} // namespace
