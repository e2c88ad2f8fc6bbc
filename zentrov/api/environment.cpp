/*
 * Builds, wires and tears down the components of a solver instance. The constructors copy the
 * configuration and call init, which creates the engine first and then the theories, preprocessing
 * and CNF conversion that refer to it. A reset is do_reset followed by init: the engine and all
 * that hangs on it are replaced, while the term manager, the configuration and the tracer stay.
 * Clauses from the converter pass through ClassifierSink when interpolation or unsat cores are on,
 * and go straight to DpllClauseSink otherwise.
 */
#include "zentrov/api/environment.h"

#include "zentrov/api/cnfgenerator.h"
#include "zentrov/api/dpllclausesink.h"
#include "zentrov/dpll/externaldpllinterface.h"
#include "zentrov/preprocess/constraintencoder.h"
#include "zentrov/preprocess/freecoder.h"
#include "zentrov/preprocess/polaritychecker.h"
#include "zentrov/preprocess/rewritestack.h"
#include "zentrov/preprocess/toplevelpropagator.h"
#include "zentrov/preprocess/tpsubst.h"
#include "zentrov/printer/apitracer.h"
#include "zentrov/printer/capitracer.h"
#include "zentrov/printer/smtlib2apitracer.h"
#include "zentrov/printer/smtlibprinter.h"
#include "zentrov/proof/atomclassifier.h"
#include "zentrov/proof/proof.h"
#include "zentrov/simplify/normalizer.h"
#include "zentrov/simplify/stdtermsimplifier.h"
#include "zentrov/simplify/termnormalizer.h"
#include "zentrov/terms/termmanager.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

namespace zent {

// The engine facade over an external SAT engine.
DpllSolver* make_external_engine_hook(Configuration::Dpll* config, TermManager* mgr,
                                      dpll::ExternalDpllInterface* engine);

namespace {

// A trace or dump file: opened without following a symbolic link,
// owner-only when created; closed with the stream.
class TraceFileStream : public std::ostream {
public:
    // The base is constructed before buf_, so it starts with a null buffer, which puts the stream
    // in a bad state. Attaching buf_ with rdbuf also clears that state.
    explicit TraceFileStream(std::FILE* file)
        : std::ostream(nullptr), file_(file), buf_(file, true) {
        rdbuf(&buf_);
    }
    // Buffered text has to reach file_ before fclose, after which the file can't be written to.
    ~TraceFileStream() override {
        flush();
        buf_.pubsync();
        std::fclose(file_);
    }

private:
    std::FILE* file_;
    file_streambuf buf_;
};

// Truncates an existing file and returns null when it can't be opened. The caller owns the stream,
// and deleting it closes the file.
std::ostream* open_trace_file(const std::string& name) {
    const int fd =
        ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        return nullptr;
    }
    std::FILE* file = ::fdopen(fd, "w");
    // fdopen takes over the descriptor only when it succeeds, so a failure has to close it here.
    if (!file) {
        ::close(fd);
        return nullptr;
    }
    return new TraceFileStream(file);
}

} // namespace

ModelFoundHook::~ModelFoundHook() = default;

// True lets the search go on, so the default hook accepts each model.
bool ModelFoundHook::operator()(ModelStore::ModelIterator, ModelStore::ModelIterator) const {
    return true;
}

Environment::gc_hook::~gc_hook() = default;

void Environment::gc_hook::operator()(std::vector<const Term*>&, std::vector<const Symbol*>&,
                                      std::vector<const DataType*>&) {}

// ---- Classifier sink ----------------------------------------------------------

Environment::ClassifierSink::ClassifierSink(TermManager* mgr, itp::AtomClassifier* classifier,
                                            UnsatCoreStore* core_store, DpllClauseSink* dpll_sink)
    : dpll_sink_(dpll_sink),
      classifier_sink_(classifier ? new itp::AtomClassifierSink(mgr, classifier, dpll_sink)
                                  : nullptr),
      core_store_(core_store) {}

// Only the classifier sink is owned; the DPLL sink and the core store belong to the Environment.
Environment::ClassifierSink::~ClassifierSink() {
    delete classifier_sink_;
}

// With a classifier, the calls go to its sink, which was given dpll_sink_ at construction. The
// choice is fixed there, so the literals of one clause can't be split between two sinks.
void Environment::ClassifierSink::begin_clause(bool definition) {
    if (classifier_sink_) {
        classifier_sink_->begin_clause(definition);
    } else {
        dpll_sink_->begin_clause(definition);
    }
}

