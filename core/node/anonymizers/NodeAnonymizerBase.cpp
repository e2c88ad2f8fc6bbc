/*
 * Renames the identifiers of an expression and undoes it, with a two-way map as the single record
 * of which name stands for which. Both directions share one tree walk, which rebuilds inner nodes,
 * remembers results in a cache per direction and leaves identifiers to a callback. Function
 * pointers set at init decide what an identifier is and how names are made, so a derived type
 * overrides them after the base init. Names come from a prefix and a counter and are retried until
 * unused. A map file is parsed in full into a temporary map before its pairs are merged.
 */
#include "core/node/anonymizers/NodeAnonymizerBase_private.h"

#include "core/cinit/brannoc_env.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/node/normalizers/master_normalizer.h"
#include "core/node/printers/master_printer.h"
#include "core/utils/entry_points.h"
#include "core/utils/fatal_reports.h"
#include "core/utils/oa_hash.h"
#include "core/utils/ustring.h"
#include "quarl/mm.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Looked up at each use; the anonymizer keeps no pointer to the node manager itself.
NodeMgr_ptr node_manager(NodeAnonymizerBase_ptr self) {
    return (NodeMgr_ptr)BrannocEnv_get_value(EnvObject_get_environment(ENV_OBJECT(self)),
                                             ENV_NODE_MGR);
}

// The copy comes from MMalloc because the default prefix and the built names are given back with
// MMfree. The extra byte takes the final zero along.
char* copy_text(const char* text) {
    size_t size = std::strlen(text) + 1;
    auto copy = (char*)MMalloc(size);
    std::memcpy(copy, text, size);
    return copy;
}

// An identifier counts as a leaf even when it has children, as a DOT does, so a walk has to ask
// is_id before is_leaf to tell the two apart.
bool base_is_leaf(NodeAnonymizerBase_ptr self, node_ptr node) {
    return node_is_leaf(node) || self->is_id(self, node);
}

// Stands in the is_id slot until a derived type puts its own function there; it does not return.
[[noreturn]] bool base_is_id(NodeAnonymizerBase_ptr self, node_ptr node) {
    (void)self;
    (void)node;
    std::printf("Error: NodeAnonymizerBase is an abstract class and method is_id has to be "
                "implemented by the subclasses");
    std::fflush(stdout);
    error_unreachable_code();
}

// A DOT is one identifier as a whole: a.b becomes a single name such as x1, and its parts are not
// renamed one by one.
bool dot_is_id(NodeAnonymizerBase_ptr self, node_ptr node) {
    (void)self;
    return node != nullptr && (node_get_type(node) == ATOM || node_get_type(node) == DOT);
}

// Reached through the object's finalize pointer. The memory of the object goes last, because
// deinit still reads its fields.
void node_anonymizer_base_finalize(Object_ptr object, void* arg) {
    (void)arg;
    auto self = (NodeAnonymizerBase_ptr)object;
    node_anonymizer_base_deinit(self);
    MMfree(self);
}

// Starts the teardown at the derived type's own deinit, which hands on to the base one.
void node_anonymizer_dot_finalize(Object_ptr object, void* arg) {
    (void)arg;
    auto self = (NodeAnonymizerDot_ptr)object;
    node_anonymizer_dot_deinit(self);
    MMfree(self);
}

// Walks over an expression, rebuilding it from its mapped children (right child first); a BIT
// keeps its bit number.
template <typename MapId>
node_ptr map_tree(NodeAnonymizerBase_ptr self, node_ptr expr, LRUCache_ptr cache, MapId map_id) {
    if (expr == nullptr) {
        return nullptr;
    }
    // This test has to come before the leaf test, which is also true for identifiers; in the other
    // order they would be returned unchanged. Identifiers are not put in the cache, since the map
    // already holds them.
    if (self->is_id(self, expr)) {
        return map_id(expr);
    }
    if (self->is_leaf(self, expr)) {
        return expr;
    }
    // Results are stored under the node's address, so a subtree that occurs several times is
    // rebuilt once as long as its entry stays in the cache. Null means not found, which works
    // because only rebuilt nodes are stored.
    auto cached = (node_ptr)LRUCache_lookup(cache, expr);
    if (cached != nullptr) {
        return cached;
    }
    node_ptr right = cdr(expr);
    // The right child of a BIT is a number and not a node, so walking into it would treat that
    // number as a pointer.
    if (right != nullptr && node_get_type(expr) != BIT) {
        right = map_tree(self, right, cache, map_id);
    }
    node_ptr left = car(expr);
    if (left != nullptr) {
        left = map_tree(self, left, cache, map_id);
    }
    // The node is looked up through the manager and not changed in place, so the given expression
    // stays as it was.
    node_ptr result = NodeMgr_find_node(node_manager(self), node_get_type(expr), left, right);
    LRUCache_insert(cache, expr, result);
    return result;
}

