// Shared fixture of the 3D stand-in tests: opens the library around each
// test and checks that every object the test made was freed.
#ifndef TESTS_PLATFORM_QD3D_Q3_TEST_SUPPORT_H
#define TESTS_PLATFORM_QD3D_Q3_TEST_SUPPORT_H

#include "qd3d.h"
#include "q3_core.h"

#include <gtest/gtest.h>

class Q3Test : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    uint32_t liveAtStart_ = 0;
};

// Disposes at scope end (for objects a test keeps to the end).
struct Q3Hold {
    TQ3Object object;
    explicit Q3Hold(TQ3Object o) : object(o) {}
    ~Q3Hold() {
        if (object)
            Q3Object_Dispose(object);
    }
    Q3Hold(const Q3Hold &) = delete;
    Q3Hold &operator=(const Q3Hold &) = delete;
    operator TQ3Object() const { return object; }
};

void ExpectPointNear(const TQ3Point3D &p, float x, float y, float z, float tolerance = 1e-5f);

#endif