void Environment::ClassifierSink::add_literal(const Term* t, bool negated) {
    if (classifier_sink_) {
        classifier_sink_->add_literal(t, negated);
    } else {
        dpll_sink_->add_literal(t, negated);
    }
}

int Environment::ClassifierSink::create_label(const Term* t) {
    return classifier_sink_ ? classifier_sink_->create_label(t) : dpll_sink_->create_label(t);
}

void Environment::ClassifierSink::end_clause() {
    dpll::Clause* c = classifier_sink_ ? classifier_sink_->end_clause() : dpll_sink_->end_clause();
    // A null clause means there is no object to record, so the store is told nothing.
    if (c && core_store_) {
        core_store_->add_clause(c);
    }
}

// ---- Construction -------------------------------------------------------------

Environment::Environment(const Configuration* cfg)
    : log_stream(stdout), mgr(new TermManager()), owns_mgr(true) {
    construct(cfg);
}

Environment::Environment(const Configuration* cfg, TermManager* shared)
    : log_stream(stdout), mgr(shared), owns_mgr(false) {
    // A shared manager gets no simplifier from here and is not deleted, so it must outlive this
    // object, whose components keep pointers to it.
    construct(cfg);
}

void Environment::construct(const Configuration* cfg) {
    // The pointers are nulled before anything can throw, because the catch block below deletes
    // them whatever stage was reached, and deleting null does nothing.
    simplifier = nullptr;
    dpll = nullptr;
    external_solver = nullptr;
    theory_manager = nullptr;
    unsat_level = -1;
    trivial_unsat_group = -1;
    termination_test = nullptr;
    rewrite_stack = nullptr;
    toplevel_propagator = nullptr;
    normalizer = nullptr;
    free_coder = nullptr;
    encoder = nullptr;
    polarity_checker = nullptr;
    dpll_sink = nullptr;
    cnf_generator = nullptr;
    model_store = nullptr;
    unsat_core_store = nullptr;
    num_processed = 0;
    next_label_id = 1;
    classifier = nullptr;
    classifier_sink = nullptr;
    status = -1;
    itp_proof = nullptr;
    interrupted = false;
    tracer = nullptr;
    trace_stream = nullptr;
    try {
        cfg->copy_to(&config);
        logger.set_stream(log_stream);
        if (owns_mgr) {
            simplifier = new StdTermSimplifier(mgr);
            mgr->set_simplifier(simplifier);
            mgr->enable_simplifications(true);
            simplifier->set_logger(&logger);
        }
        logger.set_verbosity(static_cast<int>(config.verbosity));
        if (config.debug.log_sections.empty()) {
            logger.enable_all_sections(true);
        } else {
            for (const std::string& s : config.debug.log_sections) {
                logger.enable_section(s.c_str());
            }
        }
        init();
        if (config.debug.api_call_trace != 0) {
            const std::string& name = config.debug.api_call_trace_filename;
            // An empty name selects std::cout, which is not owned; hence the comparisons with its
            // address before each delete of trace_stream.
            trace_stream = name.empty() ? &std::cout : open_trace_file(name);
            // A failure to open the file costs only the trace: a warning is logged and
            // construction goes on with tracer null.
            if (!trace_stream || trace_stream->fail()) {
                logger("ENV") << loglevel(1) << "WARNING: can't open file `" << name
                              << "' for writing, tracing of API calls disabled" << endlog;
                if (trace_stream != &std::cout) {
                    delete trace_stream;
                }
                trace_stream = nullptr;
            }
            // Kinds 1 and 3 share the SMT-LIB 2 tracer and differ in the flag kind == 1; kind 2
            // writes C API calls. Any other nonzero value leaves tracer null.
            const int kind = config.debug.api_call_trace;
            if (trace_stream && (kind == 1 || kind == 3)) {
                tracer = new SmtLib2ApiTracer(&config, mgr, *trace_stream, kind == 1,
                                              config.debug.api_call_trace_dump_config);
            } else if (trace_stream && kind == 2) {
                tracer = new CApiTracer(&config, mgr, *trace_stream,
                                        config.debug.api_call_trace_dump_config);
            }
        }
    } catch (...) {
        // A constructor that throws gets no destructor call, so cleanup happens here. The tracer
        // goes before the stream it writes to, and the components go before the manager they point
        // to.
        delete tracer;
        if (trace_stream != &std::cout) {
            delete trace_stream;
        }
        delete_components();
        if (owns_mgr) {
            delete mgr;
            delete simplifier;
        }
        throw;
    }
}