// Map files.

// Reads one identifier from text at pos: "," is null, "." a DOT of the next two identifiers, any
// other text up to the next "," or "." a name (with the "," after it consumed).
node_ptr read_identifier(BrannocEnv_ptr env, const std::string& text, size_t* pos) {
    if (*pos < text.size() && text[*pos] == ',') {
        ++*pos;
        return nullptr;
    }
    // The two parts follow without brackets, which is enough because each identifier shows where
    // it ends. In ".a.b,c" the name a stops at the second ".", which opens the inner DOT of b and
    // c, giving DOT(a, DOT(b, c)).
    if (*pos < text.size() && text[*pos] == '.') {
        ++*pos;
        node_ptr first = read_identifier(env, text, pos);
        node_ptr second = read_identifier(env, text, pos);
        return NodeMgr_find_node((NodeMgr_ptr)BrannocEnv_get_value(env, ENV_NODE_MGR), DOT, first,
                                 second);
    }
    // A name stops at either mark, but only a "," is consumed after it. A "." has to stay, since
    // it opens the next identifier.
    size_t end = text.find_first_of(",.", *pos);
    if (end == std::string::npos) {
        end = text.size();
    }
    std::string name = text.substr(*pos, end - *pos);
    *pos = end;
    if (*pos < text.size() && text[*pos] == ',') {
        ++*pos;
    }
    return ENTRY_POINT(EntryPoints_compile(), sym_intern)(env, name.c_str());
}

// The identifier of a whole field; false when the field is empty or holds more than one.
bool read_field(BrannocEnv_ptr env, const std::string& field, node_ptr* id) {
    if (field.empty()) {
        return false;
    }
    size_t pos = 0;
    *id = read_identifier(env, field, &pos);
    // The whole field has to be used up: "a,b" stops after "a," with b left over and is refused. A
    // lone "," reads as null and is refused too.
    return pos == field.size() && *id != nullptr;
}

// One line without its line feed: the two fields before and after the first ":", the second
// ending at the next ":", carriage return or end. Further fields must be empty.
bool split_line(const std::string& line, std::string* first, std::string* second) {
    size_t colon = line.find(':');
    if (colon == std::string::npos) {
        return false;
    }
    *first = line.substr(0, colon);
    size_t end = line.find_first_of(":\r", colon + 1);
    *second =
        line.substr(colon + 1, end == std::string::npos ? std::string::npos : end - colon - 1);
    if (first->empty() || second->empty()) {
        return false;
    }
    // With colons only after the second field the line passes, as in "a:b::", while "a:b:c" is
    // refused.
    if (end != std::string::npos) {
        for (size_t i = end; i < line.size(); ++i) {
            if (line[i] != ':') {
                return false;
            }
        }
    }
    return true;
}

// A whole line of the file, whatever its length, without its line end (LF, CR or CRLF); false at
// the end of the file.
bool read_line(FILE* file, std::string* line) {
    line->clear();
    // An int and not a char, so that EOF stays distinct from the byte values.
    int c;
    bool any = false;
    while ((c = std::fgetc(file)) != EOF) {
        any = true;
        if (c == '\n') {
            return true;
        }
        // A carriage return ends the line by itself. The character after it is dropped when it is
        // the line feed of a CRLF pair and otherwise pushed back, as it begins the next line.
        if (c == '\r') {
            const int next = std::fgetc(file);
            if (next != '\n' && next != EOF) {
                std::ungetc(next, file);
            }
            return true;
        }
        line->push_back((char)c);
    }
    // A last line without a line end still counts as a line; only a call that reads no character
    // at all reports the end of the file.
    return any;
}

} // namespace

