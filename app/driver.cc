/*
 * Runs the command-line thinning program. parse_args fills the file-scope option variables.
 * load_voxel_file, through split_filespec, reads the model named on the command line. kestrum_main
 * then borders the grid, applies PalagyiFilter, removes the border and writes the result under the
 * base name "thinned" in the type picked by -t. These variables are the only state the steps
 * share, and reset_options restores their start values between runs.
 */
#include "driver.h"

#include <iostream>

#include "PalagyiFilter.h"
#include "VoxelFile.h"
#include "Voxels.h"

// Set to 1 by -pv; kestrum_main then prints the library version block.
int print_version = 0;
Voxels* voxel_model = nullptr;
// Type of the output file, set by -t; the input type comes from the filespec's own extension
// instead.
int voxel_file_type = FILE_TYPE_MOSSET;
// Receives the -t value, but split_filespec later overwrites it with the input's extension, so the
// output relies on voxel_file_type alone.
std::string extension;
// The filespec up to its last dot, used as the input file's base name.
std::string filename;
std::string voxel_filespec;
// kestrum_main accepts only "palagyi"; parse_args does not check it.
std::string filter_type = "palagyi";
// The run's objects live until the process ends and are never deleted. Only
// variables that other files could read keep them reachable at exit, once
// VoxelRef::refs is gone: an optimiser drops stores to a pointer of internal
// linkage that nothing reads, and a leak checker then reports the objects.
VoxelFile* input_file = nullptr;
PalagyiFilter* thinning_filter = nullptr;
VoxelFile* output_file = nullptr;

const char* const program_version = "0.37";
const char* const program_build_number = "88";
const char* const program_build_date = "2021/03/08 10:07:33";
const char* const voxel_lib_version = "0.8";
const char* const voxel_lib_build_number = "962";
const char* const voxel_lib_timestamp = "2021/03/08 10:09:13";
const char* const zelt_lib_version = "1.0";
const char* const zelt_lib_build_number = "1253";
const char* const zelt_lib_timestamp = "2021/03/08 10:09:26";

namespace {

// Printed whenever parse_args returns 0.
void print_usage() {
  std::cout << std::endl;
  std::cout << "Usage: kestrum [-f <filter type>] [-t <output voxel file type>] <mosset voxel "
               "filespec>"
            << std::endl;
  std::cout << "  -f: specify filter type (default palagyi, currently the only supported method)"
            << std::endl;
  std::cout << "  -t: specify voxel file type (default mosset, also supported: hips, mira, vtk, "
               "raw, schematic, msh, nrrd)"
            << std::endl;
  std::cout << "Example:" << std::endl;
  std::cout << "  kestrum -f palagyi -t hips human_model.mosset" << std::endl;
  std::cout << std::endl;
}

void print_version_block() {
  std::cout << "--- version info:" << std::endl;
  std::cout << "   Zelt library version " << zelt_lib_version << ", build #"
            << zelt_lib_build_number << ", timestamp " << zelt_lib_timestamp << std::endl;
  std::cout << "VOXEL library version " << voxel_lib_version << ", build #"
            << voxel_lib_build_number << ", timestamp " << voxel_lib_timestamp << std::endl;
  std::cout << std::endl;
}

}  // namespace

// Leaves input_file, thinning_filter and output_file as they are.
void reset_options() {
  print_version = 0;
  voxel_model = nullptr;
  voxel_file_type = FILE_TYPE_MOSSET;
  extension.clear();
  filename.clear();
  voxel_filespec.clear();
  filter_type = "palagyi";
}

