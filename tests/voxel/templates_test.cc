/*
 * Checks the built-in template set and single templates against 27-letter strings, with one letter
 * per cell in the order of the cell values 0 to 3: w, b, d and p. The helpers turn a Template into
 * such a string and back, and list a whole set. base_set is the set expected in direction 0. The
 * tests cover the default set, reflections, changes of direction, membership, matching a 27-byte
 * neighbourhood and printing.
 */
#include "Templates.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "Template.h"

namespace {

std::string letters(const Template& t) {
  std::string s;
  // Each cell value indexes "wbdp", so a cell holding 2 gives the letter d.
  for (unsigned char c : t.cells) s += "wbdp"[c];
  return s;
}

Template from_letters(const std::string& s) {
  Template t;
  t.clear();
  // A letter outside "wbdp" makes find return npos, and the cast turns that into 255. The string s
  // needs at least 27 letters.
  for (int i = 0; i < 27; i++)
    t.cells[i] = static_cast<unsigned char>(std::string("wbdp").find(s[i]));
  return t;
}

std::vector<std::string> all_letters(const Templates& set) {
  std::vector<std::string> out;
  for (int i = 0; i < set.nr_templates; i++) out.push_back(letters(set.templates[i]));
  return out;
}

const std::vector<std::string> base_set = {
    "wpbwppwwwwppwbpwwwwwwwwwwww", "wppwpbwppwppwbpwppwwwwwwwww", "ppppbppppppppbppppwwwwwwwww",
    "dbdwwbwwddddwbdwwdwwwwwwwww", "ddddbdddddbddbdddddddwwwwww", "ddddbdddddbddbbddddddwwdwwd",
    "ddddbddddddbdbddddwwbwwwwww", "pbppppwwwppppbpwwwwwwwwwwww", "wppwppwwwwpbwbpwwwwppwppwww",
    "ppppppwwwpbppbpwwwppppppwww", "wppwppwppwppwbbwppwppwppwpp", "dbddddwwwwwbwbdwwwwwdwwdwww",
    "wddwdbwddwdbwbwwwwwddwwwwww", "ddddbddddddddbbdddwwdwwdwwd", "ddddbdddddbddbdwwwddddddwww",
    "dddwddwdddbdwbbwdddddwddwdd", "ddddbdddddbddbbwwdddddddwwd", "ddddbdddddbdwbbwdddddwddwdd",
    "dddddbwwbdbddbdwwwddddddwww", "bbdwddwddwddwbbwddwddwddwdd", "ddddddwwddbddbbwwdddddddwwd",
    "ddddbddddwddwbbwddwddwddwdd"};

}  // namespace

TEST(Templates, ClosureGivesTheTwentyTwoInOrder) {
  Templates set;
  EXPECT_EQ(set.direction, 0);
  EXPECT_EQ(set.nr_templates, 22);
  EXPECT_EQ(all_letters(set), base_set);
  // Index 13 is the centre of the 27 cells, and every template in the set must have it black.
  for (const Template& t : set.templates) EXPECT_EQ(t.cells[13], CELL_BLACK);
}

TEST(Templates, BaseTemplateZeroIsSymmetric) {
  Templates set;
  void (Template::*reflections[3])() = {&Template::flip_row_column, &Template::swap_layer_row,
                                        &Template::flip_layer_column};
  // Each reflection must leave template 0 as it was, and doing it twice must give template 1 back.
  for (auto reflect : reflections) {
    Template t = set.templates[0];
    (t.*reflect)();
    EXPECT_EQ(t.equals(set.templates[0]), 1);
    Template u = set.templates[1];
    (u.*reflect)();
    (u.*reflect)();
    EXPECT_EQ(u.equals(set.templates[1]), 1);
  }
}