// Life cycle.

void node_anonymizer_base_init(NodeAnonymizerBase_ptr self, BrannocEnv_ptr env,
                               const char* default_prefix, size_t memoization_threshold) {
    // The parent part is set up first, since the fields set after it include its finalize pointer.
    env_object_init(ENV_OBJECT(self), env);
    OBJECT(self)->finalize = node_anonymizer_base_finalize;
    self->map = BiMap_create();
    self->memoization_threshold = memoization_threshold;
    self->expr_cache = LRUCache_create(memoization_threshold / 2, OAHash_pointer_eq_fun,
                                       OAHash_pointer_hash_fun, nullptr, nullptr);
    self->back_cache = LRUCache_create(memoization_threshold / 2, OAHash_pointer_eq_fun,
                                       OAHash_pointer_hash_fun, nullptr, nullptr);
    // The first generic name therefore ends in 1, such as x1.
    self->counter = 1;
    self->default_prefix = copy_text(default_prefix != nullptr ? default_prefix : "x");
    self->translate = node_anonymizer_base_translate;
    self->build_anonymous = node_anonymizer_base_build_anonymous;
    self->is_leaf = base_is_leaf;
    // Calls abort until a derived init replaces this pointer, so nothing may be mapped between the
    // two.
    self->is_id = base_is_id;
}

// Frees what the object owns but not the object, so that derived types can call it from their own
// deinit. The environment part goes last, mirroring init.
void node_anonymizer_base_deinit(NodeAnonymizerBase_ptr self) {
    BiMap_destroy(self->map);
    LRUCache_destroy(self->expr_cache);
    LRUCache_destroy(self->back_cache);
    MMfree(self->default_prefix);
    env_object_deinit(ENV_OBJECT(self));
}

void node_anonymizer_dot_init(NodeAnonymizerDot_ptr self, BrannocEnv_ptr env,
                              const char* default_prefix, size_t memoization_threshold) {
    node_anonymizer_base_init(NODE_ANONYMIZER_BASE(self), env, default_prefix,
                              memoization_threshold);
    // These two pointers have to be set after the base init, which would otherwise overwrite them
    // with its own.
    OBJECT(self)->finalize = node_anonymizer_dot_finalize;
    NODE_ANONYMIZER_BASE(self)->is_id = dot_is_id;
}

void node_anonymizer_dot_deinit(NodeAnonymizerDot_ptr self) {
    node_anonymizer_base_deinit(NODE_ANONYMIZER_BASE(self));
}

NodeAnonymizerDot_ptr NodeAnonymizerDot_create(BrannocEnv_ptr env, const char* default_prefix,
                                               size_t memoization_threshold) {
    auto self = (NodeAnonymizerDot_ptr)MMalloc(sizeof(NodeAnonymizerDot));
    node_anonymizer_dot_init(self, env, default_prefix, memoization_threshold);
    return self;
}

void NodeAnonymizerDot_destroy(NodeAnonymizerDot_ptr self) {
    Object_destroy(OBJECT(self), nullptr);
}

// Goes through the finalize pointer, so it also serves for an object of a derived type held by a
// base pointer.
void NodeAnonymizerBase_destroy(NodeAnonymizerBase_ptr self) {
    Object_destroy(OBJECT(self), nullptr);
}

// Names.

node_ptr node_anonymizer_base_normalize(NodeAnonymizerBase_ptr self, node_ptr id) {
    if (id == nullptr) {
        return nullptr;
    }
    // The map is searched with normalised nodes, so lookups have to pass through here first;
    // otherwise an identifier already mapped could be missed.
    auto normalizer = (MasterNormalizer_ptr)BrannocEnv_get_value(
        EnvObject_get_environment(ENV_OBJECT(self)), ENV_NODE_NORMALIZER);
    return MasterNormalizer_normalize_node(normalizer, id);
}

