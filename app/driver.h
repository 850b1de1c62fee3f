/*
 * Declares the driver's shared option variables and its separate steps, so that main and tests can
 * drive them one at a time.
 */
#ifndef KESTRUM_APP_DRIVER_H
#define KESTRUM_APP_DRIVER_H

#include <string>

class PalagyiFilter;
class VoxelFile;
class Voxels;

extern int print_version;
extern Voxels* voxel_model;
extern int voxel_file_type;
extern std::string extension;
extern std::string filename;
extern std::string voxel_filespec;
extern std::string filter_type;
extern VoxelFile* input_file;
extern PalagyiFilter* thinning_filter;
extern VoxelFile* output_file;

extern const char* const program_version;
extern const char* const program_build_number;
extern const char* const program_build_date;
extern const char* const voxel_lib_version;
extern const char* const voxel_lib_build_number;
extern const char* const voxel_lib_timestamp;
extern const char* const zelt_lib_version;
extern const char* const zelt_lib_build_number;
extern const char* const zelt_lib_timestamp;

// Returns the process exit status.
int kestrum_main(int argc, char** argv);
// Returns 1 when the arguments are accepted and 0 after printing an error.
int parse_args(int argc, char** argv);
// Reads voxel_filespec and writes filename and extension.
void split_filespec();
// Needs voxel_filespec set first, normally by parse_args.
int load_voxel_file();
// Puts the option variables back to their start-up values (for the tests).
void reset_options();

#endif
