#ifndef KESTRUM_SUPPORT_NUMERIC_H
#define KESTRUM_SUPPORT_NUMERIC_H

#include <cstdint>

constexpr double PI = 3.141592653589793;
constexpr double HALF_PI = 1.5707963267948966;
constexpr double TWO_PI = 6.283185307179586;

// A qsort comparator on doubles: -1, 0 or 1; 1 also when either is NaN.
int compare_doubles(const void* a, const void* b);

// floor(x + 0.5); values beyond the range of int saturate, NaN gives 0.
int round_to_int(double x);

// Big-endian file fields on this little-endian platform.
uint16_t swap_bytes(uint16_t v);
double swap_bytes(double d);

// Distance of a and b, both in [0, period), on a cycle of that length.
double cyclic_distance(double a, double b, double period);

// The angle x in [0, 2*pi]; an infinite or NaN x comes back unchanged.
double wrap_angle(double x);

// The angle of the point (x, y) in [-pi, pi]; the negative x axis gives -pi.
double angle_of(double x, double y);

#endif