// Returns 1 on success and 0 after printing an error. Every argument not starting with '-', the
// empty one included, becomes the filespec, so "-t hips a.mosset b.mosset" keeps b.mosset with
// type hips.
int parse_args(int argc, char** argv) {
  for (int i = 1; i < argc; i++) {
    std::string arg = argv[i];
    if (arg.empty() || arg[0] != '-') {
      voxel_filespec = arg;
      continue;
    }
    if (arg == "-t" || arg == "-f") {
      // A -t or -f given as the last argument has no value to take.
      if (i + 1 >= argc) {
        std::cout << "Error: missing value after [" << arg << "]" << std::endl;
        return 0;
      }
      // The next argument is taken as the value even if it starts with '-', so "-f -t" sets
      // filter_type to "-t".
      std::string value = argv[++i];
      if (arg == "-f") {
        filter_type = value;
        continue;
      }
      extension = value;
      voxel_file_type = VoxelFile::get_file_type(extension);
      if (voxel_file_type == -1) {
        std::cout << "Error: unknown voxel file type [" << value << "]" << std::endl;
        return 0;
      }
    } else if (arg == "-pv") {
      print_version = 1;
    } else {
      std::cout << "Error: invalid program argument: [" << arg << "]" << std::endl;
      return 0;
    }
  }
  // A filespec is required even with -pv, so "-pv" alone prints the usage and then the version
  // block.
  if (voxel_filespec.empty()) {
    std::cout << "Error: missing voxel filename" << std::endl;
    return 0;
  }
  return 1;
}

// Splits at the last dot: "model.v2.mosset" gives filename "model.v2" and extension "mosset". With
// no dot, filename is the whole filespec and extension is empty.
void split_filespec() {
  filename = voxel_filespec;
  size_t dot = filename.rfind('.');
  if (dot == std::string::npos) {
    extension.clear();
    return;
  }
  extension = filename.substr(dot + 1);
  filename = filename.substr(0, dot);
}

// Returns 0 for a missing or unknown extension, otherwise whatever read_filespec returns. Reading
// needs voxel_filespec set, as parse_args leaves it.
int load_voxel_file() {
  split_filespec();
  if (extension.empty()) {
    std::cout << "load_voxel_file error: missing extension in [" << voxel_filespec << "]"
              << std::endl;
    return 0;
  }
  voxel_model = new Voxels();
  VoxelFile* input = input_file = new VoxelFile(voxel_model, filename);
  input->with_types = 0;
  int type = VoxelFile::get_file_type(extension);
  if (type == -1) return 0;
  input->open_for_reading(type);
  return input->read_filespec(voxel_filespec);
}

// Returns 0 only when write_file succeeds, and 1 on bad arguments, a failed load, an unknown
// filter or a failed write.
int kestrum_main(int argc, char** argv) {
  std::cout << std::endl;
  std::cout << "--- [kestrum] binary voxel thinning filter, version " << program_version
            << ", build #" << program_build_number << " on " << program_build_date << std::endl;
  std::cout << std::endl;

  int ok = parse_args(argc, argv);
  // The usage comes before the version block, and both print before the return on failure.
  if (!ok) print_usage();
  if (print_version == 1) print_version_block();
  if (!ok) return 1;

  std::cout << "loading voxel file..." << std::endl;
  if (!load_voxel_file()) {
    std::cout << std::endl;
    return 1;
  }
  // add_border(false) pads the grid before thinning and add_border(true) removes the padding
  // afterwards, as the AddBorder and RemoveBorder benchmarks time them.
  voxel_model->add_border(false);
  // The filter name is checked only after the file has been read.
  if (filter_type != "palagyi") {
    std::cout << "unknown filter [" << filter_type << "]" << std::endl;
    return 1;
  }
  PalagyiFilter* filter = thinning_filter = new PalagyiFilter(voxel_model);
  std::cout << "running filter [" << filter_type << "]" << std::endl;
  filter->apply();
  voxel_model->add_border(true);

  // The output's base name is fixed and does not depend on the input name.
  VoxelFile* output = output_file = new VoxelFile(voxel_model, "thinned");
  output->open_for_writing(voxel_file_type);
  output->comment = "generated by [kestrum], https://duckduckgo.com/?q=kestrum";
  // Every line stays, "done" included, but a model that was not written is a
  // failed run.
  int written = output->write_file();
  std::cout << "done" << std::endl;
  return written ? 0 : 1;
}
