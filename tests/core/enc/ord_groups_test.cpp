// Variable order groups, and groups made from the names of an order file.

#include "tests/core/enc/enc_env.h"

#include "core/enc/OrdGroups.h"

#include <cstdio>
#include <fstream>
#include <unistd.h>

namespace {

// bool_enc stays null until commit_model runs, so a test on bare groups needs no encoder. bit and
// from_names pass bool_enc on and need that call first.
class OrdGroupsTest : public EncEnv {
protected:
    void TearDown() override {
        // The encoder was created from st, so it goes before the base fixture is torn down.
        if (bool_enc != nullptr) {
            BoolEnc_destroy(bool_enc);
        }
        EncEnv::TearDown();
    }

public:
    // Call once, after the variables are declared: a second call would overwrite bool_enc and lose
    // the first encoder.
    void commit_model() {
        bool_enc = BoolEnc_create(st);
        BaseEnc_commit_layer(BASE_ENC(bool_enc), "model");
    }
    node_ptr bit(node_ptr var, int index) { return BoolEnc_make_var_bit(bool_enc, var, index); }
    // Empty groups stay in the result as empty vectors, so an index here is also the group's
    // number.
    std::vector<std::vector<node_ptr>> contents(OrdGroups_ptr groups) {
        std::vector<std::vector<node_ptr>> result;
        for (int i = 0; i < OrdGroups_get_size(groups); ++i) {
            result.push_back(elements(OrdGroups_get_vars_in_group(groups, i)));
        }
        return result;
    }
    // The list lives only for the call; the returned groups belong to the caller, who destroys
    // them.
    OrdGroups_ptr from_names(std::initializer_list<node_ptr> names) {
        NodeList_ptr list = NodeList_create();
        for (node_ptr n : names) {
            NodeList_append(list, n);
        }
        OrdGroups_ptr groups = enc_utils_create_vars_ord_groups(bool_enc, list);
        NodeList_destroy(list);
        return groups;
    }

    BoolEnc_ptr bool_enc = nullptr;
};

typedef std::vector<std::vector<node_ptr>> Groups;

TEST_F(OrdGroupsTest, Container) {
    OrdGroups_ptr groups = OrdGroups_create();
    EXPECT_EQ(OrdGroups_get_size(groups), 0);
    node_ptr x = name("x");
    node_ptr y = name("y");
    // A variable that is in no group reports -1.
    EXPECT_EQ(OrdGroups_get_var_group(groups, x), -1);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(OrdGroups_create_group(groups), i);
    }
    OrdGroups_add_variable(groups, x, 3);
    // Adding x again to its own group must leave one entry; the contents checked below show {x}.
    OrdGroups_add_variable(groups, x, 3);
    NodeList_ptr both = NodeList_create();
    NodeList_append(both, y);
    NodeList_append(both, name("z"));
    OrdGroups_add_variables(groups, both, 0);
    NodeList_destroy(both);
    EXPECT_EQ(OrdGroups_get_var_group(groups, x), 3);
    EXPECT_EQ(OrdGroups_get_var_group(groups, y), 0);
    OrdGroups_ptr copy = OrdGroups_copy(groups);
    // w joins group 1 after the copy was taken, so it must appear in the original and not in the
    // copy.
    OrdGroups_add_variable(groups, name("w"), 1);
    EXPECT_EQ(contents(copy), (Groups{{y, name("z")}, {}, {}, {x}, {}}));
    EXPECT_EQ(OrdGroups_get_var_group(copy, name("w")), -1);
    EXPECT_EQ(OrdGroups_get_var_group(groups, name("w")), 1);
    OrdGroups_destroy(copy);
    OrdGroups_destroy(groups);
}

TEST_F(OrdGroupsTest, GroupsFromNameLists) {
    node_ptr x = enumeration("x", 4);
    node_ptr y = boolean("y");
    node_ptr w = word("w", 2);
    commit_model();
    struct Case {
        const char* what;
        std::vector<node_ptr> names;
        // Scalar x puts both bits in one group, but word w opens one group per bit, high bit
        // first. With bit 0 named earlier, w still opens two groups and the second stays empty;
        // named after w, bit 0 opens none.
        Groups expected;
    } cases[] = {
        {"a scalar's bits share a group", {x, y}, {{bit(x, 1), bit(x, 0)}, {y}}},
        {"a bit named before its word", {bit(w, 0), w}, {{bit(w, 0)}, {bit(w, 1)}, {}}},
        {"a bit named after its word", {w, bit(w, 0)}, {{bit(w, 1)}, {bit(w, 0)}}},
        {"no names", {}, {}},
    };
    for (const Case& c : cases) {
        NodeList_ptr list = NodeList_create();
        for (node_ptr n : c.names) {
            NodeList_append(list, n);
        }
        OrdGroups_ptr groups = enc_utils_create_vars_ord_groups(bool_enc, list);
        NodeList_destroy(list);
        EXPECT_EQ(contents(groups), c.expected) << c.what;
        OrdGroups_destroy(groups);
    }

    // Drops messages left by the cases above, so the comparison below sees just the two warnings
    // of the next call.
    take_errors();
    // The undeclared z and the second y each give a warning, not an error, and one group {y}
    // remains.
    OrdGroups_ptr groups = from_names({name("z"), y, y});
    EXPECT_EQ(contents(groups), (Groups{{y}}));
    OrdGroups_destroy(groups);
    EXPECT_EQ(take_errors(), "\n********   WARNING   ********\nThe variable: z\nhas not been "
                             "declared in the source file,\nbut it appear in the input ordering "
                             "file.\nIgnoring it.\n******** END WARNING ********\n"
                             "\n********   WARNING   ********\nvariable appears twice in order "
                             "file:y");
}

TEST_F(OrdGroupsTest, GroupsFromOrderFiles) {
    node_ptr x = enumeration("x", 3);
    node_ptr y = boolean("y");
    commit_model();
    // mkstemp writes the final name into this array, so it cannot be a string literal.
    char path[] = "/tmp/ord_groups_testXXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    // The temporary stream closes at the end of the statement, so the text is on file before the
    // parser opens it. The "--" line yields no group.
    std::ofstream(path) << "-- the order\nx\ny\n";
    OrdGroups_ptr groups = enc_utils_parse_ordering_file(env, path, bool_enc);
    EXPECT_EQ(contents(groups), (Groups{{bit(x, 1), bit(x, 0)}, {y}}));
    OrdGroups_destroy(groups);
    unlink(path);

    // Without a file name the parser still returns a container, with no groups, which has to be
    // destroyed like the others.
    for (const char* none : {(const char*)nullptr, ""}) {
        groups = enc_utils_parse_ordering_file(env, none, bool_enc);
        EXPECT_EQ(OrdGroups_get_size(groups), 0);
        OrdGroups_destroy(groups);
    }
    // The file was unlinked above, so the same path now leads to the error.
    EXPECT_EQ(raised([&] { enc_utils_parse_ordering_file(env, path, bool_enc); }),
              std::string("Error: file '") + path + "' not found.\n");
}

} // namespace
