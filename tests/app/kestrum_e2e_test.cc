/*
 * End-to-end tests of the kestrum command line. Each case builds a temporary directory holding the
 * cube as model.mosset plus any extra files, links or directories, and runs the program through
 * run_kestrum with its arguments and an optional shell prefix. It then compares three things: the
 * exact combined output text, the exit status, and a full listing of the directory afterwards.
 * Expected output is pieced together from helper strings for each stage (banner, usage, loading,
 * thinning, writing), so a case shows how far the run should get. Two further tests check that the
 * example generator reproduces the committed samples and that the torus sample thins.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "run_text.h"
#include "test_util.h"

namespace fs = std::filesystem;

namespace {

using Files = std::map<std::string, std::string>;

// Builds the text header of a version-1 mosset file for the given extents; raw voxel bytes follow
// the "data" line.
std::string header(const std::string& dim) {
  return "#mosset 1\ndim " + dim + "\ntranslate 0 0 0\nscale 1\ndata\n";
}

// A solid 2x2x2 cube; thinning leaves the voxel at x 1, z 0, y 1 (index 5).
const std::string cube = header("2 2 2") + std::string("\x01\x08", 2);
// Compared byte for byte with the thinned.mosset that a successful run writes.
const std::string thinned_cube = header("2 2 2") + std::string("\x00\x05\x01\x01\x00\x02", 6);

// Printed at the start of every run, including failed ones, so every expected output begins with
// it.
const std::string banner =
    "\n--- [kestrum] binary voxel thinning filter, version 0.37, build #88 on 2021/03/08 "
    "10:07:33\n\n";
// Follows each argument error, ahead of the version block when -pv was also given.
const std::string usage =
    "\nUsage: kestrum [-f <filter type>] [-t <output voxel file type>] <mosset voxel filespec>\n"
    "  -f: specify filter type (default palagyi, currently the only supported method)\n"
    "  -t: specify voxel file type (default mosset, also supported: hips, mira, vtk, raw, "
    "schematic, msh, nrrd)\n"
    "Example:\n"
    "  kestrum -f palagyi -t hips human_model.mosset\n\n";
// With -pv this block comes before loading on success but after the usage text on an argument
// error; the "invalid argument stops before -pv" case shows that parsing ends at the first bad
// argument.
const std::string version_block =
    "--- version info:\n"
    "   Zelt library version 1.0, build #1253, timestamp 2021/03/08 10:09:26\n"
    "VOXEL library version 0.8, build #962, timestamp 2021/03/08 10:09:13\n\n";

// The base and the extension are the file name split at its extension, e.g. "model" and "mosset";
// the "MOSSET" case shows that the extension is echoed with its original case.
std::string reading(const std::string& base, const std::string& ext) {
  return "loading voxel file...\n  filename: [" + base + "], extension: [" + ext +
         "]\nreading mosset version 1\n";
}

// Loading the cube and bordering it.
std::string loaded(const std::string& base = "model", const std::string& ext = "mosset") {
  // Adding a border grows each extent by 2, so the 2 x 2 x 2 cube becomes 4 x 4 x 4 before
  // filtering.
  return reading(base, ext) +
         "Voxels::init(2, 2, 2, 0)\n  Voxels::clear\n  read 8 voxels\n"
         "Voxels::add_border(0)\n  old dimensions (d x h x w): 2 x 2 x 2\n"
         "  new dimensions (d x h x w): 4 x 4 x 4\n";
}

// Thinning the bordered cube and removing the border again.
std::string thinned() {
  // The per-pass filter text comes from thinning_run_text, so its format lives in one place; the
  // second add_border message expects the extents to shrink back from 4 x 4 x 4 to 2 x 2 x 2.
  return "running filter [palagyi]\n" +
         thinning_run_text({std::vector<int>(8, 7), std::vector<int>(8, 0)}) +
         "Voxels::add_border(1)\n  old dimensions (d x h x w): 4 x 4 x 4\n"
         "  new dimensions (d x h x w): 2 x 2 x 2\n";
}

// One voxel set out of 8, written in 6 bytes, which matches the six data bytes of thinned_cube.
std::string written(const std::string& name = "thinned.mosset") {
  return "VoxelFile::write_file(" + name + ")\nWrote 1 set voxels out of 8, in 6 bytes\ndone\n";
}

// The default output name stays thinned.mosset whatever the input's base name is.
std::string run(const std::string& base = "model", const std::string& ext = "mosset") {
  return loaded(base, ext) + thinned() + written();
}

// Every entry of dir: a file's bytes, or "-> target" for a symbolic link.
Files listing(const fs::path& dir) {
  // A std::map keeps names sorted, so comparing with the expected Files does not depend on
  // directory iteration order.
  Files files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    std::string name = entry.path().filename().string();
    // The link test comes first because is_directory and reading the file would follow the link; a
    // dangling link would then fail to read instead of being recorded.
    if (entry.is_symlink()) {
      files[name] = "-> " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_directory()) {
      files[name] = "<dir>";
    } else {
      files[name] = read_file(entry.path().string());
    }
  }
  return files;
}

// before and after use the same encoding as listing ("-> target" for a link, "<dir>" for a
// directory, otherwise file bytes), so a directory listing can be compared with after directly.
// prefix is shell text run ahead of the program, such as a ulimit.
struct Case {
  const char* name;
  std::string args;
  std::string out;
  int status;
  Files before;  // besides model.mosset, the cube
  Files after;   // besides model.mosset
  std::string prefix = "";
};

void replace_all(std::string& s, const std::string& from, const std::string& to) {
  // The search resumes past the inserted text, so a replacement that itself contains from is not
  // scanned again, which would otherwise loop forever.
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
}

void check(const Case& c) {
  TempDir dir;
  // The cube model is written before the case's own entries, so every case starts from the same
  // input.
  write_file(dir.file("model.mosset"), cube);
  for (const auto& [name, bytes] : c.before) {
    if (bytes.rfind("-> ", 0) == 0) {
      fs::create_symlink(bytes.substr(3), dir.path() / name);
    } else if (bytes == "<dir>") {
      fs::create_directories(dir.path() / name);
    } else {
      write_file(dir.file(name), bytes);
    }
  }
  // Copies are needed because the Case is const and the temporary path differs on each run.
  std::string args = c.args, out = c.out;
  replace_all(args, "{dir}", dir.path().string());
  replace_all(out, "{dir}", dir.path().string());
  RunResult r = run_kestrum(dir.path(), args, c.prefix);
  EXPECT_EQ(r.output, out) << c.name;
  EXPECT_EQ(r.status, c.status) << c.name;
  Files after = c.after;
  // Adding model.mosset here makes every case also check that the input file was left unchanged.
  after["model.mosset"] = cube;
  EXPECT_EQ(listing(dir.path()), after) << c.name;
}

}  // namespace

TEST(Kestrum, CommandLine) {
  const Case cases[] = {
      {"no arguments", "", banner + "Error: missing voxel filename\n" + usage, 1, {}, {}},
      {"-pv alone",
       "-pv",
       banner + "Error: missing voxel filename\n" + usage + version_block,
       1,
       {},
       {}},
      {"-pv and a model",
       "-pv model.mosset",
       banner + version_block + run(),
       0,
       {},
       {{"thinned.mosset", thinned_cube}}},
      {"invalid argument stops before -pv",
       "-x -pv model.mosset",
       banner + "Error: invalid program argument: [-x]\n" + usage,
       1,
       {},
       {}},
      {"option in capitals",
       "-PV model.mosset",
       banner + "Error: invalid program argument: [-PV]\n" + usage,
       1,
       {},
       {}},
      {"lone dash",
       "- model.mosset",
       banner + "Error: invalid program argument: [-]\n" + usage,
       1,
       {},
       {}},
      {"the last file name counts",
       "a.mosset model.mosset",
       banner + run(),
       0,
       {},
       {{"thinned.mosset", thinned_cube}}},
      {"an empty argument empties the name",
       "model.mosset ''",
       banner + "Error: missing voxel filename\n" + usage,
       1,
       {},
       {}},
      {"type keyword is case-folded",
       "-t MoSSeT model.mosset",
       banner + run(),
       0,
       {},
       {{"thinned.mosset", thinned_cube}}},
      {"-pv as the type value",
       "-t -pv model.mosset",
       banner + "Error: unknown voxel file type [-pv]\n" + usage,
       1,
       {},
       {}},
      {"unknown type",
       "-t wrl model.mosset",
       banner + "Error: unknown voxel file type [wrl]\n" + usage,
       1,
       {},
       {}},
      {"-t as the last argument",
       "model.mosset -t",
       banner + "Error: missing value after [-t]\n" + usage,
       1,
       {},
       {}},
      {"-f as the last argument",
       "-pv model.mosset -f",
       banner + "Error: missing value after [-f]\n" + usage + version_block,
       1,
       {},
       {}},
      {"filter in capitals",
       "-f Palagyi model.mosset",
       banner + loaded() + "unknown filter [Palagyi]\n",
       1,
       {},
       {}},
      {"filter value beginning with a dash",
       "-f -pv model.mosset",
       banner + loaded() + "unknown filter [-pv]\n",
       1,
       {},
       {}},
  };
  for (const Case& c : cases) check(c);
}

// The negative and huge headers carry no voxel data, so these cases need the reader to reject them
// on their extents alone.
TEST(Kestrum, Loading) {
  const std::string negative = header("2 -3 2");
  // 2048 x 1024 x 1024 = 2147483648 voxels, exactly one more than the 2147483647 limit in the
  // expected message.
  const std::string huge = header("2048 1024 1024");
  const Case cases[] = {
      {"no extension",
       "model",
       banner + "loading voxel file...\nload_voxel_file error: missing extension in [model]\n\n",
       1,
       {},
       {}},
      {"ending in a dot",
       "model.",
       banner + "loading voxel file...\nload_voxel_file error: missing extension in [model.]\n\n",
       1,
       {},
       {}},
      {"extension that names no type",
       "dir.old/model",
       banner + "loading voxel file...\n\n",
       1,
       {},
       {}},
      {"input that cannot be opened",
       "missing.mosset",
       banner + "loading voxel file...\nError opening [missing.mosset]\n"
                "  filename: [missing], extension: [mosset]\n\n",
       1,
       {},
       {}},
      {"type without a reader",
       "model.hips",
       banner + "loading voxel file...\n  filename: [model], extension: [hips]\n"
                "  error: unsupported filetype 2\n\n",
       1,
       {{"model.hips", "HIPS"}},
       {{"model.hips", "HIPS"}}},
      {"reader failure",
       "bad.mosset",
       banner + "loading voxel file...\n  filename: [bad], extension: [mosset]\n"
                "Error: first line reads [hello] instead of [#mosset]\n\n",
       1,
       {{"bad.mosset", "hello\n"}},
       {{"bad.mosset", "hello\n"}}},
      {"negative extent",
       "neg.mosset",
       banner + reading("neg", "mosset") +
           "  error: negative dimension (d x h x w: 2 x -3 x 2)\n\n",
       1,
       {{"neg.mosset", negative}},
       {{"neg.mosset", negative}}},
      {"extents past the data model",
       "huge.mosset",
       banner + reading("huge", "mosset") +
           "  error: grid of 2048 x 1024 x 1024 voxels exceeds the limit of 2147483647 voxels\n\n",
       1,
       {{"huge.mosset", huge}},
       {{"huge.mosset", huge}}},
      {"the file opened is named by the lower-case keyword",
       "model.MOSSET",
       banner + run("model", "MOSSET"),
       0,
       {},
       {{"thinned.mosset", thinned_cube}}},
  };
  for (const Case& c : cases) check(c);
}

// Output cases cover name collisions, unsupported writers, and failures to create or write the
// output file.
TEST(Kestrum, Output) {
  const Case cases[] = {
      {"taken names count upward",
       "model.mosset",
       banner + loaded() + thinned() +
           "  [thinned.mosset] already exists\n  [thinned_1.mosset] already exists\n" +
           written("thinned_2.mosset"),
       0,
       {{"thinned.mosset", "old"}, {"thinned_1.mosset", "older"}},
       {{"thinned.mosset", "old"},
        {"thinned_1.mosset", "older"},
        {"thinned_2.mosset", thinned_cube}}},
      {"a dangling link is neither followed nor replaced",
       "model.mosset",
       banner + loaded() + thinned() + "  [thinned.mosset] already exists\n" +
           written("thinned_1.mosset"),
       0,
       {{"thinned.mosset", "-> target"}},
       {{"thinned.mosset", "-> target"}, {"thinned_1.mosset", thinned_cube}}},
      {"vox has no writer",
       "-t vox model.mosset",
       banner + loaded() + thinned() +
           "VoxelFile::write_file(thinned.vox)\n  error: unknown filetype 5\ndone\n",
       1,
       {},
       {{"thinned.vox", ""}}},
      {"output that cannot be created",
       "{dir}/model.mosset",
       banner + loaded("{dir}/model") + thinned() +
           "Error creating [thinned.mosset]\nVoxelFile::write_file(thinned.mosset)\ndone\n",
       1,
       {},
       {},
       "mkdir gone && cd gone && rmdir ../gone &&"},
      {"writer whose stream fails",
       "model.mosset",
       banner + loaded() + thinned() +
           "VoxelFile::write_file(thinned.mosset)\nError writing [thinned.mosset]\ndone\n",
       1,
       {},
       {},
       "trap '' XFSZ; ulimit -f 0;"},
  };
  for (const Case& c : cases) check(c);
}

// A 1000 x 1000 x 1000 grid is 10^9 voxels, and the prefix's virtual memory limit makes that
// allocation fail before any voxel data is read.
TEST(Kestrum, GridThatCannotBeAllocated) {
#if defined(__SANITIZE_ADDRESS__)
  // AddressSanitizer reserves a large shadow address space, so it cannot start under this limit.
  GTEST_SKIP() << "AddressSanitizer needs more address space than the limit leaves";
#endif
  const std::string big = header("1000 1000 1000") + std::string("\x01\xff", 2);
  check({"allocation failure",
         "big.mosset",
         banner + reading("big", "mosset") +
             "Voxels::init(1000, 1000, 1000, 0)\n"
             "  Error: could not allocate memory for 1000 million voxels\n",
         1,
         {{"big.mosset", big}},
         {{"big.mosset", big}},
         "ulimit -v 400000;"});
}

// The README thins examples/torus.mosset; the committed samples are exactly
// what the generator writes.
TEST(Examples, RegeneratedSamplesAreTheCommittedBytes) {
  TempDir dir;
  std::string command =
      "cd '" + dir.path().string() + "' && '" KESTRUM_EXAMPLES_GEN "' . >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  Files made = listing(dir.path());
  // The generator must write exactly three files into the empty temporary directory.
  EXPECT_EQ(made.size(), 3u);
  for (const char* name : {"torus.mosset", "tunnel_box.mosset", "blob.mosset"}) {
    std::string committed = read_file(std::string(KESTRUM_SOURCE_DIR "/examples/") + name);
    // Without this check, a missing committed file would match a missing generated one, because
    // made[name] inserts an empty string.
    EXPECT_FALSE(committed.empty()) << name;
    EXPECT_EQ(made[name], committed) << name;
  }
}

TEST(Examples, TorusThinsToALoop) {
  TempDir dir;
  // The input is given by an absolute path, so the working directory starts empty.
  RunResult r = run_kestrum(dir.path(), "'" KESTRUM_SOURCE_DIR "/examples/torus.mosset'");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.output.find("  read 1024 voxels\n"), std::string::npos);
  EXPECT_NE(r.output.find("VoxelFile::write_file(thinned.mosset)\nWrote 37 set voxels out of "
                          "5760, in 162 bytes\ndone\n"),
            std::string::npos);
  // A single entry means only the thinned output was written into the working directory.
  EXPECT_EQ(listing(dir.path()).size(), 1u);
}