TEST(Templates, Directions) {
  Templates set;
  set.set_direction(0);
  EXPECT_EQ(all_letters(set), base_set);
  // Template 0's white cells are layer 2, row 2 and column 0; direction 7 moves
  // them to layer 0, row 0 and column 2.
  set.set_direction(7);
  EXPECT_EQ(set.direction, 7);
  EXPECT_EQ(letters(set.templates[0]),
            "wwwwwwwww"
            "wwwpbwppw"
            "wwwppwbpw");
  // Directions are absolute: going to 3 and then back to 0 gives the base set again, not a sum of
  // the changes.
  set.set_direction(3);
  set.set_direction(0);
  EXPECT_EQ(all_letters(set), base_set);

  // Bit 4 of d mirrors layers, bit 2 mirrors rows and bit 1 mirrors columns, so d = 5 mirrors
  // layers and columns. Reaching d from 7 - d must give the same set as setting it on a fresh set.
  for (int d = 0; d < 8; d++) {
    Templates direct, stepped;
    direct.set_direction(d);
    stepped.set_direction(7 - d);
    stepped.set_direction(d);
    EXPECT_EQ(all_letters(direct), all_letters(stepped)) << d;
    Template t = from_letters(base_set[0]);
    if (d & 4) t.mirror_layers();
    if (d & 2) t.mirror_rows();
    if (d & 1) t.mirror_columns();
    EXPECT_EQ(letters(direct.templates[0]), letters(t)) << d;
  }
}

TEST(Templates, ContainsAndAdd) {
  Templates set;
  Template t = from_letters(std::string(27, 'd'));
  // Template 5 is already in the set. An all-don't-care template is not, until add appends it as
  // the 23rd.
  EXPECT_EQ(set.contains(set.templates[5]), 1);
  EXPECT_EQ(set.contains(t), 0);
  set.add(t);
  EXPECT_EQ(set.nr_templates, 23);
  EXPECT_EQ(set.contains(t), 1);
}

TEST(Template, Match) {
  // No at-least-one cells: white and black must agree, don't care is ignored.
  Template plain = from_letters("wbddddddddddddddddddddddddb");
  unsigned char nb[27] = {};
  nb[1] = 1;
  nb[26] = 1;
  // Only 0 counts as white and only 1 counts as black, so the values 2 and 255 below fail in both
  // places.
  EXPECT_EQ(plain.match(nb), 1);
  nb[5] = 7;  // a don't-care cell
  EXPECT_EQ(plain.match(nb), 1);
  for (unsigned char odd : {2, 255}) {
    unsigned char bad[27];
    std::copy(nb, nb + 27, bad);
    bad[0] = odd;  // white cell
    EXPECT_EQ(plain.match(bad), 0) << int(odd);
    std::copy(nb, nb + 27, bad);
    bad[1] = odd;  // black cell
    EXPECT_EQ(plain.match(bad), 0) << int(odd);
  }

  // With at-least-one cells a 1 must lie under one of them.
  std::string group_letters(27, 'd');
  group_letters[0] = group_letters[1] = 'p';
  group_letters[13] = 'b';
  group_letters[26] = 'w';
  Template group = from_letters(group_letters);
  unsigned char g[27] = {};
  g[13] = 1;
  // The black centre alone is not enough, because no p cell holds a 1. A 2 or a 255 there does not
  // count either.
  EXPECT_EQ(group.match(g), 0);
  for (unsigned char odd : {2, 255}) {
    g[0] = odd;
    EXPECT_EQ(group.match(g), 0) << int(odd);
  }
  g[0] = 0;
  g[1] = 1;
  EXPECT_EQ(group.match(g), 1);
  g[26] = 1;
  // A 1 under the white cell 26 spoils the match even though a p cell holds a 1.
  EXPECT_EQ(group.match(g), 0);
}

TEST(Template, Printing) {
  Template t = from_letters("wbdpwwwwwwwwwwwwwwbbbddpppw");
  std::ostringstream out;
  out << t;
  // Layers print in reverse order. Printed layer 0 shows cells 18 to 26 (bbb, ddp, ppw as "* * *",
  // ". . x", "x x o"), and printed layer 2 shows cells 0 to 8.
  EXPECT_EQ(out.str(),
            "layer 0:\n* * * \n. . x \nx x o \n"
            "layer 1:\no o o \no o o \no o o \n"
            "layer 2:\no * . \nx o o \no o o \n");
  t.cells[0] = 'A';
  std::ostringstream bad;
  bad << t;
  // An unknown value writes an error line naming it in place of its symbol, and the row then goes
  // on with cells 1 and 2.
  EXPECT_NE(bad.str().find("layer 2:\noperator<< for Template error: unknown value A\n* . \n"),
            std::string::npos);
}