char* node_anonymizer_base_build_anonymous(NodeAnonymizerBase_ptr self, node_ptr id,
                                           const char* prefix) {
    (void)id;
    // Null and the empty string both choose the default prefix.
    const char* used = prefix != nullptr && prefix[0] != '\0' ? prefix : self->default_prefix;
    std::string name = used + std::to_string(self->counter);
    // One counter serves all prefixes and moves on with each call, even when the name is then
    // refused: prefix "v" followed by the default "x" gives v1, then x2.
    ++self->counter;
    return copy_text(name.c_str());
}

node_ptr node_anonymizer_base_make_name(NodeAnonymizerBase_ptr self, node_ptr key, node_ptr id,
                                        const char* prefix) {
    BrannocEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(self));
    node_ptr name;
    // A name may be taken already by a forced pair or one read from a file. If x1 is in the map,
    // the first round builds x1 and is refused, and the next one builds x2. The loop ends only if
    // build_anonymous gives a new text on each call, which a replacement has to respect.
    do {
        char* text = self->build_anonymous(self, id, prefix);
        name = ENTRY_POINT(EntryPoints_compile(), sym_intern)(env, text);
        MMfree(text);
    } while (BiMap_codomain_contains(self->map, name));
    BiMap_put(self->map, key, name);
    return name;
}

node_ptr node_anonymizer_base_translate(NodeAnonymizerBase_ptr self, node_ptr id,
                                        const char* prefix) {
    node_ptr key = node_anonymizer_base_normalize(self, id);
    // An identifier that already has a name keeps it, and the prefix is then ignored.
    if (BiMap_domain_contains(self->map, key)) {
        return BiMap_get(self->map, key);
    }
    return node_anonymizer_base_make_name(self, key, id, prefix);
}

// Mapping.

node_ptr NodeAnonymizerBase_map_expr(NodeAnonymizerBase_ptr self, node_ptr expr) {
    // The empty prefix selects the default one. Mapping an expression also adds pairs for
    // identifiers met for the first time, and does so through the translate pointer, so a derived
    // type's version is used.
    return map_tree(self, expr, self->expr_cache,
                    [self](node_ptr id) { return self->translate(self, id, ""); });
}

node_ptr NodeAnonymizerBase_map_back(NodeAnonymizerBase_ptr self, node_ptr expr) {
    return map_tree(self, expr, self->back_cache, [self](node_ptr id) {
        node_ptr key = node_anonymizer_base_normalize(self, id);
        // Looks up only and adds no pair. An unknown name becomes a null child, while the nodes
        // above it are still rebuilt.
        return BiMap_codomain_contains(self->map, key) ? BiMap_inverse_get(self->map, key)
                                                       : nullptr;
    });
}

int NodeAnonymizerBase_map(NodeAnonymizerBase_ptr self, node_ptr id, const char* prefix) {
    self->translate(self, id, prefix);
    return 0;
}

int NodeAnonymizerBase_force_map(NodeAnonymizerBase_ptr self, node_ptr id, node_ptr anonymous) {
    // The identifier is normalised here but the anonymous node is stored as given. The caller
    // should pass it already normalised, because later lookups normalise their argument.
    BiMap_put(self->map, node_anonymizer_base_normalize(self, id), anonymous);
    return 0;
}

bool NodeAnonymizerBase_is_id_original(NodeAnonymizerBase_ptr self, node_ptr id) {
    return BiMap_domain_contains(self->map, node_anonymizer_base_normalize(self, id));
}

bool NodeAnonymizerBase_is_id_anonymous(NodeAnonymizerBase_ptr self, node_ptr id) {
    return BiMap_codomain_contains(self->map, node_anonymizer_base_normalize(self, id));
}

size_t NodeAnonymizerBase_get_map_size(NodeAnonymizerBase_ptr self) {
    return BiMap_size(self->map);
}

bool NodeAnonymizerBase_is_map_empty(NodeAnonymizerBase_ptr self) {
    return BiMap_is_empty(self->map);
}

// Map files.

