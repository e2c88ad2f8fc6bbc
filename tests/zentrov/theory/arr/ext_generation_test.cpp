// Extensionality generation over arrays of several sorts: a record pairs two
// arrays of one sort only, also in the pass across bowtie classes.
#include "tests/zentrov/theory/arr/arr_testing.h"

namespace {

using namespace arrtesting;

TEST(ArrExtGeneration, RecordsPairArraysOfOneSortOnly) {
    struct Case {
        const char* name;
        unsigned long width;
    };
    for (const Case& c : {Case{"(_ BitVec 1) index", 1}, Case{"(_ BitVec 3) index", 3}}) {
        World w;
        w.config.theory.arr.enable_ext_arg = false;
        w.config.theory.arr.enable_foreign = false;
        w.config.theory.arr.enable_witness = false;
        w.config.theory.arr.lazy_lemmas = false;
        TermManager& tm = w.tm;
        // A finite index sort, so that the pass across bowtie classes runs.
        const DataType* index = tm.get_bv_type(c.width);
        const DataType* inner = tm.get_array_type(index, w.int_type);
        const DataType* outer = tm.get_array_type(index, inner);
        const Term* x = w.constant("x", index);
        const Term* p = w.constant("p", inner);
        const Term* p2 = w.constant("p2", inner);
        const Term* q = w.constant("q", outer);
        zent::euf::Solver egraph(&tm);
        EngineProbe engine(&w.config.theory.arr, &tm, &egraph);
        // q's element at x is p; p2 is read only.
        const Term* element = w.eq(w.read(q, x), p);
        assert_atom(egraph, element);
        engine.tell_atom(element);
        const Term* probe = w.eq(w.read(p2, x), w.num(0));
        egraph.tell_atom(probe);
        engine.tell_atom(probe);
        ASSERT_TRUE(egraph.check()) << c.name;

        std::vector<Engine::ExtLemma> out;
        engine.generate_ext_lemmas(out, nullptr);
        bool inner_pair = false;
        for (const Engine::ExtLemma& l : out) {
            EXPECT_EQ(l.first->get_symbol()->get_output_type(),
                      l.second->get_symbol()->get_output_type())
                << c.name << ": " << l.first->to_str() << " and " << l.second->to_str();
            inner_pair = inner_pair || (egraph.get_representative(p) == l.first &&
                                        l.second == egraph.get_representative(p2)) ||
                         (egraph.get_representative(p) == l.second &&
                          l.first == egraph.get_representative(p2));
        }
        // The pair of one sort across two bowtie classes is still made.
        EXPECT_TRUE(inner_pair) << c.name;
    }
}

} // namespace
