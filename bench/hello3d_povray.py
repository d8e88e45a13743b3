#!/usr/bin/env python3
"""hello3d_povray - writes the "Hello 3D" reference scene as a POV-Ray 3.7
scene, so that the ray tracer's time can be compared with POV-Ray's on the
same picture:

    python3 bench/hello3d_povray.py ../shared/bench/hello3d.obj hello3d.pov
    povray +Ihello3d.pov +Ohello3d.png +W800 +H600 +A0.3 +AM2 +R3 +WT1 -D
    build-release/bench/render_hello3d --execute raytrace --shadows ray

The scene is the one render_hello3d draws: the same camera (45 degrees
across the width), two white point lights casting shadows, ambient 0.1,
red plastic text over a grey floor, the blue-grey background. Light is
linear (assumed_gamma 1), as in the kernel's picture.
"""
import argparse
import os
import sys
import tempfile

PROG = "hello3d_povray"


def read_obj(path):
    vertices, faces = [], []
    with open(path) as f:
        for number, line in enumerate(f, 1):
            p = line.split()
            if not p:
                continue
            if p[0] == "v":
                vertices.append(tuple(float(x) for x in p[1:4]))
            elif p[0] == "f":
                face = [int(x.split("/")[0]) - 1 for x in p[1:]]
                if len(face) != 3:
                    raise ValueError(f"{path}:{number}: only triangles are read")
                faces.append(face)
    for face in faces:
        if any(i < 0 or i >= len(vertices) for i in face):
            raise ValueError(f"{path}: a face names a vertex that does not exist")
    return vertices, faces


def scene(vertices, faces):
    out = ["#version 3.7;",
           "global_settings { assumed_gamma 1.0 ambient_light rgb 1 }",
           # Right-handed coordinates: the right vector points the other way.
           "camera { perspective location <2.400602, 2.372787, 6.8> right -x*image_width/image_height"
           " up y sky y angle 45 look_at <2.400602, 0.372787, -0.2> }",
           "background { rgb <0.2, 0.3, 0.5> }",
           "light_source { <-4, 5, 4> rgb 1.0 }",
           "light_source { <9, 3, 6> rgb 0.6 }",
           "mesh2 {",
           f"  vertex_vectors {{ {len(vertices)},"]
    out.append(",\n".join("    <%r, %r, %r>" % v for v in vertices) + " }")
    out.append(f"  face_indices {{ {len(faces)},")
    out.append(",\n".join("    <%d, %d, %d>" % tuple(f) for f in faces) + " }")
    out.append("  texture { pigment { rgb <0.9, 0.1, 0.1> }"
               " finish { ambient 0.1 diffuse 0.8 phong 0.3 phong_size 20 } } }")
    out.append("mesh2 { vertex_vectors { 4, <-30, -0.05, -30>, <-30, -0.05, 10>, <35, -0.05, 10>,"
               " <35, -0.05, -30> } face_indices { 2, <0, 1, 2>, <0, 2, 3> }")
    out.append("  texture { pigment { rgb 0.7 } finish { ambient 0.1 diffuse 0.8 } } }")
    return "\n".join(out) + "\n"


def main():
    parser = argparse.ArgumentParser(prog=PROG, description=__doc__.split("\n\n")[0])
    parser.add_argument("obj", help="the reference mesh (hello3d.obj)")
    parser.add_argument("out", help="the POV-Ray scene to write")
    args = parser.parse_args()
    try:
        text = scene(*read_obj(args.obj))
        folder = os.path.dirname(os.path.abspath(args.out))
        fd, temp = tempfile.mkstemp(dir=folder, prefix=".hello3d_povray.")
        try:
            with os.fdopen(fd, "w") as f:
                f.write(text)
            os.replace(temp, args.out)
        except BaseException:
            os.unlink(temp)
            raise
    except (OSError, ValueError) as e:
        print(f"{PROG}: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
