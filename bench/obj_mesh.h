// obj_mesh - the "v x y z" and "f a b c" lines of an OBJ file: 1-based
// triangles; an "f" entry may carry "/vt/vn" suffixes, which are ignored.
#pragma once

#include <string>
#include <vector>

struct ObjMesh {
  std::vector<float> points;     // x, y, z per point
  std::vector<unsigned> indices; // three per triangle, 0-based
};

// False (with a message on stderr prefixed by program) when the file
// cannot be read, an index is out of range, or there is no triangle.
bool read_obj(const char *program, const std::string &path, ObjMesh *mesh);
