/*
 * Checks the VRML scene writer: each set voxel with an exposed face becomes a Transform block
 * holding a cube, and each exposed face is drawn as two triangles. The cube is centred on the
 * voxel's position scaled by the grid's own extents, with a half size of 0.5 over the extent.
 * Expected files are rebuilt from points, block and kAllFaces, and the console trace is checked
 * for the boundary count, the progress lines and the final triangle count.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "VoxelRef.h"
#include "dt_fixtures.h"
#include "format_test_util.h"

namespace {

// Writes grid as a scene through the dispatch, to out.wrl in dir; no keyword
// names the type, so the file is set up by hand.
FileRun write_scene(Voxels& grid, const TempDir& dir, bool* stream_left = nullptr) {
  // The type and target are set directly on the file, and the output is opened with exclusive
  // creation, so out.wrl must not exist yet.
  VoxelFile file(&grid, "out");
  file.file_type = FILE_TYPE_WRL;
  file.filespec = dir.file("out.wrl");
  file.output_stream = OutputFile::create(file.filespec, true);
  FileRun run;
  run.console = capture_stdout([&] { run.result = file.write_file(); });
  // Records whether the file still holds its output stream after writing.
  if (stream_left) *stream_left = file.output_stream != nullptr;
  run.bytes = read_file(file.filespec);
  return run;
}

std::string points(const std::string& c) {
  std::string m = "-" + c;
  std::string text;
  // Corner k takes +c on x when bit 2 is set, on y when bit 1 is set and on z when bit 0 is set,
  // else -c, so corner 0 is (-c, -c, -c) and corner 7 is (c, c, c).
  for (int k = 0; k < 8; k++) {
    text += "            " + (k & 4 ? c : m) + " " + (k & 2 ? c : m) + " " + (k & 1 ? c : m) + "\n";
  }
  return text;
}

std::string block(const std::string& translation, const std::string& c, const std::string& faces) {
  return "Transform {\n  translation " + translation +
         "\n  children [\n    Shape {\n      geometry IndexedFaceSet {\n"
         "        coord Coordinate {\n          point [\n" +
         points(c) + "          ]\n        }\n        coordIndex [\n" + faces +
         "        ]\n      }\n    }\n  ]\n}\n";
}

// One face per line, two triangles each, in the order -x, +x, -z, +z, -y, +y, using the corner
// numbering of points.
const std::string kAllFaces =
    "          0 1 3 -1 0 3 2 -1\n          4 6 7 -1 4 7 5 -1\n"
    "          0 2 6 -1 0 6 4 -1\n          1 5 7 -1 1 7 3 -1\n"
    "          0 4 5 -1 0 5 1 -1\n          7 6 2 -1 7 2 3 -1\n";

TEST(WrlFormat, OneVoxel) {
  TempDir dir;
  Voxels grid;
  size_grid(grid, 1, 1, 1);
  grid.voxels[0] = 1;
  // The writer must not leave VoxelRef entries behind, so the registry size is compared before and
  // after.
  size_t refs = VoxelRef::refs.size();
  bool stream_left = true;
  FileRun run = write_scene(grid, dir, &stream_left);
  EXPECT_EQ(run.result, 0);
  EXPECT_FALSE(stream_left);
  EXPECT_EQ(VoxelRef::refs.size(), refs);
  EXPECT_EQ(run.console,
            "VoxelFile::write_file(" + dir.file("out.wrl") +
                ")\nVoxelFile::write_wrl\nVolumeBoundary::find_boundary(-1)\n"
                "  found 1 boundary voxels\n\rdone, wrote 12 triangles for 1 voxels\n");
  // A 1 x 1 x 1 grid puts the cube's centre at 0.5 with a half size of 0.5 and draws all six
  // faces.
  EXPECT_EQ(run.bytes, "#VRML V2.0 utf8\n" + block("0.5 0.5 0.5", "0.5", kAllFaces));
  EXPECT_EQ(grid.voxels[0], 1);
}

TEST(WrlFormat, NoSetVoxel) {
  TempDir dir;
  Voxels grid;
  size_grid(grid, 2, 3, 4);
  FileRun run = write_scene(grid, dir);
  // Without a set voxel only the VRML header line is written.
  EXPECT_EQ(run.bytes, "#VRML V2.0 utf8\n");
  EXPECT_NE(
      run.console.find("\n  found 0 boundary voxels\n\rdone, wrote 0 triangles for 0 voxels\n"),
      std::string::npos);
}

TEST(WrlFormat, TranslationFromTheGridItself) {
  TempDir dir;
  Voxels grid;
  size_grid(grid, 4, 4, 4);
  grid.voxels[grid.get_index(1, 2, 3)] = 1;
  // A grid made later is the one the free coordinate functions read.
  Voxels later;
  size_grid(later, 2, 2, 2);
  // (1, 2, 3) in a 4 x 4 x 4 grid is centred at (1.5, 2.5, 3.5) / 4 with a half size of 0.5 / 4;
  // the 2 x 2 x 2 grid made later would give other numbers.
  FileRun run = write_scene(grid, dir);
  EXPECT_EQ(run.bytes, "#VRML V2.0 utf8\n" + block("0.375 0.625 0.875", "0.125", kAllFaces));
}

TEST(WrlFormat, OnlyExposedFacesAreDrawn) {
  TempDir dir;
  Voxels grid;
  size_grid(grid, 5, 5, 5);
  set_block(grid, 0, 4, 0, 4, 0, 4);
  // The centre's x-1 neighbour is taken out: the centre gets that one side,
  // the voxel taken out leaves a hole that its six neighbours show.
  grid.voxels[grid.get_index(1, 2, 2)] = 0;
  FileRun run = write_scene(grid, dir);
  // The centre (2, 2, 2) sits at 0.5 with half size 0.1 and draws only the -x face pair, toward
  // the emptied voxel.
  const std::string centre = block("0.5 0.5 0.5", "0.1", "          0 1 3 -1 0 3 2 -1\n");
  EXPECT_NE(run.bytes.find(centre), std::string::npos);
  // A voxel with all six face neighbours set gets no block.
  EXPECT_EQ(run.bytes.find("translation 0.7 0.5 0.5\n"), std::string::npos);
  // (1, 3, 2) is the emptied voxel's +y neighbour and gets a block for the face it now exposes.
  EXPECT_NE(run.bytes.find("translation 0.3 0.7 0.5\n"), std::string::npos);
}

// Every set voxel with an exposed face gets its block and every exposed
// face is drawn, also on the outermost layer of the grid.
TEST(WrlFormat, ClosedSurface) {
  struct Case {
    const char* name;
    int width, height, depth;
    int voxels, triangles;
  };
  // A full 3 x 3 x 3 grid has 26 surface voxels and 54 outer faces; 2 x 3 x 4 has 2 * (6 + 8 + 12)
  // = 52 faces; the line of 5 has 4 sides per voxel plus its 2 ends.
  const Case cases[] = {
      {"a full 3x3x3 grid", 3, 3, 3, 26, 2 * 54},
      {"a full 2x3x4 grid", 2, 3, 4, 24, 2 * 52},
      {"a line of 5 along z", 1, 5, 1, 5, 2 * (4 * 5 + 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    Voxels grid;
    size_grid(grid, c.width, c.height, c.depth);
    std::fill_n(grid.voxels.get(), grid.nr_voxels, 1);
    FileRun run = write_scene(grid, dir);
    std::string done = "\rdone, wrote " + std::to_string(c.triangles) + " triangles for " +
                       std::to_string(c.voxels) + " voxels\n";
    ASSERT_GE(run.console.size(), done.size());
    EXPECT_EQ(run.console.substr(run.console.size() - done.size()), done);
    size_t blocks = 0, faces = 0;
    std::istringstream lines(run.bytes);
    for (std::string line; std::getline(lines, line);) {
      // Each block starts with a Transform line, and each face line, ending in -1, holds the two
      // triangles of one face.
      blocks += line == "Transform {";
      faces += line.size() > 10 && line.compare(line.size() - 3, 3, " -1") == 0;
    }
    EXPECT_EQ(blocks, size_t(c.voxels));
    EXPECT_EQ(faces * 2, size_t(c.triangles));
  }
}

TEST(WrlFormat, ProgressEveryThousandVoxels) {
  TempDir dir;
  Voxels grid;
  // A line of 2500 voxels, all on the surface, prints progress after each 1000 written, each line
  // opening with a carriage return; 2 * (4 * 2500 + 2) = 20004 triangles.
  size_grid(grid, 1, 1, 2500);
  std::fill_n(grid.voxels.get(), grid.nr_voxels, 1);
  FileRun run = write_scene(grid, dir);
  EXPECT_EQ(run.console, "VoxelFile::write_file(" + dir.file("out.wrl") +
                             ")\nVoxelFile::write_wrl\nVolumeBoundary::find_boundary(-1)\n"
                             "  found 2500 boundary voxels\n"
                             "\rwrote 1000 out of 2500 voxels\rwrote 2000 out of 2500 voxels"
                             "\rdone, wrote 20004 triangles for 2500 voxels\n");
}

TEST(WrlFormat, WriteFailureIsReported) {
  Voxels grid;
  size_grid(grid, 8, 8, 8);
  std::fill_n(grid.voxels.get(), grid.nr_voxels, 1);
  // A full 8 x 8 x 8 grid has 512 - 216 = 296 surface voxels; the write fails on /dev/full after
  // the boundary search, and no done line follows.
  FileRun run = write_to_full_device(grid, FILE_TYPE_WRL);
  EXPECT_EQ(run.result, 0);
  EXPECT_EQ(run.console,
            "VoxelFile::write_file(/dev/full)\nVoxelFile::write_wrl\n"
            "VolumeBoundary::find_boundary(-1)\n  found 296 boundary voxels\n"
            "Error writing [/dev/full]\n");
}

}  // namespace