// The encoder needs reset_aux, since delete_components does not cover it. The manager goes after
// everything built on it, and the simplifier after the manager that holds a pointer to it.
Environment::~Environment() {
    reset_aux();
    delete tracer;
    if (trace_stream != &std::cout) {
        delete trace_stream;
    }
    delete_components();
    if (owns_mgr) {
        delete mgr;
        delete simplifier;
    }
}

Logger& Environment::log(int level) {
    return logger("ENV") << loglevel(level);
}

// The proof is reference-counted, so this gives up one reference instead of deleting it. Nulling
// the pointer keeps a second call from dropping another.
void Environment::release_itp_proof() {
    if (itp_proof) {
        itp_proof->unref();
        itp_proof = nullptr;
    }
}

void Environment::delete_model_store() {
    delete model_store;
    model_store = nullptr;
}

// Users go before what they use: the converter before its sinks, the propagator, normalizer and
// free coder before rewrite_stack, the core store and theory manager before dpll. Each pointer is
// nulled, so a repeated call does nothing and the destructor can follow an init that threw.
void Environment::delete_components() {
    release_itp_proof();
    delete toplevel_propagator;
    toplevel_propagator = nullptr;
    delete normalizer;
    normalizer = nullptr;
    delete free_coder;
    free_coder = nullptr;
    delete classifier;
    classifier = nullptr;
    delete cnf_generator;
    cnf_generator = nullptr;
    delete classifier_sink;
    classifier_sink = nullptr;
    delete dpll_sink;
    dpll_sink = nullptr;
    delete_model_store();
    delete unsat_core_store;
    unsat_core_store = nullptr;
    delete rewrite_stack;
    rewrite_stack = nullptr;
    delete polarity_checker;
    polarity_checker = nullptr;
    delete theory_manager;
    theory_manager = nullptr;
    delete dpll;
    dpll = nullptr;
}

// Leaves the engine, theory manager and sinks null, so init has to run before the object is used
// again, as both callers here arrange.
void Environment::do_reset() {
    reset_aux();
    delete_components();
    assertions.clear();
    assertion_groups.clear();
    bt_labels.clear();
}

// Overwrites component pointers without deleting them, so they must be null on entry, as construct
// or do_reset leaves them. Parts whose option is off are not assigned at all and rely on that null
// too.
void Environment::init() {
    unsat_level = -1;
    trivial_unsat_group = -1;
    status = -1;
    interrupted = false;
    num_processed = 0;
    itp_proof = nullptr;
    model_store = nullptr;
    if (external_solver) {
        dpll = make_external_engine_hook(&config.dpll, mgr, external_solver);
    } else {
        dpll = new DpllSolver(&config.dpll, mgr);
    }
    theory_manager = new TheoryManager(&config.theory, mgr, dpll);
    dpll->set_theory_manager(theory_manager);
    dpll->set_logger(&logger, config.verbosity > 2 ? "DPLL" : "", "");
    theory_manager->set_logger(&logger);
    rewrite_stack = new RewriteStack();
    // What the rewriting of floating point defined goes with the engine.
    fifth_rounding = std::make_unique<FifthRoundingMode>(*mgr);
    fp_to_sbv_definitions = std::make_unique<FpToSbvDefinitions>(*mgr);
    stand_in_of.clear();
    plain_assumptions.clear();
    fifth_choices.clear();
    fifth_choice_marks.clear();
    if (config.preprocessor.toplevel_propagation) {
        toplevel_propagator = new ToplevelPropagator(mgr, rewrite_stack, config.model_generation);
        toplevel_propagator->set_logger(&logger);
        tpsubst::register_standard_substitutions(toplevel_propagator);
    }
    // A bit set: 2 and 4 select the two groups of normalizations here, and 1 is read in init_aux.
    // A value of 5 gives 5 & 6 = 4, so the normalizer is made with false and true; a value of 1
    // makes none.
    const int simpl = config.preprocessor.simplification;
    if ((simpl & 6) != 0) {
        normalizer = new TermNormalizer(mgr);
        normalizer->set_logger(&logger);
        register_preprocessing_normalizations(normalizer, (simpl & 2) != 0, (simpl & 4) != 0,
                                              rewrite_stack);
    }
    if (config.preprocessor.free_input_propagation) {
        free_coder = new FreeCoder(mgr, rewrite_stack,
                                   config.model_generation || config.bool_model_generation);
        free_coder->set_logger(&logger);
    }
    init_aux();
    polarity_checker = new PolarityChecker(mgr);
    theory_manager->set_polarity_checker(polarity_checker);
    dpll_sink = new DpllClauseSink(mgr, dpll, polarity_checker);
    // In mode 2 the sink also builds objects for clauses the engine did not store, so that
    // ClassifierSink has something to pass to the core store.
    dpll_sink->set_keep_unstored(config.unsat_core_generation == 2);
    if (config.unsat_core_generation != 0) {
        unsat_core_store = new UnsatCoreStore(dpll);
    }
    if (config.interpolation) {
        classifier = new itp::AtomClassifier();
        classifier->set_dpll_solver(dpll);
        theory_manager->set_classifier(classifier);
    }
    // Either option alone is enough. With cores only, classifier is null and clauses go directly
    // to dpll_sink before being recorded; with interpolation only, unsat_core_store is null and
    // nothing is recorded.
    if (config.interpolation || config.unsat_core_generation != 0) {
        classifier_sink = new ClassifierSink(mgr, classifier, unsat_core_store, dpll_sink);
        cnf_generator = new TseitinCNFGenerator<ClassifierSink>(mgr, classifier_sink);
    } else {
        cnf_generator = new TseitinCNFGenerator<DpllClauseSink>(mgr, dpll_sink);
    }
    next_label_id = 1;
    // A test set before a reset has to reach the new components. This comes last because the
    // setter uses dpll, theory_manager and cnf_generator without a null check.
    if (termination_test) {
        set_termination_test(termination_test);
    }
}

