/*
 * Keeps points and their flags in two parallel arrays under one count and one capacity. Add fills
 * them and replaces both when room runs short; CopyOut duplicates the filled part, so the list
 * keeps its own arrays until destruction.
 */
#include "model/fonts/CExpList.h"

#include <algorithm>
#include <new>

CExpList::CExpList(std::uint32_t capacity) {
    fPoints = new (std::nothrow) ContourPoint[capacity];
    fFlags = new (std::nothrow) std::uint8_t[capacity];
    // If either allocation failed, capacity 0 makes the first Add allocate both arrays anew and
    // free whichever one was obtained here.
    fCapacity = (fPoints && fFlags) ? capacity : 0;
}

CExpList::~CExpList() {
    delete[] fPoints;
    delete[] fFlags;
}

bool CExpList::Add(float x, float y, std::uint8_t flag) {
    // Growth comes one entry early: at capacity 20 the twentieth Add finds 19 + 1 >= 20 and moves
    // to 30.
    if (fCount + 1 >= fCapacity) {
        // By half again, at least 10: a long contour costs linear time.
        const std::uint32_t grown = fCapacity + std::max<std::uint32_t>(10, fCapacity / 2);
        auto* points = new (std::nothrow) ContourPoint[grown];
        auto* flags = new (std::nothrow) std::uint8_t[grown];
        // The old arrays stay in place until both new ones exist, so a failure leaves the list
        // intact.
        if (!points || !flags) {
            delete[] points;
            delete[] flags;
            return false;
        }
        std::copy(fPoints, fPoints + fCount, points);
        std::copy(fFlags, fFlags + fCount, flags);
        delete[] fPoints;
        delete[] fFlags;
        fPoints = points;
        fFlags = flags;
        fCapacity = grown;
    }
    fPoints[fCount] = {x, y};
    fFlags[fCount] = flag;
    ++fCount;
    return true;
}

bool CExpList::CopyOut(ContourPoint** points, std::uint8_t** kinds, std::uint32_t* count) const {
    *points = nullptr;
    *kinds = nullptr;
    *count = 0;
    auto* p = new (std::nothrow) ContourPoint[fCount ? fCount : 1];
    if (!p) return false;
    auto* k = new (std::nothrow) std::uint8_t[fCount ? fCount : 1];
    if (!k) {
        delete[] p;
        return false;
    }
    std::copy(fPoints, fPoints + fCount, p);
    std::copy(fFlags, fFlags + fCount, k);
    *points = p;
    *kinds = k;
    *count = fCount;
    return true;
}
