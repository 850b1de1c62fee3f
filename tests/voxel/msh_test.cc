/*
 * Checks the MSH 2.2 mesh writer, which turns each nonzero voxel into a hexahedron element whose
 * eight corners are shared nodes on a lattice scaled per axis. Small grids are compared byte for
 * byte. parse pulls the counts and the node and element lines from larger output, so corner
 * sharing, scale and translation can be checked without spelling out whole files. The last tests
 * check that the grid passed in is the one written, and that a lattice too large to number with an
 * int is refused.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "format_files.h"

namespace {

// The ASCII 2.2 header (file type 0, data size 8), up to the node count line.
const std::string kHead = "$MeshFormat\n2.2 0 8\n$EndMeshFormat\n$Nodes\n";

TEST(MshFormat, SingleVoxelMesh) {
  Voxels grid;
  fill_grid(grid, 1, 1, 1, "\1");
  FormatRun run = write_grid(grid, FILE_TYPE_MSH, &VoxelFile::write_msh);
  EXPECT_EQ(run.result, 1);
  EXPECT_EQ(run.console, "1 voxels\n");
  // Each node line is the node number, then three coordinates. Within a voxel the second
  // coordinate changes fastest, then the third, then the first. The element line gives its number,
  // type 5, two tags (100 and 200), then the corners in the order 1 5 6 2 3 7 8 4.
  EXPECT_EQ(run.bytes, kHead +
                           "8\n"
                           "1 0 0 0\n2 0 1 0\n3 0 0 1\n4 0 1 1\n"
                           "5 1 0 0\n6 1 1 0\n7 1 0 1\n8 1 1 1\n"
                           "$EndNodes\n$Elements\n1\n"
                           "1 5 2 100 200 1 5 6 2 3 7 8 4\n"
                           "$EndElements\n");
}

TEST(MshFormat, EmptyGridGivesNoNodesAndNoElements) {
  Voxels grid;
  fill_grid(grid, 2, 2, 2);
  FormatRun run = write_grid(grid, FILE_TYPE_MSH, &VoxelFile::write_msh);
  EXPECT_EQ(run.result, 1);
  EXPECT_EQ(run.console, "0 voxels\n");
  EXPECT_EQ(run.bytes, kHead + "0\n$EndNodes\n$Elements\n0\n$EndElements\n");
}

// Width 2, height 4, depth 5: each axis is divided by its own extent.
TEST(MshFormat, LopsidedGridPlacesEachAxisByItsOwnExtent) {
  Voxels grid;
  fill_grid(grid, 2, 4, 5);
  grid.voxels[grid.get_index(1, 1, 2)] = 1;  // index 13
  grid.voxels[grid.get_index(4, 0, 3)] = 1;  // index 38
  FormatRun run = write_grid(grid, FILE_TYPE_MSH, &VoxelFile::write_msh);
  EXPECT_EQ(run.result, 1);
  EXPECT_EQ(run.console, "2 voxels\n");
  // Voxel (1, 1, 2) has its first corner at (1/5, 1/2, 2/4) = 0.2 0.5 0.5: x over depth, y over
  // width, z over height. The two voxels share no corner, so all 16 nodes are distinct.
  EXPECT_EQ(run.bytes, kHead +
                           "16\n"
                           "1 0.2 0.5 0.5\n2 0.2 1 0.5\n3 0.2 0.5 0.75\n4 0.2 1 0.75\n"
                           "5 0.4 0.5 0.5\n6 0.4 1 0.5\n7 0.4 0.5 0.75\n8 0.4 1 0.75\n"
                           "9 0.8 0 0.75\n10 0.8 0.5 0.75\n11 0.8 0 1\n12 0.8 0.5 1\n"
                           "13 1 0 0.75\n14 1 0.5 0.75\n15 1 0 1\n16 1 0.5 1\n"
                           "$EndNodes\n$Elements\n2\n"
                           "1 5 2 100 200 1 5 6 2 3 7 8 4\n"
                           "2 5 2 100 200 9 13 14 10 11 15 16 12\n"
                           "$EndElements\n");
}

// The count lines and the node and element lines of a mesh file.
struct Mesh {
  int nodes = -1, elements = -1;
  std::vector<std::string> node_lines, element_lines;
};

// Skips to $Nodes and reads each count with >>, then a getline to finish that line. The two
// getlines between the lists pass over $EndNodes and $Elements. A count left at -1 means its
// marker or number was not found, and short output stops the loops early.
Mesh parse(const std::string& text) {
  Mesh mesh;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line) && line != "$Nodes") {
  }
  in >> mesh.nodes;
  std::getline(in, line);
  for (int k = 0; k < mesh.nodes && std::getline(in, line); k++) mesh.node_lines.push_back(line);
  std::getline(in, line);
  std::getline(in, line);
  in >> mesh.elements;
  std::getline(in, line);
  for (int k = 0; k < mesh.elements && std::getline(in, line); k++)
    mesh.element_lines.push_back(line);
  return mesh;
}

TEST(MshFormat, CornersAreShared) {
  struct Case {
    const char* name;
    int width, height, depth;
    std::string voxels;
    int nodes, elements;
  };
  // The node counts follow from sharing: face-sharing cubes give 8 + 8 - 4 = 12, edge-sharing ones
  // 8 + 8 - 2 = 14, and a 2x2x2 block gives 3^3 = 27. In the last case the bytes 2 and 255 both
  // become elements and 0 does not; they lie two apart, so they share nothing.
  const Case cases[] = {
      {"two voxels sharing a face", 2, 1, 1, "\1\1", 12, 2},
      {"two voxels sharing an edge", 2, 2, 1, std::string("\1\0\0\1", 4), 14, 2},
      {"a 2x2x2 block", 2, 2, 2, std::string(8, '\1'), 27, 8},
      {"voxels of any byte", 1, 1, 3, std::string("\2\0\xff", 3), 16, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Voxels grid;
    fill_grid(grid, c.width, c.height, c.depth, c.voxels);
    FormatRun run = write_grid(grid, FILE_TYPE_MSH, &VoxelFile::write_msh);
    Mesh mesh = parse(run.bytes);
    EXPECT_EQ(mesh.nodes, c.nodes);
    EXPECT_EQ(mesh.elements, c.elements);
    EXPECT_EQ(run.console, std::to_string(c.elements) + " voxels\n");
    ASSERT_EQ(int(mesh.element_lines.size()), c.elements);
    // "$EndElements" with its newline is 13 characters, so this checks that the file ends right
    // after the last element.
    EXPECT_EQ(run.bytes.substr(run.bytes.size() - 13), "$EndElements\n");
  }
}

TEST(MshFormat, PlacedWithScaleAndTranslation) {
  Voxels grid;
  fill_grid(grid, 2, 2, 2, std::string(8, '\1'));
  grid.scale = 2;
  grid.translate = Vector(1, 2, 3);
  Mesh mesh = parse(write_grid(grid, FILE_TYPE_MSH, &VoxelFile::write_msh).bytes);
  ASSERT_EQ(mesh.nodes, 27);
  // A corner sits at its lattice fraction times scale, plus translate: the origin gives 0*2 + (1,
  // 2, 3).
  EXPECT_EQ(mesh.node_lines[0], "1 1 2 3");
  // The far corner of voxel (1, 1, 1) is the last node created.
  EXPECT_EQ(mesh.node_lines[26], "27 3 4 5");
  // Element 8 is voxel (1, 1, 1); its seventh corner is that far corner.
  std::istringstream element(mesh.element_lines[7]);
  std::vector<std::string> tokens;
  for (std::string t; element >> t;) tokens.push_back(t);
  ASSERT_EQ(tokens.size(), 13u);
  EXPECT_EQ(tokens[0], "8");
  // Tokens 5 to 12 are the corners, so token 11 is the seventh.
  EXPECT_EQ(tokens[11], "27");
}

TEST(MshFormat, UsesItsOwnGridWhenAnotherWasMadeLater) {
  Voxels grid;
  fill_grid(grid, 1, 1, 2, "\1\1");
  Voxels later;  // now the most recently constructed grid
  fill_grid(later, 5, 4, 3);
  // The expected bytes are those of the 1x1x2 grid: three layers at 0, 0.5 and 1 sharing the
  // middle four nodes, with nothing of the later grid's extents.
  FormatRun run = write_grid(grid, FILE_TYPE_MSH, &VoxelFile::write_msh);
  EXPECT_EQ(run.bytes, kHead +
                           "12\n"
                           "1 0 0 0\n2 0 1 0\n3 0 0 1\n4 0 1 1\n"
                           "5 0.5 0 0\n6 0.5 1 0\n7 0.5 0 1\n8 0.5 1 1\n"
                           "9 1 0 0\n10 1 1 0\n11 1 0 1\n12 1 1 1\n"
                           "$EndNodes\n$Elements\n2\n"
                           "1 5 2 100 200 1 5 6 2 3 7 8 4\n"
                           "2 5 2 100 200 5 9 10 6 7 11 12 8\n"
                           "$EndElements\n");
}

TEST(MshFormat, RefusesALatticeBeyondTheIntRange) {
  Voxels grid;
  // No voxel, but 2^31 corner points along x.
  fill_grid(grid, 0, 0, 2147483647);
  // (depth + 1)(height + 1)(width + 1) = 2147483648 x 1 x 1 corner points, one more than an int
  // holds, so the writer refuses even though there are no elements.
  FormatRun run = write_grid(grid, FILE_TYPE_MSH, &VoxelFile::write_msh);
  EXPECT_EQ(run.result, 0);
  EXPECT_EQ(run.console,
            "  error: a mesh lattice of 2147483648 corner points exceeds the limit of "
            "2147483647\n");
}

}  // namespace
