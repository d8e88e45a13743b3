/* ss_matrx.cpp - 4x4 double matrices, row-major (element 4i + j). The
 * determinant expands along row 0; the inverse is the adjugate over a
 * determinant the caller supplies. */
#include <string.h>

#include "cv.h"

CtStatus CvMatrixSetZero(CtMatrix m) {
  for (int k = 0; k < 16; k++) m[k] = 0.0;
  return 0;
}

CtStatus CvMatrixSetIdentity(CtMatrix m) {
  for (int k = 0; k < 16; k++) m[k] = (k % 5 == 0) ? 1.0 : 0.0;
  return 0;
}

CtStatus CvMatrixAssign(CtMatrix destination, CtMatrix source) {
  memmove(destination, source, sizeof(CtMatrix));
  return 0;
}

CtStatus CvMatrixMultiply(CtMatrix result, CtMatrix left, CtMatrix right) {
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) {
      CtDouble sum = 0.0;
      for (int k = 0; k < 4; k++) sum += left[4 * i + k] * right[4 * k + j];
      result[4 * i + j] = sum;
    }
  return 0;
}

/* The 3x3 minor of m without row r and column c. */
static CtDouble ss_matrix_minor(const CtDouble *m, int r, int c) {
  CtDouble a[9];
  int n = 0;
  for (int i = 0; i < 4; i++) {
    if (i == r) continue;
    for (int j = 0; j < 4; j++)
      if (j != c) a[n++] = m[4 * i + j];
  }
  return a[0] * (a[4] * a[8] - a[5] * a[7]) - a[1] * (a[3] * a[8] - a[5] * a[6]) +
         a[2] * (a[3] * a[7] - a[4] * a[6]);
}

static CtDouble ss_matrix_cofactor(const CtDouble *m, int r, int c) {
  CtDouble minor = ss_matrix_minor(m, r, c);
  return ((r + c) & 1) ? -minor : minor;
}

CtDouble CvMatrixDeterminant(CtMatrix m) {
  CtDouble det = 0.0;
  for (int j = 0; j < 4; j++) det += m[j] * ss_matrix_cofactor(m, 0, j);
  return det;
}

CtStatus CvMatrixInverse(CtMatrix m, CtDouble determinant, CtMatrix result) {
  CtMatrix adjugate;
  CtDouble scale = 1.0 / determinant;
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) adjugate[4 * j + i] = ss_matrix_cofactor(m, i, j) * scale;
  memcpy(result, adjugate, sizeof(CtMatrix));
  return 0;
}
