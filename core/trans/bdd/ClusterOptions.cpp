/*
 * Takes a snapshot of the clustering settings: creation copies each one out of the option handler,
 * and the getters and the printer then work from the struct alone. A later change in the handler
 * therefore does not reach an existing object; a new one has to be created to pick it up. The
 * caller owns the object and ends its life with ClusterOptions_destroy.
 */
#include "core/trans/bdd/ClusterOptions.h"

#include "core/opt/opt.h"
#include "core/opt/opts_handler.h"
#include "quarl/mm.h"

#include <cstdlib>

typedef struct ClusterOptions_TAG {
    int threshold;
    bool affinity;
    bool iwls95_preorder;
    bool append_clusters;
    int cluster_size;
    int w1;
    int w2;
    int w3;
    int w4;
} ClusterOptions;

namespace {

// The option's value as a base-10 number when the option is registered, else the default.
int weight(OptsHandler_ptr opts, const char* name, int default_value) {
    if (!OptsHandler_is_option_registered(opts, name)) {
        return default_value;
    }
    char* text = OptsHandler_get_string_representation_option_value(opts, name);
    // Parsing stops at the first character that is not part of a number, and text without a
    // leading number gives 0 rather than default_value: "12x" yields 12, "abc" yields 0.
    int value = (int)std::strtol(text, nullptr, 10);
    // The text is released here, once the number has been taken from it.
    MMfree(text);
    return value;
}

const char* enabled(bool flag) {
    return flag ? "enabled" : "disabled";
}

} // namespace

ClusterOptions_ptr ClusterOptions_create(OptsHandler_ptr opts) {
    // MMalloc runs no constructor, so a field added to the struct must also be assigned below.
    auto self = (ClusterOptions_ptr)MMalloc(sizeof(ClusterOptions));
    self->threshold = get_conj_part_threshold(opts);
    self->affinity = opt_affinity(opts);
    self->iwls95_preorder = opt_iwls95_preorder(opts);
    self->append_clusters = opt_append_clusters(opts);
    self->cluster_size = get_image_cluster_size(opts);
    self->w1 = weight(opts, "image_W1", 6);
    self->w2 = weight(opts, "image_W2", 1);
    self->w3 = weight(opts, "image_W3", 1);
    self->w4 = weight(opts, "image_W4", 2);
    return self;
}

void ClusterOptions_destroy(ClusterOptions_ptr self) {
    // The fields are plain numbers and flags that own nothing, so one free is enough.
    MMfree(self);
}

int ClusterOptions_get_threshold(const ClusterOptions_ptr self) {
    return self->threshold;
}

bool ClusterOptions_is_affinity(const ClusterOptions_ptr self) {
    return self->affinity;
}

bool ClusterOptions_clusters_appended(const ClusterOptions_ptr self) {
    return self->append_clusters;
}

bool ClusterOptions_is_iwls95_preorder(const ClusterOptions_ptr self) {
    return self->iwls95_preorder;
}

int ClusterOptions_get_cluster_size(const ClusterOptions_ptr self) {
    return self->cluster_size;
}

int ClusterOptions_get_w1(const ClusterOptions_ptr self) {
    return self->w1;
}

int ClusterOptions_get_w2(const ClusterOptions_ptr self) {
    return self->w2;
}

int ClusterOptions_get_w3(const ClusterOptions_ptr self) {
    return self->w3;
}

int ClusterOptions_get_w4(const ClusterOptions_ptr self) {
    return self->w4;
}

void ClusterOptions_print(const ClusterOptions_ptr self, FILE* file) {
    std::fprintf(file, "Printing cluster options:\n");
    std::fprintf(file, "   Threshold Value of Bdd Size For Creating Clusters = %d\n",
                 self->cluster_size);
    std::fprintf(file, "   Affinity = %s\n", enabled(self->affinity));
    std::fprintf(file, "   Preorder = %s\n", enabled(self->iwls95_preorder));
    // W1 is padded to three columns and the other weights to two, so the defaults print as "W1 =
    // 6" and "W2 = 1".
    std::fprintf(file, "   W1 =%3d\n", self->w1);
    std::fprintf(file, "   W2 =%2d\n", self->w2);
    std::fprintf(file, "   W3 =%2d\n", self->w3);
    std::fprintf(file, "   W4 =%2d\n", self->w4);
    std::fprintf(file, "Use \"set image_cluster_size value\" to set this to desired value.\n");
    std::fprintf(file, "Use \"set image_verbosity value\" to set this to desired value.\n");
    std::fprintf(file, "Use \"set image_W? value\" to set these to the desired values.\n");
}