int NodeAnonymizerBase_print_map(NodeAnonymizerBase_ptr self, FILE* file) {
    MasterPrinter_ptr printer =
        NodeAnonymizer_create_map_printer(EnvObject_get_environment(ENV_OBJECT(self)));
    // The printer goes also when an entry cannot be printed and the error leaves.
    struct DestroyPrinter {
        MasterPrinter_ptr printer;
        ~DestroyPrinter() { MasterPrinter_destroy(printer); }
    } destroy{printer};
    StreamTarget target;
    target.file = file;
    MasterPrinter_set_stream_type(printer, STREAM_TYPE_FILE, target, nullptr);
    int result = std::fprintf(file, "ORIGINAL ID %s ANONYMOUS ID\n", ":") >= 0;
    BiMapIter iter;
    for (BiMap_gen_iter(self->map, &iter); !BiMap_iter_is_end(self->map, &iter);
         BiMap_iter_next(&iter)) {
        // The parts of a line are joined by &&, so a failed write skips the rest of that line.
        result =
            MasterPrinter_print_node(printer, BiMap_iter_get_domain_element(self->map, &iter)) &&
            MasterPrinter_print_string(printer, ":") &&
            MasterPrinter_print_node(printer, BiMap_iter_get_codomain_element(self->map, &iter)) &&
            MasterPrinter_print_string(printer, "\n");
    }
    // The stream stays open and belongs to the caller; the flush hands over what is still
    // buffered.
    std::fflush(file);
    return result;
}

int NodeAnonymizerBase_read_map_from_stream(NodeAnonymizerBase_ptr self, FILE* file) {
    BrannocEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(self));
    std::string line;
    // An empty file has not even the heading.
    if (!read_line(file, &line)) {
        return 1;
    }
    // Pairs are gathered apart from the anonymizer's own map, so a malformed line found late in
    // the file leaves that map untouched.
    BiMap_ptr pairs = BiMap_create();
    int result = 0;
    // The heading has been read and dropped without a look at its text. A file with nothing but a
    // heading succeeds and adds no pairs, while a blank line counts as malformed.
    while (result == 0 && read_line(file, &line)) {
        std::string first;
        std::string second;
        node_ptr original = nullptr;
        node_ptr anonymous = nullptr;
        if (!split_line(line, &first, &second) || !read_field(env, first, &original) ||
            !read_field(env, second, &anonymous)) {
            result = 1;
        } else if (BiMap_domain_contains(pairs, original) ||
                   BiMap_codomain_contains(pairs, anonymous)) {
            // The file maps one name twice.
            if (BiMap_get(pairs, original) != anonymous ||
                BiMap_inverse_get(pairs, anonymous) != original) {
                // An exact repeat is accepted: "a:x1" twice is fine, but "a:x1" followed by "a:x2"
                // fails.
                result = 1;
            }
        } else {
            BiMap_put(pairs, original, anonymous);
        }
    }
    if (result == 0) {
        result = NodeAnonymizer_read_map_from_bimap(self, pairs);
    }
    BiMap_destroy(pairs);
    return result;
}

int NodeAnonymizer_read_map_from_bimap(NodeAnonymizerBase_ptr self, BiMap_ptr map) {
    BiMapIter iter;
    // Both directions are checked so that the map stays one-to-one. With a mapped to x1 already,
    // the pair a, x1 is passed over, while a, x2 and b, x1 both return 1.
    for (BiMap_gen_iter(map, &iter); !BiMap_iter_is_end(map, &iter); BiMap_iter_next(&iter)) {
        node_ptr original =
            node_anonymizer_base_normalize(self, BiMap_iter_get_domain_element(map, &iter));
        node_ptr anonymous =
            node_anonymizer_base_normalize(self, BiMap_iter_get_codomain_element(map, &iter));
        if (BiMap_domain_contains(self->map, original)) {
            if (BiMap_get(self->map, original) != anonymous) {
                return 1;
            }
        } else if (BiMap_codomain_contains(self->map, anonymous)) {
            return 1;
        } else {
            // The name counter is not moved here; make_name steps over names added this way when
            // it meets them.
            BiMap_put(self->map, original, anonymous);
        }
    }
    return 0;
}