// Does nothing while an encoder exists, so changed settings take effect only after reset_aux has
// removed the old one.
void Environment::init_aux() {
    if (!encoder) {
        ConstraintEncoder::config c;
        c.ite_removal = false;
        c.ite_simplification = (config.preprocessor.simplification & 1) != 0;
        c.ite_minimization = config.preprocessor.ite_minimization;
        c.ite_minimization_call_limit = config.preprocessor.ite_minimization_call_limit;
        encoder = new ConstraintEncoder(mgr, c);
        encoder->set_termination_test(termination_test);
    }
}

void Environment::reset_aux() {
    delete encoder;
    encoder = nullptr;
}

// The pointer is kept so that init and init_aux can hand it to components built later. The test is
// not owned and must stay alive while it is set.
void Environment::set_termination_test(const TerminationTest* test) {
    termination_test = test;
    dpll->set_termination_test(test);
    theory_manager->set_termination_test(test);
    cnf_generator->set_termination_test(test);
    if (toplevel_propagator) {
        toplevel_propagator->set_termination_test(test);
    }
    if (encoder) {
        encoder->set_termination_test(test);
    }
    if (model_store) {
        model_store->set_termination_test(test);
    }
}

void Environment::reset_assertions() {
    if (tracer) {
        tracer->trace_reset_assertions();
    }
    reset_components();
}

void Environment::reset_components() {
    // The guard belongs to clauses in the engine about to be deleted, so it is forgotten with
    // them, and the next check may look for symmetries again.
    symmetry_tried = false;
    symmetry_of.clear();
    symmetry_guard = nullptr;
    do_reset();
    // Reset after the old engine is deleted and before init builds a new one over the same
    // external solver.
    if (external_solver) {
        external_solver->reset_interface();
    }
    init();
}

void Environment::dump_assertion_stack_smtlib(const char* file_name) {
    // Starting from true gives an empty stack a formula to print. Null entries are skipped: a,
    // null, b becomes the conjunction of true, a and b.
    const Term* c = mgr->make_true();
    for (const Term* f : assertions) {
        if (f) {
            c = mgr->make_and(c, f);
        }
    }
    SmtLib2TermPrinter printer(mgr, nullptr, "", "", true, nullptr);
    if (!file_name) {
        printer.print_formula(std::cout, c);
        std::cout.flush();
        return;
    }
    std::unique_ptr<std::ostream> out(open_trace_file(file_name));
    if (!out) {
        throw error(std::string("can't open file `") + file_name + "' for writing");
    }
    printer.print_formula(*out, c);
    // Flushing here lets a late write error, such as a full disk, still be thrown; the stream's
    // destructor ignores such errors.
    if (!out->flush()) {
        throw error(std::string("can't write to file `") + file_name + "'");
    }
}

// Changing the solver rebuilds the engine and clears the assertion stack, so it is refused while
// assertions exist. The pointer is stored before init, which reads it to choose the engine, and is
// not owned.
void Environment::set_external_solver(dpll::ExternalDpllInterface* solver) {
    if (!assertions.empty()) {
        throw error("can't set external solver, assertion stack is not empty");
    }
    external_solver = solver;
    do_reset();
    init();
}

} // namespace zent
