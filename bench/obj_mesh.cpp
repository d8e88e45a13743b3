// obj_mesh - reading the triangles of an OBJ file (obj_mesh.h).
#include "obj_mesh.h"

#include <cstdio>

// Reads the file line by line, appending to the mesh, and checks each face against the points read
// so far, so a face must come after its vertices. After a failure the mesh may hold part of the
// file.
bool read_obj(const char *program, const std::string &path, ObjMesh *mesh) {
  FILE *f = std::fopen(path.c_str(), "r");
  if (!f) {
    std::fprintf(stderr, "%s: cannot open %s\n", program, path.c_str());
    return false;
  }
  char line[512];
  bool ok = true;
  while (ok && std::fgets(line, sizeof line, f)) {
    if (line[0] == 'v' && line[1] == ' ') {
      float x, y, z;
      if (std::sscanf(line + 2, "%f %f %f", &x, &y, &z) == 3)
        mesh->points.insert(mesh->points.end(), {x, y, z});
    } else if (line[0] == 'f' && line[1] == ' ') {
      long a, b, c;
      // The first pattern needs a suffix after the first two numbers, as in "1/2/3 4/5/6 7/8/9".
      // Plain "1 2 3" stops it after one number, and the second pattern takes over.
      if (std::sscanf(line + 2, "%ld%*[^ ] %ld%*[^ ] %ld", &a, &b, &c) != 3 &&
          std::sscanf(line + 2, "%ld %ld %ld", &a, &b, &c) != 3)
        continue;
      long n = (long)(mesh->points.size() / 3);
      if (a < 1 || b < 1 || c < 1 || a > n || b > n || c > n) {
        std::fprintf(stderr, "%s: face index out of range in %s\n", program, path.c_str());
        ok = false;
        break;
      }
      mesh->indices.insert(mesh->indices.end(),
                           {(unsigned)(a - 1), (unsigned)(b - 1), (unsigned)(c - 1)});
    }
  }
  std::fclose(f);
  if (ok && (mesh->points.empty() || mesh->indices.empty())) {
    std::fprintf(stderr, "%s: no triangles in %s\n", program, path.c_str());
    ok = false;
  }
  return ok;
}
