#include "q3_test_support.h"
