#ifndef KESTRUM_VOXEL_VOXELFILE_H
#define KESTRUM_VOXEL_VOXELFILE_H

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "OutputFile.h"
#include "Voxels.h"
#include "VoxelRef.h"

enum {
  FILE_TYPE_MOSSET = 0,
  FILE_TYPE_VT = 1,
  FILE_TYPE_HIPS = 2,
  FILE_TYPE_MIRA = 3,
  FILE_TYPE_RAW = 4,
  FILE_TYPE_VOX = 5,
  FILE_TYPE_VTK = 6,
  FILE_TYPE_SCHEMATIC = 7,
  FILE_TYPE_MSH = 8,
  FILE_TYPE_NRRD = 9,
  FILE_TYPE_WRL = 10
};

// Reads a voxel model from a file into its grid, or writes the grid out, in
// one of the supported formats. Every reader and writer is a member without
// arguments that works on the object's stream and grid.
class VoxelFile : public VoxelRef {
 public:
  uint8_t block_id = 1;
  bool block_id_from_value = false;
  int with_types = 1;
  std::string comment;
  int file_type = -1;
  std::string base_name;
  std::string filespec;
  std::unique_ptr<std::ifstream> input_stream;
  std::unique_ptr<OutputFile> output_stream;

  static const std::string file_type_names[10];
  static const std::string default_comment;

  VoxelFile(Voxels* voxels, const std::string& base_name);
  ~VoxelFile();

  std::string class_name() override { return "VoxelFile"; }

  void close();
  static int get_file_type(std::string keyword);
  void set_filespec(bool unique);
  int open_for_reading(int type);
  int open_for_writing(int type);
  int read_filespec(std::string name);
  int read_file(std::string base, std::string extension);
  int write_file();

  int read_mosset();
  int write_mosset();
  int read_vt();
  int write_vt();
  int read_voxel();
  int write_hips();
  int read_mira();
  int write_mira();
  int write_raw_vox();
  int read_vtk();
  int write_vtk();
  int write_schematic();
  int write_msh();
  int read_nrrd();
  int write_nrrd();
  int write_wrl();

  // Big-endian fields of the schematic's NBT.
  void write_short(int value);
  void write_int(int value);
  void write_string(const char* text);
  // Appends the position of lattice point (x + dx, y + dy, z + dz) of the
  // voxel (x, y, z) at index.
  void add_corner_node(int index, int dx, int dy, int dz, std::vector<Vector>& nodes);

  // Shared by the readers: refuses extents that are negative or whose product
  // leaves the 32-bit data model, with an error line; 1 when they fit.
  static int check_dimensions(int64_t width, int64_t height, int64_t depth);

  // Shared by the writers: closes the output file and returns 1, or prints
  // "Error writing [filespec]", removes the file and returns 0 when the
  // stream has failed.
  int finish_output();
  // Shared by the writers that refuse a grid or fail: after their error line,
  // closes the output file and removes it when this object created it;
  // returns 0.
  int discard_output();

  // Run-length voxel data of the mosset, vt and #voxel formats: pairs of
  // (value, count) bytes in index order.
  enum RunStore {
    RUNS_PLAIN,     // the voxel takes the value byte
    RUNS_INVERTED,  // the voxel takes 1 - value (vt voxel runs)
    RUNS_TYPES,     // the type takes its mark bit plus the value (vt type runs)
    RUNS_DISCARD    // read, checked and counted, not stored
  };
  // Reads runs into dest[0 .. n-1] until they cover n voxels or the file ends.
  // *count grows by the run length of every run whose value byte is
  // count_value, or of every non-zero value when count_value is -1.
  // Returns 0 when a run would end beyond voxel n, 1 otherwise.
  int read_runs(unsigned char* dest, int n, RunStore store, int count_value, int64_t* count);
  // Writes src[0 .. n-1] as runs (src null stands for n zero bytes), each value
  // masked, then inverted to 1 - value where asked. Returns the bytes written;
  // *set_count, when given, grows by the voxels of every non-zero run.
  int64_t write_runs(const unsigned char* src, int n, unsigned char mask, bool invert,
                     int64_t* set_count);

 private:
  // Writes the grid with x fastest, then y, then z (the VTK and NRRD order),
  // every voxel byte passed through map; 0 when the buffer cannot be had.
  int write_x_fastest(const unsigned char* map);
  std::string compose_filespec(int n) const;
  // Moves filespec on to the first name from name_number upward that cannot
  // be opened for reading.
  void find_free_name();
  int name_number = 0;
};

#endif
